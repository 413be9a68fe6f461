// DateTime: whole seconds since 1899-12-30 00:00:00 on the proleptic Gregorian calendar, the
// clamping of make, the strict parser of date texts and the saturating difference in seconds.
// The civil-date conversions are the era-based ones, exact for every year of the range.
#include "runtime/datetime.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <utility>

namespace rt {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

constexpr bool isLeapYear(std::int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

constexpr std::int64_t daysInMonth(std::int64_t year, std::int64_t month) {
  constexpr std::int64_t kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kLengths[month - 1];
}

// Days since 1970-01-01 of a valid civil date.
constexpr std::int64_t daysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

struct CivilDate {
  std::int64_t year, month, day;
};

constexpr CivilDate civilFromDays(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t mp = (5 * dayOfYear + 2) / 153;
  const std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  return {yearOfEra + era * 400 + (month <= 2), month, day};
}

constexpr std::int64_t kEpochDays = daysFromCivil(1899, 12, 30);

// Seconds since the epoch of parts that are already in range.
constexpr std::int64_t secondsOf(std::int64_t year, std::int64_t month, std::int64_t day,
                                 std::int64_t hour, std::int64_t minute, std::int64_t second) {
  return (daysFromCivil(year, month, day) - kEpochDays) * kSecondsPerDay + hour * 3600 +
         minute * 60 + second;
}

constexpr std::int64_t kMinSeconds = secondsOf(100, 1, 1, 0, 0, 0);
constexpr std::int64_t kMaxSeconds = secondsOf(9999, 12, 31, 23, 59, 59);

constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

constexpr std::int64_t floorMod(std::int64_t a, std::int64_t b) {
  return a - floorDiv(a, b) * b;
}

constexpr std::int64_t clampSeconds(std::int64_t seconds) {
  return std::clamp(seconds, kMinSeconds, kMaxSeconds);
}

// The tail of a text being parsed.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : rest_(text) {}

  bool atEnd() const { return rest_.empty(); }

  bool eat(std::string_view token) {
    if (!rest_.starts_with(token)) return false;
    rest_.remove_prefix(token.size());
    return true;
  }

  // One to maxDigits ASCII digits, and no further digit behind them.
  bool number(int maxDigits, std::int64_t& value) {
    value = 0;
    int count = 0;
    while (!rest_.empty() && rest_.front() >= '0' && rest_.front() <= '9') {
      if (++count > maxDigits) return false;
      value = value * 10 + (rest_.front() - '0');
      rest_.remove_prefix(1);
    }
    return count > 0;
  }

 private:
  std::string_view rest_;
};

struct Parts {
  std::int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// The time of day: H时[M分[S秒]] or H:M[:S]; the text must end with it.
bool parseTime(Cursor& in, Parts& p) {
  if (!in.number(2, p.hour)) return false;
  if (in.eat("时")) {
    if (in.atEnd()) return true;
    if (!in.number(2, p.minute) || !in.eat("分")) return false;
    if (in.atEnd()) return true;
    return in.number(2, p.second) && in.eat("秒") && in.atEnd();
  }
  if (!in.eat(":") || !in.number(2, p.minute)) return false;
  if (in.atEnd()) return true;
  return in.eat(":") && in.number(2, p.second) && in.atEnd();
}

// Y年M月D日 (the time directly or after one blank) or Y?M?D with one of - . / as both ?
// (the time after one blank). The date and the time may use different marks; within
// each, the marks are of one kind.
bool parseText(std::string_view text, Parts& p) {
  Cursor in(text);
  if (!in.number(4, p.year)) return false;
  if (in.eat("年")) {
    if (!in.number(2, p.month) || !in.eat("月") || !in.number(2, p.day) || !in.eat("日")) {
      return false;
    }
    if (in.atEnd()) return true;
    in.eat(" ");
    return parseTime(in, p);
  }
  std::string_view separator;
  for (std::string_view candidate : {"-", ".", "/"}) {
    if (in.eat(candidate)) {
      separator = candidate;
      break;
    }
  }
  if (separator.empty()) return false;
  if (!in.number(2, p.month) || !in.eat(separator) || !in.number(2, p.day)) return false;
  if (in.atEnd()) return true;
  return in.eat(" ") && parseTime(in, p);
}

bool inRange(const Parts& p) {
  return p.year >= 100 && p.year <= 9999 && p.month >= 1 && p.month <= 12 && p.day >= 1 &&
         p.day <= daysInMonth(p.year, p.month) && p.hour <= 23 && p.minute <= 59 && p.second <= 59;
}

NowSource& nowSource() {
  static NowSource source;
  return source;
}

}  // namespace

DateTime DateTime::now() {
  if (const NowSource& source = nowSource()) return source();
  const std::time_t clock = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&clock, &local) == nullptr) return invalid();
  // A leap second (tm_sec 60) clamps to 59.
  return make(local.tm_year + 1900LL, local.tm_mon + 1LL, local.tm_mday, local.tm_hour,
              local.tm_min, local.tm_sec);
}

