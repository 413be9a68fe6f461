// The one way a fuzz target reports a broken property: the property, the input and what was
// expected and got on standard error, then a trap that libFuzzer records as a crash.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace fuzz {

// The text with every byte outside printable ASCII as \xNN.
inline std::string escaped(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out + "\"";
}

[[noreturn]] inline void fail(const char* property, std::string_view input,
                              const std::string& expected = {}, const std::string& got = {}) {
  std::fprintf(stderr, "property broken: %s\ninput: %s\n", property, escaped(input).c_str());
  if (!expected.empty() || !got.empty()) {
    std::fprintf(stderr, "expected: %s\ngot: %s\n", expected.c_str(), got.c_str());
  }
  __builtin_trap();
}

}  // namespace fuzz

// Checks a property of one input; the optional arguments are the expected and the got text.
#define FUZZ_CHECK(condition, input, ...)                                         \
  do {                                                                            \
    if (!(condition)) ::fuzz::fail(#condition, input __VA_OPT__(, ) __VA_ARGS__); \
  } while (0)
