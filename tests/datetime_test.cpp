// DateTime: clamping of make, the strict date-text grammar, calendar arithmetic across month,
// year and leap-day ends, weekdays over the whole range, the difference in seconds with its
// saturation, and the clock that tests set.
#include "runtime/datetime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace {

using rt::DateTime;
// The extremes of int64 feed make, addDays and addSeconds, so clamping must hold even where plain
// adding would overflow.
constexpr std::int64_t kBig = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kSmall = std::numeric_limits<std::int64_t>::min();

// Prints every part zero-padded. Years stay within 100..9999 in all cases here, so four digits
// always fit. Comparing text instead of values names the failing part in the failure message.
std::string show(DateTime t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year(), t.month(), t.day(),
                t.hour(), t.minute(), t.second());
  return text;
}

// A case pairs a label for the failure message, the value computed when the table is built, and
// its expected text.
struct ValueCase {
  const char* what;
  DateTime got;
  const char* want;
};

// The invalid value prints as 0100-01-01 00:00:00, the same text as a value clamped to the start
// of the range. A rejected parse and a clamp to the start therefore look alike in this table.
TEST(DateTimeTest, MakeParseAddAndFromDays) {
  // The base for the add cases below; 2017-05-25 is a Thursday, so adding 7 days lands on Thursday
  // 2017-06-01.
  const DateTime may25 = DateTime::make(2017, 5, 25, 8, 30, 0);
  // make clamps the month first and then the day against that month. For make(2023, 14, 31), month
  // 14 becomes 12 and day 31 stays. For make(2017, 2, 30, 24, 60, 60), 2017 is not a leap year, so
  // day 30 becomes 28, hour 24 becomes 23, and minute and second become 59. parse, by contrast,
  // yields the invalid value for any part out of range rather than clamping it.
  const ValueCase cases[] = {
      {"default value", DateTime(), "1899-12-30 00:00:00"},
      {"invalid", DateTime::invalid(), "0100-01-01 00:00:00"},
      // make clamps each part
      {"make 2017/2/30 24:60:60", DateTime::make(2017, 2, 30, 24, 60, 60), "2017-02-28 23:59:59"},
      {"make 2017/4/31", DateTime::make(2017, 4, 31, 0, 0, 0), "2017-04-30 00:00:00"},
      {"make 2017/12/31", DateTime::make(2017, 12, 31, 0, 0, 0), "2017-12-31 00:00:00"},
      {"make 1900/2/29 (not leap)", DateTime::make(1900, 2, 29, 0, 0, 0), "1900-02-28 00:00:00"},
      {"make 2000/2/29 (leap)", DateTime::make(2000, 2, 29, 0, 0, 0), "2000-02-29 00:00:00"},
      {"make 2024/2/30 (leap)", DateTime::make(2024, 2, 30, 0, 0, 0), "2024-02-29 00:00:00"},
      {"make 2100/2/29 (not leap)", DateTime::make(2100, 2, 29, 0, 0, 0), "2100-02-28 00:00:00"},
      {"make year 0", DateTime::make(0, 1, 1, 0, 0, 0), "0100-01-01 00:00:00"},
      {"make year 10000", DateTime::make(10000, 6, 6, 6, 6, 6), "9999-06-06 06:06:06"},
      {"make zeros", DateTime::make(0, 0, 0, 0, 0, 0), "0100-01-01 00:00:00"},
      {"make negatives", DateTime::make(2017, -5, -1, -1, -1, -1), "2017-01-01 00:00:00"},
      {"make month 13 day 32", DateTime::make(2017, 13, 32, 12, 0, 0), "2017-12-31 12:00:00"},
      {"make int64 ends", DateTime::make(kBig, kBig, kBig, kBig, kBig, kBig),
       "9999-12-31 23:59:59"},
      {"make int64 low ends", DateTime::make(kSmall, kSmall, kSmall, kSmall, kSmall, kSmall),
       "0100-01-01 00:00:00"},
      {"make day clamped after month", DateTime::make(2023, 14, 31, 0, 0, 0),
       "2023-12-31 00:00:00"},
      // parse: accepted forms
      {"parse weekly text", DateTime::parse("2017年5月25日8时30分0秒"), "2017-05-25 08:30:00"},
      {"parse date only", DateTime::parse("2017年5月25日"), "2017-05-25 00:00:00"},
      {"parse hour only", DateTime::parse("2017年5月25日8时"), "2017-05-25 08:00:00"},
      {"parse no seconds", DateTime::parse("2017年05月25日08时30分"), "2017-05-25 08:30:00"},
      {"parse blank after 日", DateTime::parse("2017年5月25日 23时59分59秒"),
       "2017-05-25 23:59:59"},
      {"parse ISO-like", DateTime::parse("2017-05-25 08:30:59"), "2017-05-25 08:30:59"},
      {"parse dots", DateTime::parse("2017.5.25 8:30"), "2017-05-25 08:30:00"},
      {"parse slashes date", DateTime::parse("2017/5/25"), "2017-05-25 00:00:00"},
      {"parse 日 then colons", DateTime::parse("2017年5月25日08:30:00"), "2017-05-25 08:30:00"},
      {"parse dashes then 时分", DateTime::parse("2017-5-25 8时30分"), "2017-05-25 08:30:00"},
      {"parse leap day", DateTime::parse("2000-2-29"), "2000-02-29 00:00:00"},
      {"parse last moment", DateTime::parse("9999年12月31日23时59分59秒"), "9999-12-31 23:59:59"},
      {"parse first day", DateTime::parse("100-1-1 0:0:1"), "0100-01-01 00:00:01"},
      // parse: parts out of range
      {"parse hour 24", DateTime::parse("2017年5月25日24时0分0秒"), "0100-01-01 00:00:00"},
      {"parse minute 60", DateTime::parse("2017年5月25日8时60分0秒"), "0100-01-01 00:00:00"},
      {"parse second 60", DateTime::parse("2017年5月25日8时30分60秒"), "0100-01-01 00:00:00"},
      {"parse month 13", DateTime::parse("2017年13月1日"), "0100-01-01 00:00:00"},
      {"parse month 0", DateTime::parse("2017-0-1"), "0100-01-01 00:00:00"},
      {"parse day 0", DateTime::parse("2017-1-0"), "0100-01-01 00:00:00"},
      {"parse April 31", DateTime::parse("2017年4月31日"), "0100-01-01 00:00:00"},
      {"parse 2100/2/29", DateTime::parse("2100-2-29"), "0100-01-01 00:00:00"},
      {"parse 2023/2/29", DateTime::parse("2023年2月29日"), "0100-01-01 00:00:00"},
      {"parse year 1", DateTime::parse("1/1/1"), "0100-01-01 00:00:00"},
      {"parse year 99", DateTime::parse("99-12-31 23:59:59"), "0100-01-01 00:00:00"},
      // parse: other text
      {"parse empty", DateTime::parse(""), "0100-01-01 00:00:00"},
      {"parse words", DateTime::parse("tomorrow"), "0100-01-01 00:00:00"},
      {"parse five-digit year", DateTime::parse("10000-1-1"), "0100-01-01 00:00:00"},
      {"parse three-digit month", DateTime::parse("2017年005月25日"), "0100-01-01 00:00:00"},
      {"parse leading blank", DateTime::parse(" 2017-5-25"), "0100-01-01 00:00:00"},
      {"parse trailing blank", DateTime::parse("2017-5-25 "), "0100-01-01 00:00:00"},
      {"parse blank after 日 only", DateTime::parse("2017年5月25日 "), "0100-01-01 00:00:00"},
      {"parse two blanks", DateTime::parse("2017-5-25  8:30"), "0100-01-01 00:00:00"},
      {"parse mixed ASCII marks", DateTime::parse("2017-5/25"), "0100-01-01 00:00:00"},
      {"parse two marks", DateTime::parse("2017-.5.25"), "0100-01-01 00:00:00"},
      {"parse 年 with dash", DateTime::parse("2017年5-25"), "0100-01-01 00:00:00"},
      {"parse dash with 月日", DateTime::parse("2017-5月25日"), "0100-01-01 00:00:00"},
      {"parse missing 日", DateTime::parse("2017年5月25"), "0100-01-01 00:00:00"},
      {"parse missing 分", DateTime::parse("2017年5月25日8时30"), "0100-01-01 00:00:00"},
      {"parse missing 秒", DateTime::parse("2017年5月25日8时30分0"), "0100-01-01 00:00:00"},
      {"parse after 秒", DateTime::parse("2017年5月25日8时30分0秒x"), "0100-01-01 00:00:00"},
      {"parse hour without mark", DateTime::parse("2017-5-25 8"), "0100-01-01 00:00:00"},
      {"parse dangling colon", DateTime::parse("2017-5-25 8:"), "0100-01-01 00:00:00"},
      {"parse four time parts", DateTime::parse("2017-5-25 8:30:0:0"), "0100-01-01 00:00:00"},
      {"parse mixed time marks", DateTime::parse("2017-5-25 8时30:00"), "0100-01-01 00:00:00"},
      {"parse T separator", DateTime::parse("2017-05-25T08:30"), "0100-01-01 00:00:00"},
      {"parse sign", DateTime::parse("+2017-5-25"), "0100-01-01 00:00:00"},
      {"parse full-width digits", DateTime::parse("２０１７年５月２５日"), "0100-01-01 00:00:00"},
      {"parse empty hour", DateTime::parse("2017年5月25日时30分0秒"), "0100-01-01 00:00:00"},
      // add days or seconds
      {"add day over month end", DateTime::make(2017, 1, 31, 12, 0, 1).addDays(1),
       "2017-02-01 12:00:01"},
      {"add day into leap day", DateTime::make(2024, 2, 28, 8, 0, 0).addDays(1),
       "2024-02-29 08:00:00"},
      {"add days over leap day", DateTime::make(2024, 2, 28, 8, 0, 0).addDays(2),
       "2024-03-01 08:00:00"},
      {"add day over year end", DateTime::make(2017, 12, 31, 23, 0, 0).addDays(1),
       "2018-01-01 23:00:00"},
      {"subtract day over year end", DateTime::make(2018, 1, 1, 0, 0, 0).addDays(-1),
       "2017-12-31 00:00:00"},
      {"add a week", may25.addDays(7), "2017-06-01 08:30:00"},
      {"add second over year end", DateTime::make(2017, 12, 31, 23, 59, 59).addSeconds(1),
       "2018-01-01 00:00:00"},
      {"subtract seconds", may25.addSeconds(-8 * 3600 - 30 * 60 - 1), "2017-05-24 23:59:59"},
      {"subtract second before epoch", DateTime().addSeconds(-1), "1899-12-29 23:59:59"},
      {"add second past the end", DateTime::make(9999, 12, 31, 23, 59, 59).addSeconds(1),
       "9999-12-31 23:59:59"},
      {"subtract day before the start", DateTime::invalid().addDays(-1), "0100-01-01 00:00:00"},
      {"add int64 days", may25.addDays(kBig), "9999-12-31 23:59:59"},
      {"subtract int64 days", may25.addDays(kSmall), "0100-01-01 00:00:00"},
      {"add int64 seconds", may25.addSeconds(kBig), "9999-12-31 23:59:59"},
      {"subtract int64 seconds", may25.addSeconds(kSmall), "0100-01-01 00:00:00"},
  };
  // EXPECT rather than ASSERT, so every failing case is reported, each with its label.
  for (const ValueCase& c : cases) {
    EXPECT_EQ(show(c.got), c.want) << c.what;
  }
}

