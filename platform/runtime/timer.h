// The run time's timer control: a period in milliseconds with the rules the program relies
// on (negative is 0, the same value changes nothing, another restarts it, 0 stops). Ticks aim
// at a grid on the monotonic clock that starts where the period was set, so that no tick's
// lateness carries into the next.
#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>

class QSocketNotifier;

namespace rt {

// Nanoseconds on CLOCK_MONOTONIC.
using MonotonicClock = std::function<std::int64_t()>;
std::int64_t monotonicNow();

// The latest origin + k × period (k >= 0) at or before `now`.
std::int64_t latestDue(std::int64_t origin, std::int64_t period, std::int64_t now);

class Timer : public QObject {
  Q_OBJECT
 public:
  // A clock of the caller's own decides which tick is due and what remains; the kernel still
  // wakes the timer on the monotonic clock, so such a clock should start from monotonicNow().
  explicit Timer(QObject* parent = nullptr, MonotonicClock clock = monotonicNow);
  ~Timer() override;

  int period() const { return period_; }
  bool running() const { return period_ > 0; }
  // Milliseconds to the next tick (rounded up; 0 when it is overdue), -1 when stopped.
  int remaining() const;
  // A period set inside a tick's handler counts from that tick's due moment.
  void setPeriod(int milliseconds);
  // Raises the tick as the period's end would; for tests, which never wait on the clock. An
  // overdue period's tick is this one: the wake-up that follows raises none for it.
  void fire();

 signals:
  void tick();

 private:
  std::int64_t periodNs() const { return std::int64_t{period_} * 1'000'000; }
  void arm();
  void disarm();
  void armFallback();
  void onWake();
  void raise(std::int64_t due);

  MonotonicClock clock_;
  int period_ = 0;
  std::int64_t origin_ = 0;   // where the grid starts
  std::int64_t lastDue_ = 0;  // the grid point of the last tick raised, else origin_
  std::int64_t handlerDue_;   // the due moment of the tick whose handler runs, if any
  bool wakeHeld_ = false;     // a wake-up came while a handler ran: it waits for its end
  int fd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  QTimer fallback_;  // only where no timerfd can be had
};

}  // namespace rt
