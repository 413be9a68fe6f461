// Fuzzes the number rule (bindNumber) against an independent reading of its grammar: whole
// numbers within 64 bits bind as that integer, other numbers as the real that the text names,
// anything else is refused. Also checks toNumber, which reads the same real from such a text,
// and that every key the key rule accepts binds as the same integer here.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "app/task_values.h"
#include "fuzz_check.h"
#include "runtime/texts.h"

namespace {

bool digit(char c) {
  return c >= '0' && c <= '9';
}

struct Shape {
  bool number = false;  // the text is a number of the rule
  bool whole = false;   // no point and no exponent
};

// The text without its blanks on both ends against: sign? (digits with at most one point,
// at least one digit) ([eE] sign? digits)?
Shape shapeOf(std::string_view t) {
  Shape s;
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  int digits = 0, points = 0;
  for (; i < t.size() && (digit(t[i]) || t[i] == '.'); ++i) {
    if (t[i] == '.') {
      if (++points > 1) return s;
    } else {
      ++digits;
    }
  }
  if (digits == 0) return s;
  bool exponent = false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    exponent = true;
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    const std::size_t start = i;
    while (i < t.size() && digit(t[i]))
      ++i;
    if (i == start) return s;
  }
  s.number = i == t.size();
  s.whole = points == 0 && !exponent;
  return s;
}

std::string_view trimBlanks(std::string_view t) {
  while (!t.empty() && t.front() == ' ')
    t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ')
    t.remove_suffix(1);
  return t;
}

// A whole number's value when it fits in 64 bits.
bool wholeValue(std::string_view t, std::int64_t& value) {
  const bool negative = t.front() == '-';
  if (t.front() == '+' || t.front() == '-') t.remove_prefix(1);
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;  // the size of the smallest integer
  std::uint64_t magnitude = 0;
  for (char c : t) {
    const unsigned d = static_cast<unsigned>(c - '0');
    if (magnitude > (kLimit - d) / 10) return false;
    magnitude = magnitude * 10 + d;
  }
  if (!negative && magnitude == kLimit) return false;
  value =
      negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  return true;
}

std::string show(const BoundValue& v) {
  switch (v.kind) {
    case BoundValue::Kind::Integer:
      return "integer " + std::to_string(v.integer);
    case BoundValue::Kind::Real: {
      char text[40];
      std::snprintf(text, sizeof text, "real %.17g", v.real);
      return text;
    }
    case BoundValue::Kind::Text:
      break;
  }
  return "text";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  BoundValue got;
  const bool accepted = bindNumber(text, got);
  const std::string_view core = trimBlanks(text);
  const Shape shape = shapeOf(core);
  FUZZ_CHECK(accepted == shape.number, text, shape.number ? "accepted" : "refused",
             accepted ? "accepted as " + show(got) : "refused");

  BoundValue key;
  if (bindKey(text, key)) {
    FUZZ_CHECK(accepted && got.kind == BoundValue::Kind::Integer && got.integer == key.integer,
               text, show(key), accepted ? show(got) : "refused");
  }
  if (!accepted) return 0;

  for (char c : core) {
    FUZZ_CHECK(digit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E', text);
  }
  std::int64_t whole = 0;
  if (shape.whole && wholeValue(core, whole)) {
    BoundValue want;
    want.kind = BoundValue::Kind::Integer;
    want.integer = whole;
    FUZZ_CHECK(got.kind == BoundValue::Kind::Integer && got.integer == whole, text, show(want),
               show(got));
    return 0;
  }
  FUZZ_CHECK(got.kind == BoundValue::Kind::Real, text, "a real", show(got));
  FUZZ_CHECK(!std::isnan(got.real), text, "a real", show(got));
  if (shape.whole) {
    // Beyond 64 bits a whole number is at least 2^63 in size.
    FUZZ_CHECK(std::fabs(got.real) >= 9223372036854775808.0, text, "|real| >= 2^63", show(got));
  }
  // Both readers round the decimal text to the nearest double, subnormals and overflow alike.
  const double read = rt::toNumber(text);
  BoundValue want;
  want.kind = BoundValue::Kind::Real;
  want.real = read;
  FUZZ_CHECK(read == got.real, text, "toNumber: " + show(want), show(got));
  return 0;
}