// days() counts whole days from 1899-12-30 plus the elapsed fraction of the day. For 2017-05-25
// 18:00 that is 42880 + 18/24 = 42880.75. Before the epoch, 1899-12-29 12:00 is day -1 plus half a
// day, giving -0.5. Exact equality on doubles is sound here because each fraction is a sum of
// powers of two.
TEST(DateTimeTest, DaysCountFrom1899December30) {
  const struct {
    DateTime value;
    double days;
  } cases[] = {
      {DateTime::make(1899, 12, 30, 0, 0, 0), 0},
      {DateTime::make(1900, 1, 1, 0, 0, 0), 2},
      {DateTime::make(2017, 5, 25, 18, 0, 0), 42880.75},
      {DateTime::make(100, 1, 1, 0, 0, 0), -657434},
      {DateTime::make(9999, 12, 31, 0, 0, 0), 2958465},
      {DateTime::make(1899, 12, 29, 12, 0, 0), -0.5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.value.days(), c.days) << show(c.value);
  }
}

// Weekdays run from 1 for Sunday to 7 for Saturday. Day 0 is a Saturday, so 1899-12-29 (day -1)
// must come out as Friday, 6. This checks that day counts below zero map backwards correctly.
// Dates at both ends of the range and around century leap rules are covered as well.
TEST(DateTimeTest, WeekdayOneIsSunday) {
  const struct {
    DateTime date;
    int weekday;
  } cases[] = {
      {DateTime(), 7},                                // Saturday, the day count's 0
      {DateTime::make(1899, 12, 31, 23, 59, 59), 1},  // Sunday
      {DateTime::make(1899, 12, 29, 0, 0, 1), 6},     // Friday, before the epoch
      {DateTime::make(2017, 5, 25, 8, 30, 0), 5},     // Thursday
      {DateTime::make(2017, 5, 22, 0, 0, 0), 2},      // Monday
      {DateTime::make(2024, 2, 29, 0, 0, 0), 5},      // Thursday
      {DateTime::make(2000, 1, 1, 0, 0, 0), 7},       // Saturday
      {DateTime::make(2100, 3, 1, 0, 0, 0), 2},       // Monday
      {DateTime::make(1600, 2, 29, 0, 0, 0), 3},      // Tuesday
      {DateTime::make(1582, 10, 15, 0, 0, 0), 6},     // Friday
      {DateTime::make(100, 1, 1, 0, 0, 0), 6},        // Friday
      {DateTime::make(9999, 12, 31, 23, 59, 59), 6},  // Friday
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.date.weekday(), c.weekday) << show(c.date);
  }
}

