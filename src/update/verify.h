#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lib/reply.h"

namespace qm {

// Checks that `bytes` carry a minisign signature (`signature`: Base64 of the signature file) by the
// key `public_key` (Base64 of the public-key file) whose trusted comment names the package of
// `version` as its whole "file:" field, "file:quillmere_<version>_amd64.deb" with the version as
// offered. Answers nothing when they do, else the text to show.
std::optional<std::string> verify_update(const Bytes& bytes, std::string_view signature, std::string_view version,
                                         std::string_view public_key);

}  // namespace qm
