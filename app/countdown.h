// The countdown state: the six program-wide values that the start of a countdown sets and the
// tick reads and changes. Whether a countdown runs is the execute button's caption.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/datetime.h"

struct CountdownState {
  rt::DateTime TargetTime;
  std::int32_t RemainingSeconds = 0;
  std::string WeekdayList;
  rt::DateTime TaskTimeToday;
  rt::DateTime SearchDay;
  // One of the seven constant weekday names; owns nothing.
  const char* RunningWeekdayName = "";
};

inline CountdownState Countdown;
