// The run time's conversions between texts and numbers, splitting a text at a separator,
// and the remainder of a division of reals. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// Decimal digits, "-" only for negatives.
std::string toText(std::int64_t value);
// The number with which the text begins (blanks before it skipped), else 0.
double toNumber(std::string_view text);
// Toward zero; beyond the 64-bit range the nearest end.
std::int64_t toInteger(double value);
// The pieces between the separators in order; empty pieces between two separators count,
// none after a final separator, none for "".
std::vector<std::string> split(std::string_view text, std::string_view separator);
// fmod(fmod(x, d1), d2)...; a divisor 0 is the fatal error "不能求余数于零".
double remainder(double x, std::initializer_list<double> divisors);

}  // namespace rt
