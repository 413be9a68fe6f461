// Fuzzes the key rule (bindKey) against an independent reading: an optional minus, one or more
// decimal digits and nothing else, within the 64-bit range, bound as that integer. The same
// input also goes through the text rule, checked against a decoder of its own that re-encodes
// each code point and must give back the very bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/task_values.h"
#include "fuzz_check.h"

namespace {

bool expectedKey(std::string_view t, std::int64_t& value) {
  const bool negative = !t.empty() && t.front() == '-';
  if (negative) t.remove_prefix(1);
  if (t.empty()) return false;
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;  // the size of the smallest integer
  std::uint64_t magnitude = 0;
  bool fits = true;
  for (char c : t) {
    if (c < '0' || c > '9') return false;
    const unsigned d = static_cast<unsigned>(c - '0');
    if (magnitude > (kLimit - d) / 10) fits = false;
    if (fits) magnitude = magnitude * 10 + d;
  }
  if (!fits || (!negative && magnitude == kLimit)) return false;
  value =
      negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  return true;
}

void encode(std::uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes by the lead byte's count of ones, then accepts only code points that are Unicode
// scalar values and whose shortest encoding is the one read.
bool expectedUtf8(std::string_view t) {
  std::string again;
  for (std::size_t i = 0; i < t.size();) {
    const auto lead = static_cast<unsigned char>(t[i]);
    int length = 0;
    while (length < 8 && (lead & (0x80 >> length)))
      ++length;
    if (length == 1 || length > 4) return false;
    if (length == 0) length = 1;
    if (t.size() - i < static_cast<std::size_t>(length)) return false;
    std::uint32_t cp = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (int k = 1; k < length; ++k) {
      const auto c = static_cast<unsigned char>(t[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    const std::size_t before = again.size();
    encode(cp, again);
    if (again.size() - before != static_cast<std::size_t>(length)) return false;  // overlong
    i += length;
  }
  return again == t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  BoundValue got;
  std::int64_t want = 0;
  const bool wanted = expectedKey(text, want);
  const bool accepted = bindKey(text, got);
  FUZZ_CHECK(accepted == wanted, text, wanted ? "key " + std::to_string(want) : "refused",
             accepted ? "key " + std::to_string(got.integer) : "refused");
  if (accepted) {
    FUZZ_CHECK(got.kind == BoundValue::Kind::Integer && got.integer == want, text,
               std::to_string(want), std::to_string(got.integer));
  }

  const bool utf8 = expectedUtf8(text);
  FUZZ_CHECK(isValidUtf8(text) == utf8, text, utf8 ? "valid UTF-8" : "not UTF-8",
             utf8 ? "not UTF-8" : "valid UTF-8");
  BoundValue bound;
  FUZZ_CHECK(bindText(text, bound) == utf8, text);
  if (utf8) {
    FUZZ_CHECK(bound.kind == BoundValue::Kind::Text && bound.text == text, text);
  }
  return 0;
}
