/*
 * Turns a weekday list into bits: "2|4|x|" sets bits 2 and 4, and bit 0 always stays clear.
 */
#include "app/weekdays.h"

#include "runtime/texts.h"

std::bitset<8> WeekdayCodesIn(std::string_view list) {
  std::bitset<8> codes;
  for (const std::string& item : rt::split(list, "|"))
    if (item.size() == 1 && item[0] >= '1' && item[0] <= '7') codes.set(item[0] - '0');
  return codes;
}