// When a is N seconds after b, the result is N; when a is N seconds before b, it is -(N - 1). So 1
// s before gives 0, 10 s before gives -9, and a day before gives -86399. Results beyond the int32
// range stop at its ends.
TEST(DateTimeTest, DiffSecondsTruncatesTowardZeroAndSaturates) {
  const DateTime b = DateTime::make(2017, 5, 25, 8, 30, 0);
  const DateTime end = DateTime::make(9999, 12, 31, 23, 59, 59);
  const DateTime start = DateTime::invalid();
  // The int32 bounds that the saturating cases expect. kMax + 1LL and kMin - 2LL are computed in
  // 64 bits so that they step just past these bounds.
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  const struct {
    const char* what;
    DateTime a, b;
    std::int32_t want;
  } cases[] = {
      {"equal", b, b, 0},
      {"10 s after", b.addSeconds(10), b, 10},
      {"1 s after", b.addSeconds(1), b, 1},
      {"90 s after", b.addSeconds(90), b, 90},
      {"1 s before", b.addSeconds(-1), b, 0},
      {"10 s before", b.addSeconds(-10), b, -9},
      {"a day before", b.addDays(-1), b, -86399},
      {"over the epoch", DateTime().addSeconds(5), DateTime().addSeconds(-5), 10},
      {"near the end, after", end, end.addSeconds(-1), 1},
      {"near the end, before", end.addSeconds(-7), end, -6},
      {"near the start, after", start.addSeconds(3), start, 3},
      {"largest count", b.addSeconds(kMax), b, kMax},
      {"one past largest", b.addSeconds(kMax + 1LL), b, kMax},
      {"smallest count", b.addSeconds(kMin - 1LL), b, kMin},
      {"one past smallest", b.addSeconds(kMin - 2LL), b, kMin},
      {"year-100 target", start, b, kMin},
      {"year-100 target, weekly search", start, DateTime::make(2024, 3, 4, 9, 0, 0), kMin},
      {"from year 100", b, start, kMax},
      {"whole range", end, start, kMax},
  };
  // On failure, each case prints its label and both operands.
  for (const auto& c : cases) {
    EXPECT_EQ(rt::diffSeconds(c.a, c.b), c.want)
        << c.what << ": " << show(c.a) << " - " << show(c.b);
  }
}

