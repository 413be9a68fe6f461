// The timer wakes through a timerfd with absolute deadlines, watched by the event loop: the
// loop's own timers round their wait up to whole milliseconds and let each one's lateness
// move the next. The kernel keeps the grid; expirations missed in a stall come as one tick.
#include "runtime/timer.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <QPointer>
#include <QSocketNotifier>
#include <ctime>
#include <limits>

namespace rt {
namespace {

constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kNsPerSecond = 1'000'000'000;

// Whole milliseconds, rounded up, so that a tick not yet due never reads as due.
int roundUpMs(std::int64_t ns) {
  return ns <= 0 ? 0 : static_cast<int>((ns + 999'999) / 1'000'000);
}

timespec toTimespec(std::int64_t ns) {
  return {static_cast<time_t>(ns / kNsPerSecond), static_cast<long>(ns % kNsPerSecond)};
}

}  // namespace

std::int64_t monotonicNow() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return std::int64_t{t.tv_sec} * kNsPerSecond + t.tv_nsec;
}

std::int64_t latestDue(std::int64_t origin, std::int64_t period, std::int64_t now) {
  if (now <= origin || period <= 0) return origin;
  return origin + (now - origin) / period * period;
}

Timer::Timer(QObject* parent, MonotonicClock clock)
    : QObject(parent), clock_(std::move(clock)), handlerDue_(kNone) {
  fallback_.setTimerType(Qt::PreciseTimer);
  fallback_.setSingleShot(true);
  connect(&fallback_, &QTimer::timeout, this, [this] {
    onWake();
    if (running() && !wakeHeld_ && !fallback_.isActive()) armFallback();
  });
}

Timer::~Timer() {
  delete notifier_;
  if (fd_ >= 0) close(fd_);
}

int Timer::remaining() const {
  if (!running()) return -1;
  return roundUpMs(lastDue_ + periodNs() - clock_());
}

void Timer::setPeriod(int milliseconds) {
  if (milliseconds < 0) milliseconds = 0;
  if (milliseconds == period_) return;
  period_ = milliseconds;
  if (period_ == 0) return disarm();
  origin_ = lastDue_ = handlerDue_ != kNone ? handlerDue_ : clock_();
  arm();
}

void Timer::fire() {
  const std::int64_t now = clock_();
  std::int64_t due = now;
  if (running()) {
    const std::int64_t ended = latestDue(origin_, periodNs(), now);
    if (ended > lastDue_) due = lastDue_ = ended;
  }
  raise(due);
}

void Timer::arm() {
  if (fd_ < 0) {
    fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ >= 0) {
      notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
      connect(notifier_, &QSocketNotifier::activated, this, &Timer::onWake);
    }
  }
  if (fd_ < 0) return armFallback();
  fallback_.stop();  // a descriptor found after the fallback had to stand in
  const itimerspec spec{toTimespec(periodNs()), toTimespec(origin_ + periodNs())};
  // Setting the timer also drops expirations not yet read: none of them outlives the period.
  timerfd_settime(fd_, TFD_TIMER_ABSTIME, &spec, nullptr);
  notifier_->setEnabled(true);
}

void Timer::disarm() {
  fallback_.stop();
  if (fd_ < 0) return;
  const itimerspec off{};
  timerfd_settime(fd_, 0, &off, nullptr);
  notifier_->setEnabled(false);
}

void Timer::armFallback() {
  fallback_.start(roundUpMs(lastDue_ + periodNs() - clock_()));
}

void Timer::onWake() {
  if (handlerDue_ != kNone) {
    // As with the event loop's timers, a tick never runs inside its own handler: the
    // expiration stays unread and the watch resumes when the handler returns.
    if (notifier_) notifier_->setEnabled(false);
    wakeHeld_ = true;
    return;
  }
  if (fd_ >= 0) {
    std::uint64_t expirations = 0;
    if (read(fd_, &expirations, sizeof expirations) != sizeof expirations) return;
  }
  if (!running()) return;
  const std::int64_t due = latestDue(origin_, periodNs(), clock_());
  if (due <= lastDue_) return;  // raised already by fire(), or not yet due on this clock
  lastDue_ = due;
  raise(due);
}

void Timer::raise(std::int64_t due) {
  const std::int64_t outer = handlerDue_;
  handlerDue_ = due;
  const QPointer<Timer> alive(this);
  emit tick();
  if (!alive) return;
  handlerDue_ = outer;
  if (outer != kNone || !wakeHeld_) return;
  wakeHeld_ = false;
  if (!running()) return;
  if (notifier_)
    notifier_->setEnabled(true);
  else if (!fallback_.isActive())
    armFallback();
}

}  // namespace rt
