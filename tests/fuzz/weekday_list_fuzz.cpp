// Fuzzes the weekday list reader WeekdayCodesIn: bit 0 is never set, every set bit is a code
// that stands as an item of its own between the "|" marks, and every such item sets its bit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/weekdays.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view list(reinterpret_cast<const char*>(data), size);
  const std::bitset<8> got = WeekdayCodesIn(list);

  std::bitset<8> want;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = list.find('|', begin);
    const std::string_view item =
        list.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
    if (item.size() == 1 && item[0] >= '1' && item[0] <= '7') want.set(item[0] - '0');
    if (end == std::string_view::npos) break;
    begin = end + 1;
  }
  FUZZ_CHECK(!got.test(0), list, "bit 0 clear", got.to_string());
  FUZZ_CHECK(got == want, list, want.to_string(), got.to_string());
  return 0;
}