// Every pair of whole seconds a few seconds apart across the range: N after gives N, N before
// gives -(N - 1), also where the day counts are large.
TEST(DateTimeTest, DiffSecondsExactOverTheWholeRange) {
  // Steps of 37 visit years 100, 137, …, 9979, which is 268 years spread over the whole range.
  // Each has a large positive or negative day count. ASSERT stops at the first failure, so one
  // wrong rule cannot flood the output.
  for (std::int64_t year = 100; year <= 9999; year += 37) {
    // Every part of the time is nonzero, so each offset of ±1 to ±5 seconds leaves the day
    // unchanged and exercises the seconds arithmetic.
    const DateTime b = DateTime::make(year, 7, 13, 17, 41, 23);
    for (int n = 1; n <= 5; ++n) {
      ASSERT_EQ(rt::diffSeconds(b.addSeconds(n), b), n) << show(b) << " +" << n;
      // The same rule as the table above: going n seconds back gives -(n - 1), not -n.
      ASSERT_EQ(rt::diffSeconds(b.addSeconds(-n), b), -(n - 1)) << show(b) << " -" << n;
    }
  }
}

// The now source and TZ are process-wide, and the tests below change both. Each test therefore
// restores them, so later tests see the system clock and the zone the runner started with.
class NowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The optional keeps a TZ that was unset apart from one that was set; TearDown restores
    // whichever it was.
    if (const char* tz = std::getenv("TZ")) savedTz_ = tz;
  }
  void TearDown() override {
    // An empty function clears a set source, after which now reads the system clock again, as
    // SetSourceIsUsedUntilCleared shows.
    rt::setNowSource({});
    if (savedTz_) {
      setenv("TZ", savedTz_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    // tzset makes the C library read TZ again, so the restored zone takes effect for local time.
    tzset();
  }

 private:
  std::optional<std::string> savedTz_;
};

TEST_F(NowTest, SetSourceIsUsedUntilCleared) {
  const DateTime fixed = DateTime::make(2017, 5, 25, 8, 0, 0);
  // The lambda holds a copy of fixed, so every call returns the same moment until the source is
  // cleared.
  rt::setNowSource([fixed] { return fixed; });
  EXPECT_EQ(show(DateTime::now()), "2017-05-25 08:00:00");
  rt::setNowSource({});
  // Only a loose check that the system clock is back, since its real value is unknown.
  EXPECT_GT(DateTime::now().year(), 2000);
}

// Gives the wall-clock time in a zone at a fixed offset of the given number of hours from UTC. The
// clock is shifted first and then broken down as UTC. gmtime_r counts years from 1900 and months
// from 0, hence the +1900 and +1. Example: with hours 8, a clock at 00:00 UTC gives 08:00.
DateTime utcPlus(std::time_t clock, int hours) {
  clock += hours * 3600;
  std::tm utc{};
  gmtime_r(&clock, &utc);
  return DateTime::make(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min,
                        utc.tm_sec);
}

// In POSIX TZ strings the sign is reversed, so "XHE-08" is UTC+8 and "XHW+05" is UTC-5. Readings
// of time() taken before and after the call bracket now, so a tick of the clock between them
// cannot fail either bound.
TEST_F(NowTest, SystemClockIsLocalTime) {
  for (const auto& [zone, hours] : {std::pair{"XHE-08", 8}, std::pair{"XHW+05", -5}}) {
    // tzset after setenv makes local-time conversion use the new zone straight away.
    setenv("TZ", zone, 1);
    tzset();
    const std::time_t before = std::time(nullptr);
    const DateTime now = DateTime::now();
    const std::time_t after = std::time(nullptr);
    EXPECT_GE(rt::diffSeconds(now, utcPlus(before, hours)), 0)
        << zone << ": now " << show(now) << ", expected from " << show(utcPlus(before, hours));
    EXPECT_LE(rt::diffSeconds(now, utcPlus(after, hours)), 0)
        << zone << ": now " << show(now) << ", expected until " << show(utcPlus(after, hours));
  }
}

}  // namespace
