#pragma once

#include <source_location>
#include <string_view>

namespace qm {

// The name printed with fatal messages; kept per thread because renaming the
// main thread itself would rename the process.
void set_thread_name(std::string_view name);

// A broken invariant: prints thread, source position and message, then ends the
// process at once without unwinding.
[[noreturn]] void fatal(std::string_view message, std::source_location where = std::source_location::current());

}  // namespace qm
