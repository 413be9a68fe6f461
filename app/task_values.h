// The rules by which the editor's texts become the values bound into the task statements:
// the number rule, the key rule and the UTF-8 check of bound texts.
#pragma once

#include <cstdint>
#include <string_view>

// One bound value of a statement, in the order of the statement's parameters.
struct BoundValue {
  enum class Kind { Integer, Real, Text } kind = Kind::Text;
  std::int64_t integer = 0;
  double real = 0;
  std::string_view text;
};

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view s);
// The number rule: blanks around, a sign, digits with at most one point, an exponent; whole
// numbers as 64-bit integers, the rest as reals. False for any other text.
bool bindNumber(std::string_view text, BoundValue& out);
// The key rule: an optional minus and decimal digits, within the 64-bit range.
bool bindKey(std::string_view text, BoundValue& out);
// A text, when it is valid UTF-8.
bool bindText(std::string_view text, BoundValue& out);
