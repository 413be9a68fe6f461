// The run time's date-and-time value: a count of days from 1899-12-30 00:00:00, to the second,
// between 100-01-01 and 9999-12-31, with the clamping, parsing and difference rules the program
// relies on. `now` reads a clock that tests can set.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace rt {

class DateTime {
 public:
  // 1899-12-30 00:00:00.
  constexpr DateTime() = default;

  // The current local date and time in whole seconds (from the clock set by setNowSource).
  static DateTime now();
  // Never fails: year 100..9999, month 1..12, day 1..days of that month, hour 0..23,
  // minute and second 0..59; each part is clamped into its range.
  static DateTime make(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                       std::int64_t minute, std::int64_t second);
  // Numbers each followed by 年 月 日 时 分 秒 (or - . / : ; a blank after the day), time parts
  // optional; any other text or a part out of range gives invalid().
  static DateTime parse(std::string_view text);
  // 100-01-01 00:00:00, the result of a failed parse.
  static DateTime invalid();

  double days() const { return static_cast<double>(seconds_) / 86400.0; }

  int year() const;
  int month() const;
  int day() const;
  int hour() const;
  int minute() const;
  int second() const;
  // 1 = Sunday .. 7 = Saturday.
  int weekday() const;

  // The time of day is kept; results are clamped into the value's range.
  DateTime addDays(std::int64_t days) const;
  // A negative count subtracts.
  DateTime addSeconds(std::int64_t seconds) const;

  friend bool operator==(DateTime, DateTime) = default;

 private:
  explicit constexpr DateTime(std::int64_t seconds) : seconds_(seconds) {}
  std::int64_t seconds_ = 0;  // seconds since 1899-12-30 00:00:00
};

// a - b in seconds: trunc(days × 86400 + 5.787037037037037e-6) toward zero, so that A ten
// seconds before B gives -9. A result outside 32 bits keeps the nearest end of the range.
std::int32_t diffSeconds(DateTime a, DateTime b);

// Tests set the clock; an empty function restores the system's local time.
using NowSource = std::function<DateTime()>;
void setNowSource(NowSource source);

}  // namespace rt
