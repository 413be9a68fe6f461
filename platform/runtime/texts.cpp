// Texts and numbers of the run time. Reading a number never depends on the C locale: Qt sets it
// from the environment, and a decimal comma there must not change what "1.5" reads as.
#include "runtime/texts.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "runtime/fatal.h"

namespace rt {
namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Digits from position i on; returns the position behind them.
std::size_t skipDigits(std::string_view text, std::size_t i) {
  while (i < text.size() && isDigit(text[i]))
    ++i;
  return i;
}

// The value of a well-formed number text that from_chars found out of range: with the text
// read as 0.d × 10^place (d its first significant digit), overflow when place is positive,
// else underflow.
double outOfRangeValue(std::string_view number) {
  std::int64_t place = 0;  // decimal position of the first significant digit
  bool found = false;
  bool afterPoint = false;
  std::size_t i = 0;
  for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
    if (number[i] == '.') {
      afterPoint = true;
    } else if (!found && number[i] != '0') {
      found = true;
      if (!afterPoint) place = 1;
    } else if (!found && afterPoint) {
      --place;
    } else if (found && !afterPoint) {
      ++place;
    }
  }
  if (!found) return 0.0;
  if (i < number.size()) {
    const bool negative = i + 1 < number.size() && number[i + 1] == '-';
    std::int64_t exponent = 0;
    for (std::size_t j = i + 1; j < number.size(); ++j) {
      if (isDigit(number[j]) && exponent < 1'000'000) exponent = exponent * 10 + (number[j] - '0');
    }
    place += negative ? -exponent : exponent;
  }
  return place > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

}  // namespace

std::string toText(std::int64_t value) {
  return std::to_string(value);
}

double toNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::size_t start = i;
  i = skipDigits(text, i);
  std::size_t digits = i - start;
  if (i < text.size() && text[i] == '.') {
    const std::size_t fraction = i + 1;
    i = skipDigits(text, fraction);
    digits += i - fraction;
  }
  // A lone "." is no number; "5." and ".5" are.
  if (digits == 0) return 0.0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    const std::size_t end = skipDigits(text, j);
    if (end > j) i = end;
  }
  const std::string_view number = text.substr(start, i - start);
  double value = 0.0;
  const auto [ptr, error] = std::from_chars(number.data(), number.data() + number.size(), value,
                                            std::chars_format::general);
  if (error == std::errc::result_out_of_range) value = outOfRangeValue(number);
  return negative ? -value : value;
}

std::int64_t toInteger(double value) {
  if (std::isnan(value)) return 0;
  // 2^63 is exact in a double; every double below it and above -2^63 converts.
  constexpr double kLimit = 9223372036854775808.0;
  if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (value <= -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

std::vector<std::string> split(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  if (separator.empty()) {
    if (!text.empty()) pieces.emplace_back(text);
    return pieces;
  }
  std::size_t begin = 0;
  for (std::size_t at = text.find(separator); at != std::string_view::npos;
       at = text.find(separator, begin)) {
    pieces.emplace_back(text.substr(begin, at - begin));
    begin = at + separator.size();
  }
  if (begin < text.size()) pieces.emplace_back(text.substr(begin));
  return pieces;
}

double remainder(double x, std::initializer_list<double> divisors) {
  for (const double divisor : divisors) {
    if (divisor == 0.0) fatalError("不能求余数于零");
    x = std::fmod(x, divisor);
  }
  return x;
}

}  // namespace rt
