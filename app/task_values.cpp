#include "app/task_values.h"

#include <charconv>
#include <limits>

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool isValidUtf8(const unsigned char* s, size_t n) {
  size_t i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    if (n - i < len) return false;
    if (s[i + 1] < lo || s[i + 1] > hi) return false;
    for (size_t k = 2; k < len; ++k) {
      if (s[i + k] < 0x80 || s[i + k] > 0xBF) return false;
    }
    i += len;
  }
  return true;
}

}  // namespace

bool isValidUtf8(std::string_view s) {
  return isValidUtf8(reinterpret_cast<const unsigned char*>(s.data()), s.size());
}

bool bindNumber(std::string_view text, BoundValue& out) {
  while (!text.empty() && text.front() == ' ')
    text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ')
    text.remove_suffix(1);
  size_t i = 0;
  const size_t n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  bool point = false;
  // The number is 0.d * 10^place, d its first significant digit: what tells a real too large
  // for a double from one too small.
  long long place = 0;
  bool significant = false;
  for (; i < n; ++i) {
    if (isDigit(text[i])) {
      ++digits;
      if (!significant && text[i] != '0') {
        significant = true;
        if (!point) place = 1;
      } else if (significant && !point) {
        ++place;
      } else if (!significant && point) {
        --place;
      }
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  bool exponent = false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    exponent = true;
    ++i;
    const bool below = i < n && text[i] == '-';
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    size_t expDigits = 0;
    long long power = 0;
    for (; i < n && isDigit(text[i]); ++i) {
      ++expDigits;
      if (power < 1'000'000) power = power * 10 + (text[i] - '0');
    }
    if (expDigits == 0) return false;
    place += below ? -power : power;
  }
  if (i != n) return false;

  // from_chars takes no '+'; a '-' it reads itself.
  const char* first = text.data() + (text.front() == '+' ? 1 : 0);
  const char* last = text.data() + n;
  if (!point && !exponent) {
    long long value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec == std::errc{} && end == last) {
      out.kind = BoundValue::Kind::Integer;
      out.integer = value;
      return true;
    }
    // Beyond the 64-bit range: falls through to a real.
  }
  // from_chars means the point whatever the process locale (the UI may set a decimal comma).
  double value = 0;
  if (std::from_chars(first, last, value).ec == std::errc::result_out_of_range) {
    // Where from_chars gives up, an infinity or a zero, with the text's sign.
    value = place > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    if (text.front() == '-') value = -value;
  }
  out.kind = BoundValue::Kind::Real;
  out.real = value;
  return true;
}

bool bindKey(std::string_view text, BoundValue& out) {
  size_t i = text.empty() || text.front() != '-' ? 0 : 1;
  if (i == text.size()) return false;
  for (size_t k = i; k < text.size(); ++k) {
    if (!isDigit(text[k])) return false;
  }
  long long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return false;
  out.kind = BoundValue::Kind::Integer;
  out.integer = value;
  return true;
}

bool bindText(std::string_view text, BoundValue& out) {
  if (!isValidUtf8(text)) return false;
  out.kind = BoundValue::Kind::Text;
  out.text = text;
  return true;
}
