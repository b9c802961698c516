/*
 * Checks the name rules, the calendar arithmetic and the clock's day number through tables of
 * cases. Known day numbers anchor days_from_civil, which then supplies the expected values for the
 * dated names and for the clock.
 */
#include "logs/log_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

using namespace std::chrono;

TEST(LogNames, AcceptOnlyPlainAsciiTextAndHtmlNames) {
  // 196 + 4 = 200 bytes, just at the limit; one more "a" in the refused list goes past it.
  const std::string longest = std::string(196, 'a') + ".txt";
  for (const std::string& name : std::vector<std::string>{"game 2024-03-31.txt", "Dark_Realm_ 2 Bob 2026-01-31.html",
                                                          ".txt", "a.b-c_d.txt", longest})
    EXPECT_TRUE(is_log_file_name(name)) << name;
  // The explicit length 9 keeps the NUL inside the string; built from a plain literal it would end
  // at "nul".
  for (const std::string& name : std::vector<std::string>{
           "a" + longest, std::string(), std::string("a..txt"), std::string("a/b.txt"), std::string("a\\b.txt"),
           std::string("notes.TXT"), std::string("log.htm"), std::string("log.txt.bak"), std::string("caf\xC3\xA9.txt"),
           std::string("C:x.txt"), std::string("tab\there.txt"), std::string("nul\0x.txt", 9), std::string("..txt")})
    EXPECT_FALSE(is_log_file_name(name)) << name;
}

TEST(LogNames, DayNumbersCountFromTheEpochAndLetShortMonthsRunOn) {
  struct Case {
    std::int64_t year;
    unsigned month, day;
    std::int64_t expected;
  };
  // Year 0 in March is where the count of eras begins, hence the full negative offset. 2023-02-30
  // runs on to 2 March, as that February has 28 days.
  for (const Case& c :
       {Case{1970, 1, 1, 0}, Case{1969, 12, 31, -1}, Case{2000, 3, 1, 11'017}, Case{2024, 2, 29, 19'782},
        Case{2024, 3, 1, 19'783}, Case{0, 3, 1, -719'468}, Case{2023, 2, 30, days_from_civil(2023, 3, 2)},
        Case{2024, 4, 31, days_from_civil(2024, 5, 1)}, Case{2023, 12, 31, days_from_civil(2024, 1, 1) - 1}})
    EXPECT_EQ(days_from_civil(c.year, c.month, c.day), c.expected) << c.year << "-" << c.month << "-" << c.day;
}

TEST(LogNames, OnlyAStemEndingInABlankAndADateIsDated) {
  struct Case {
    const char* name;
    std::optional<std::int64_t> day;
  };
  // The tail is the stem's last 11 bytes. "2024-01-01" has only 10, and in "x 2024-1-01" the tail
  // starts at "x" rather than at the blank; a blank after the date shifts the tail by one.
  for (const Case& c :
       {Case{"x 2024-02-29.txt", days_from_civil(2024, 2, 29)}, Case{"x 2024-03-01.html", days_from_civil(2024, 3, 1)},
        Case{" 2024-01-01.txt", days_from_civil(2024, 1, 1)},
        Case{"Dark Realm Bob 2023-02-30.txt", days_from_civil(2023, 3, 2)}, Case{"x 2024-13-01.txt", std::nullopt},
        Case{"x 2024-00-10.txt", std::nullopt}, Case{"x 2024-01-32.txt", std::nullopt},
        Case{"x 2024-01-00.txt", std::nullopt}, Case{"x2024-01-01.txt", std::nullopt},
        Case{"x_2024-01-01.txt", std::nullopt}, Case{"x 2024-1-01.txt", std::nullopt},
        Case{"x 2024-01-01 .txt", std::nullopt}, Case{"2024-01-01.txt", std::nullopt}, Case{".txt", std::nullopt},
        Case{"x 2024-01-01.TXT", std::nullopt}, Case{"x 2024-01-01.log", std::nullopt}})
    EXPECT_EQ(log_name_day(c.name), c.day) << c.name;
}

TEST(LogNames, TodayIsTheUtcDayAndNeverBeforeTheEpoch) {
  const auto at = [](std::int64_t s) { return system_clock::time_point(seconds(s)); };
  EXPECT_EQ(utc_day(at(0)), 0);
  EXPECT_EQ(utc_day(at(86'399)), 0);
  EXPECT_EQ(utc_day(at(86'400)), 1);
  EXPECT_EQ(utc_day(at(-1)), 0);
  // One second before 1970 would divide to 0 anyway, as division truncates; ten days before would
  // give -10 without the check for negative time.
  EXPECT_EQ(utc_day(at(-10 * 86'400)), 0);
  // A minute before midnight UTC still belongs to the old day.
  EXPECT_EQ(utc_day(sys_days(2024y / 3 / 31) + 23h + 59min), days_from_civil(2024, 3, 31));
}

}  // namespace
}  // namespace qm
