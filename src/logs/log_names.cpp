/*
 * Decides which names may be log files and turns the date at the end of such a name into a day
 * number. The same numbering serves the clock, so a file's age is a plain subtraction of days.
 * log_name_day applies the name check itself, so callers may pass it any name.
 */
#include "logs/log_names.h"

namespace qm {
namespace {

constexpr std::string_view kText = ".txt";
constexpr std::string_view kHtml = ".html";
// " YYYY-MM-DD" at the end of a stem.
constexpr std::size_t kDateTail = 11;
constexpr std::int64_t kSecondsPerDay = 86'400;

// Bytes from 0x80 up fall in none of these ranges, whether char is signed or not.
bool allowed(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '.' ||
         c == '_' || c == '-';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Expects digits only, already checked by the caller; the four used at most cannot overflow.
unsigned digits(std::string_view text) {
  unsigned value = 0;
  for (const char c : text) value = value * 10 + static_cast<unsigned>(c - '0');
  return value;
}

}  // namespace

bool is_log_file_name(std::string_view name) {
  if (name.empty() || name.size() > kLogNameLimit) return false;
  if (name.find("..") != std::string_view::npos) return false;
  for (const char c : name)
    if (!allowed(c)) return false;
  return name.ends_with(kText) || name.ends_with(kHtml);
}

std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day) {
  // Counts years from March, so the leap day is the last of its year.
  year -= month <= 2 ? 1 : 0;
  // Division truncates toward zero, so negative years are shifted first: year -1 gives era -1 and
  // year_of_era 399, never a negative remainder.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t year_of_era = year - era * 400;
  const std::int64_t month_from_march = month > 2 ? month - 3 : month + 9;
  // Gives the days before each month, counted from March: April is (153 + 2) / 5 = 31.
  const std::int64_t day_of_year = (153 * month_from_march + 2) / 5 + day - 1;
  const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // An era has 146,097 days, and 1970-01-01 is day 719,468 from 0000-03-01. For 2024-03-01: 5 *
  // 146,097 + 8,766 - 719,468 = 19,783.
  return era * 146'097 + day_of_era - 719'468;
}

std::optional<std::int64_t> log_name_day(std::string_view name) {
  if (!is_log_file_name(name)) return std::nullopt;
  const std::string_view stem = name.substr(0, name.size() - (name.ends_with(kText) ? kText.size() : kHtml.size()));
  if (stem.size() < kDateTail) return std::nullopt;
  const std::string_view tail = stem.substr(stem.size() - kDateTail);
  for (std::size_t i = 0; i < kDateTail; ++i) {
    // Place 0 is the blank, 5 and 8 are the dashes, the rest digits.
    const bool ok = i == 0 ? tail[i] == ' ' : (i == 5 || i == 8) ? tail[i] == '-' : is_digit(tail[i]);
    if (!ok) return std::nullopt;
  }
  const unsigned month = digits(tail.substr(6, 2));
  const unsigned day = digits(tail.substr(9, 2));
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  return days_from_civil(digits(tail.substr(1, 4)), month, day);
}

std::int64_t utc_day(std::chrono::system_clock::time_point now) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  return seconds < 0 ? 0 : seconds / kSecondsPerDay;
}

}  // namespace qm
