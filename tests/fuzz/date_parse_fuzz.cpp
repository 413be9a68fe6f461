// Fuzzes DateTime::parse against a second, independent reading of the date grammar (digit runs
// and the marks between them), and checks that every date it accepts has parts in range that
// format back, in both of its forms, to texts that parse to the same value.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "runtime/datetime.h"

namespace {

using rt::DateTime;

std::string show(DateTime t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year(), t.month(), t.day(),
                t.hour(), t.minute(), t.second());
  return text;
}

bool isLeap(long year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

long monthLength(long year, long month) {
  static const long kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeap(year) ? 29 : kLengths[month - 1];
}

// The text cut into its marks and digit runs: marks[0], digits[0], marks[1], ..., marks[n],
// where marks[0] and marks[n] may be empty.
struct Runs {
  std::vector<std::string_view> marks;
  std::vector<std::string_view> digits;
};

Runs cut(std::string_view text) {
  Runs runs;
  std::size_t i = 0;
  for (;;) {
    std::size_t start = i;
    while (i < text.size() && (text[i] < '0' || text[i] > '9'))
      ++i;
    runs.marks.push_back(text.substr(start, i - start));
    if (i == text.size()) return runs;
    start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
      ++i;
    runs.digits.push_back(text.substr(start, i - start));
  }
}

// The marks after the digit runs 1..n that the grammar allows, as a sequence.
bool marksAllowed(const Runs& r) {
  const std::size_t n = r.digits.size();
  const auto& m = r.marks;
  if (n < 3 || n > 6 || !m[0].empty()) return false;
  const bool cjk = m[1] == "年";
  if (cjk) {
    if (m[2] != "月") return false;
    if (n == 3) return m[3] == "日";
    if (m[3] != "日" && m[3] != "日 ") return false;
  } else {
    if (m[1] != "-" && m[1] != "." && m[1] != "/") return false;
    if (m[2] != m[1]) return false;
    if (n == 3) return m[3].empty();
    if (m[3] != " ") return false;
  }
  // The time of day after the date's own marks.
  switch (n) {
    case 4:
      return m[4] == "时";
    case 5:
      return (m[4] == "时" && m[5] == "分") || (m[4] == ":" && m[5].empty());
    default:
      return (m[4] == "时" && m[5] == "分" && m[6] == "秒") ||
             (m[4] == ":" && m[5] == ":" && m[6].empty());
  }
}

// What parse must give: the value of the parts, or invalid().
DateTime expectedParse(std::string_view text) {
  const Runs r = cut(text);
  if (!marksAllowed(r)) return DateTime::invalid();
  long parts[6] = {0, 0, 0, 0, 0, 0};
  for (std::size_t k = 0; k < r.digits.size(); ++k) {
    const std::size_t maxDigits = k == 0 ? 4 : 2;
    if (r.digits[k].size() > maxDigits) return DateTime::invalid();
    for (char c : r.digits[k])
      parts[k] = parts[k] * 10 + (c - '0');
  }
  const auto [year, month, day, hour, minute, second] = parts;
  if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > monthLength(year, month) || hour > 23 || minute > 59 || second > 59) {
    return DateTime::invalid();
  }
  return DateTime::make(year, month, day, hour, minute, second);
}

std::string n(int value) {
  return std::to_string(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const DateTime got = DateTime::parse(text);
  const DateTime want = expectedParse(text);
  FUZZ_CHECK(got == want, text, show(want), show(got));
  if (got == DateTime::invalid()) return 0;

  FUZZ_CHECK(got.year() >= 100 && got.year() <= 9999 && got.month() >= 1 && got.month() <= 12 &&
                 got.day() >= 1 && got.day() <= monthLength(got.year(), got.month()) &&
                 got.hour() >= 0 && got.hour() <= 23 && got.minute() >= 0 && got.minute() <= 59 &&
                 got.second() >= 0 && got.second() <= 59,
             text, "parts in range", show(got));
  const std::string cjk = n(got.year()) + "年" + n(got.month()) + "月" + n(got.day()) + "日" +
                          n(got.hour()) + "时" + n(got.minute()) + "分" + n(got.second()) + "秒";
  FUZZ_CHECK(DateTime::parse(cjk) == got, text, show(got), show(DateTime::parse(cjk)));
  const std::string iso = show(got);
  FUZZ_CHECK(DateTime::parse(iso) == got, text, show(got), show(DateTime::parse(iso)));
  FUZZ_CHECK(DateTime::make(got.year(), got.month(), got.day(), got.hour(), got.minute(),
                            got.second()) == got,
             text);
  FUZZ_CHECK(got.weekday() >= 1 && got.weekday() <= 7, text);
  // The next second is one second later, whatever the day count's rounding.
  FUZZ_CHECK(rt::diffSeconds(got.addSeconds(1), got) == 1 || got.addSeconds(1) == got, text);
  FUZZ_CHECK(rt::diffSeconds(got, DateTime::invalid()) >= 0, text);
  return 0;
}
