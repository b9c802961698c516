#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qm {

// The longest log file name the host accepts, in bytes.
inline constexpr std::size_t kLogNameLimit = 200;

// A plain file name inside the logs folder: 1 to 200 bytes of ASCII letters, digits, blanks, ".", "_"
// and "-", no "..", ending ".txt" or ".html". It can name no other folder.
bool is_log_file_name(std::string_view name);

// Days from 1970-01-01 in the proleptic Gregorian calendar, for month 1 to 12 and day 1 to 31; a day
// past the end of its month counts on into the next.
std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day);

// The day number of an accepted log name whose stem ends in a blank and a date YYYY-MM-DD (month 1 to
// 12, day 1 to 31); none for any other name.
std::optional<std::int64_t> log_name_day(std::string_view name);

// Whole days since 1970-01-01 00:00 UTC at `now`; 0 before then.
std::int64_t utc_day(std::chrono::system_clock::time_point now);

}  // namespace qm
