#pragma once

#include <string>
#include <string_view>

namespace qm {

// `text` without the white space (Unicode's White_Space property) at either end.
std::string_view trim_space(std::string_view text);

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool valid_utf8(std::string_view text);

// `text` for a place that takes a C string, where a NUL would end it: each is written as U+FFFD.
std::string without_nul(std::string_view text);

}  // namespace qm
