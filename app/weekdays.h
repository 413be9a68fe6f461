// Weekday lists: WeekdayCode texts "1" (Sunday) to "7" (Saturday) joined by "|".
#pragma once

#include <bitset>
#include <string_view>

// The codes that a list names, bit 1 for Sunday to bit 7 for Saturday; empty items and items
// that are no code are skipped.
std::bitset<8> WeekdayCodesIn(std::string_view list);
