#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qm {

// The content type of a served file: by its leading bytes, else by the path's extension.
std::string content_type(std::string_view path, std::span<const std::uint8_t> body);

}  // namespace qm
