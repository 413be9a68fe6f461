// The run time's timer control: its period rules and its grid, on a clock of the test's own;
// real wake-ups are waited for as events and judged by count and order, never by duration.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QSignalSpy>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

#include "runtime/timer.h"

namespace {

constexpr std::int64_t kMs = 1'000'000;
constexpr int kEventWaitMs = 5000;

// Starts at the real monotonic moment, so that the kernel's wake-ups stay near it, and moves
// only when the test moves it.
struct TestClock {
  std::int64_t now = rt::monotonicNow();
  rt::MonotonicClock clock() {
    return [this] { return now; };
  }
};

// Holds the thread as a busy machine would; what follows is judged by counts only.
void stall(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Waits for the first tick of a new timer: whatever tick the older ones could still raise
// comes before it.
void waitForALaterTimersTick() {
  rt::Timer later;
  QSignalSpy ticks(&later, &rt::Timer::tick);
  later.setPeriod(20);
  ASSERT_TRUE(ticks.wait(kEventWaitMs)) << "no tick of a new timer";
}

TEST(TimerTest, PeriodRules) {
  TestClock t;
  rt::Timer timer(nullptr, t.clock());
  timer.setPeriod(-5);
  EXPECT_EQ(timer.period(), 0);
  EXPECT_FALSE(timer.running());
  EXPECT_EQ(timer.remaining(), -1);

  timer.setPeriod(1000);
  EXPECT_TRUE(timer.running());
  EXPECT_EQ(timer.remaining(), 1000);
  t.now += 300 * kMs;
  timer.setPeriod(1000);
  EXPECT_EQ(timer.remaining(), 700) << "the same period does not restart the timer";
  timer.setPeriod(10);
  EXPECT_EQ(timer.remaining(), 10) << "another period restarts it";
  t.now += kMs / 2;
  EXPECT_EQ(timer.remaining(), 10) << "a part of a millisecond left counts as one";
  t.now += 20 * kMs;
  EXPECT_EQ(timer.remaining(), 0) << "overdue";

  timer.setPeriod(0);
  EXPECT_FALSE(timer.running());
  EXPECT_EQ(timer.remaining(), -1);
  int ticks = 0;
  QObject::connect(&timer, &rt::Timer::tick, [&] { ++ticks; });
  timer.fire();
  EXPECT_EQ(ticks, 1) << "fire raises the tick even while stopped";
}

TEST(TimerTest, LatestDueIsTheGridPointAtOrBeforeNow) {
  constexpr std::int64_t origin = 123'456'789'000'000;  // a realistic uptime
  struct Case {
    const char* what;
    std::int64_t now, expected;
  } const cases[] = {
      {"before the origin", origin - 5, origin},
      {"at the origin", origin, origin},
      {"within the first period", origin + 999 * kMs, origin},
      {"on the first end", origin + 1000 * kMs, origin + 1000 * kMs},
      {"just after it", origin + 1000 * kMs + 1, origin + 1000 * kMs},
      {"after a stall of many periods", origin + 7'654 * kMs, origin + 7'000 * kMs},
  };
  for (const Case& c : cases)
    EXPECT_EQ(rt::latestDue(origin, 1000 * kMs, c.now) - origin, c.expected - origin) << c.what;
  EXPECT_EQ(rt::latestDue(origin, 0, origin + 5), origin) << "no period, no grid";
}

// The countdown's shape: 10 ms, then 1000 set inside the first tick. Each tick is aimed at its
// place on the grid, however late the one before came.
TEST(TimerTest, TicksStayOnTheGridFromTheFirstTicksDueMoment) {
  TestClock t;
  const std::int64_t press = t.now;
  rt::Timer timer(nullptr, t.clock());
  QObject::connect(&timer, &rt::Timer::tick, [&] { timer.setPeriod(1000); });
  timer.setPeriod(10);

  t.now = press + 13 * kMs;  // the first tick comes 3 ms late
  timer.fire();
  EXPECT_EQ(timer.period(), 1000);
  EXPECT_EQ(timer.remaining(), 997) << "the next tick is due at press + 1010 ms";

  t.now = press + 1014 * kMs;  // 4 ms late
  timer.fire();
  EXPECT_EQ(timer.remaining(), 996) << "due at press + 2010 ms, not at this tick + 1000";

  t.now = press + 5500 * kMs;  // a stall over three ends
  timer.fire();
  EXPECT_EQ(timer.remaining(), 510) << "one tick for the missed ends, then press + 6010 ms";
  timer.fire();
  EXPECT_EQ(timer.remaining(), 510) << "a tick that is not due moves nothing";
}

// The same rule through the kernel's wake-up rather than fire().
TEST(TimerTest, ARealWakeUpCountsFromItsDueMoment) {
  TestClock t;
  rt::Timer timer(nullptr, t.clock());
  int left = -2;
  QObject::connect(&timer, &rt::Timer::tick, [&] {
    timer.setPeriod(1000);
    left = timer.remaining();
  });
  QSignalSpy spy(&timer, &rt::Timer::tick);
  const std::int64_t start = t.now;
  timer.setPeriod(10);
  t.now = start + 13 * kMs;  // where the test's clock stands when the wake-up is handled
  ASSERT_TRUE(spy.wait(kEventWaitMs)) << "no tick within " << kEventWaitMs << " ms";
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(left, 997) << "the 1000 ms count from start + 10 ms";
}

TEST(TimerTest, MissedPeriodsComeAsOneTickThenTheTimerGoesOn) {
  rt::Timer timer;
  QSignalSpy spy(&timer, &rt::Timer::tick);
  timer.setPeriod(5);
  stall(60);
  QCoreApplication::processEvents();
  EXPECT_EQ(spy.count(), 1) << "ticks in the first pass after a stall of about 12 periods";
  ASSERT_TRUE(spy.wait(kEventWaitMs)) << "no tick after the stall";
}

TEST(TimerTest, AStoppedOrRestartedTimerRaisesNoTickOfItsOldPeriod) {
  // Both due in the same pass; whichever goes first stops the other, as a window's destroy
  // stops its timers.
  rt::Timer a, b;
  int ticks = 0;
  QObject::connect(&a, &rt::Timer::tick, [&] {
    ++ticks;
    b.setPeriod(0);
  });
  QObject::connect(&b, &rt::Timer::tick, [&] {
    ++ticks;
    a.setPeriod(0);
  });
  a.setPeriod(1);
  b.setPeriod(1);
  stall(20);
  QCoreApplication::processEvents();
  EXPECT_EQ(ticks, 1) << "ticks in a pass where each one's handler stops the other";

  // Expirations of 1 ms left unread, then a long period: none of them may come as its tick.
  rt::Timer restarted;
  QSignalSpy stale(&restarted, &rt::Timer::tick);
  restarted.setPeriod(1);
  stall(20);
  restarted.setPeriod(0);
  restarted.setPeriod(100'000);

  a.setPeriod(0);
  b.setPeriod(0);
  const int before = ticks;
  waitForALaterTimersTick();
  EXPECT_EQ(ticks, before) << "ticks of the stopped timers";
  EXPECT_EQ(stale.count(), 0) << "ticks of the restarted timer";
}

TEST(TimerTest, NoTickRunsInsideItsOwnHandler) {
  rt::Timer timer, other;
  int depth = 0, deepest = 0, ticks = 0;
  QEventLoop nested;
  QObject::connect(&other, &rt::Timer::tick, &nested, &QEventLoop::quit);
  QObject::connect(&timer, &rt::Timer::tick, [&] {
    deepest = std::max(deepest, ++depth);
    if (++ticks == 1) {  // a box opened by the handler: events run meanwhile
      other.setPeriod(30);
      nested.exec();
      other.setPeriod(0);
    }
    --depth;
  });
  QSignalSpy spy(&timer, &rt::Timer::tick);
  timer.setPeriod(1);
  ASSERT_TRUE(spy.wait(kEventWaitMs)) << "no first tick";
  ASSERT_TRUE(spy.wait(kEventWaitMs)) << "no tick after the handler returned";
  EXPECT_EQ(deepest, 1) << "handlers of the timer running at once";
}

// Without a descriptor to spare the timer falls back on the event loop's own timer.
TEST(TimerTest, TicksWithoutAFreeDescriptor) {
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rt::Timer timer;
  QSignalSpy spy(&timer, &rt::Timer::tick);
  rlimit none = saved;
  none.rlim_cur = 0;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
  timer.setPeriod(5);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  ASSERT_TRUE(spy.wait(kEventWaitMs)) << "no tick";
  ASSERT_TRUE(spy.wait(kEventWaitMs)) << "no second tick";

  timer.setPeriod(0);
  const int before = spy.count();
  waitForALaterTimersTick();
  EXPECT_EQ(spy.count(), before) << "ticks after the stop";
}

}  // namespace