DateTime DateTime::make(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                        std::int64_t minute, std::int64_t second) {
  year = std::clamp<std::int64_t>(year, 100, 9999);
  month = std::clamp<std::int64_t>(month, 1, 12);
  day = std::clamp<std::int64_t>(day, 1, daysInMonth(year, month));
  hour = std::clamp<std::int64_t>(hour, 0, 23);
  minute = std::clamp<std::int64_t>(minute, 0, 59);
  second = std::clamp<std::int64_t>(second, 0, 59);
  return DateTime(secondsOf(year, month, day, hour, minute, second));
}

DateTime DateTime::parse(std::string_view text) {
  Parts p;
  if (!parseText(text, p) || !inRange(p)) return invalid();
  return DateTime(secondsOf(p.year, p.month, p.day, p.hour, p.minute, p.second));
}

DateTime DateTime::invalid() {
  return DateTime(kMinSeconds);
}

int DateTime::year() const {
  return static_cast<int>(civilFromDays(floorDiv(seconds_, kSecondsPerDay) + kEpochDays).year);
}

int DateTime::month() const {
  return static_cast<int>(civilFromDays(floorDiv(seconds_, kSecondsPerDay) + kEpochDays).month);
}

int DateTime::day() const {
  return static_cast<int>(civilFromDays(floorDiv(seconds_, kSecondsPerDay) + kEpochDays).day);
}

int DateTime::hour() const {
  return static_cast<int>(floorMod(seconds_, kSecondsPerDay) / 3600);
}

int DateTime::minute() const {
  return static_cast<int>(floorMod(seconds_, 3600) / 60);
}

int DateTime::second() const {
  return static_cast<int>(floorMod(seconds_, 60));
}

int DateTime::weekday() const {
  // The epoch day, 1899-12-30, was a Saturday (7).
  return static_cast<int>(floorMod(floorDiv(seconds_, kSecondsPerDay) + 6, 7)) + 1;
}

DateTime DateTime::addDays(std::int64_t days) const {
  // Any count beyond the span of the range lands on its end; bounding it first keeps the
  // product from overflowing.
  constexpr std::int64_t kSpanDays = (kMaxSeconds - kMinSeconds) / kSecondsPerDay + 1;
  days = std::clamp(days, -kSpanDays, kSpanDays);
  return DateTime(clampSeconds(seconds_ + days * kSecondsPerDay));
}

DateTime DateTime::addSeconds(std::int64_t seconds) const {
  constexpr std::int64_t kSpan = kMaxSeconds - kMinSeconds + 1;
  seconds = std::clamp(seconds, -kSpan, kSpan);
  return DateTime(clampSeconds(seconds_ + seconds));
}

std::int32_t diffSeconds(DateTime a, DateTime b) {
  // trunc(difference in days × 86400 + 5.787037037037037e-6), evaluated exactly on the
  // whole seconds: N seconds after gives N, N seconds before gives -(N - 1). Evaluating it
  // in doubles loses a second far from 1899, where a day count's rounding exceeds the
  // small addend.
  const std::int64_t secondsA = std::llround(a.days() * kSecondsPerDay);
  const std::int64_t secondsB = std::llround(b.days() * kSecondsPerDay);
  std::int64_t difference = secondsA - secondsB;
  if (difference < 0) ++difference;
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(difference, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max()));
}

void setNowSource(NowSource source) {
  nowSource() = std::move(source);
}

}  // namespace rt
