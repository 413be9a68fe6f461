// The run time's timer control: its period rules.
#include <gtest/gtest.h>

#include <QTest>

#include "runtime/timer.h"

namespace {

TEST(TimerTest, PeriodRules) {
  rt::Timer timer;
  timer.setPeriod(-5);
  EXPECT_EQ(timer.period(), 0);
  EXPECT_FALSE(timer.running());
  timer.setPeriod(1000);
  EXPECT_TRUE(timer.running());
  QTest::qWait(30);
  const int left = timer.remaining();
  timer.setPeriod(1000);
  EXPECT_LE(timer.remaining(), left) << "the same period does not restart the timer";
  timer.setPeriod(10);
  EXPECT_LE(timer.remaining(), 10) << "another period restarts it";
  timer.setPeriod(0);
  EXPECT_FALSE(timer.running());
  int ticks = 0;
  QObject::connect(&timer, &rt::Timer::tick, [&] { ++ticks; });
  timer.fire();
  EXPECT_EQ(ticks, 1);
}

}  // namespace
