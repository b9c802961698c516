/*
 * Reports a broken invariant on stderr with the calling thread's stored name, then aborts the
 * process.
 */
#include "lib/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace qm {
namespace {
thread_local std::string current_name = "<unnamed>";
}

void set_thread_name(std::string_view name) { current_name = name; }

void fatal(std::string_view message, std::source_location where) {
  // The message is printed by length because a string_view need not end in a null character.
  std::fprintf(stderr, "thread '%s' failed at %s:%u: %.*s\n", current_name.c_str(), where.file_name(),
               static_cast<unsigned>(where.line()), static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace qm
