// The run time's timer control: a period in milliseconds with the rules the program relies
// on (negative is 0, the same value changes nothing, another restarts it, 0 stops).
#pragma once

#include <QObject>
#include <QTimer>

namespace rt {

class Timer : public QObject {
  Q_OBJECT
 public:
  explicit Timer(QObject* parent = nullptr);
  int period() const { return period_; }
  bool running() const { return timer_.isActive(); }
  // Milliseconds to the next tick, -1 when stopped.
  int remaining() const { return timer_.remainingTime(); }
  void setPeriod(int milliseconds);
  // Raises the tick as the period's end would; for tests, which never wait on the clock.
  void fire() { emit tick(); }

 signals:
  void tick();

 private:
  QTimer timer_;
  int period_ = 0;
};

}  // namespace rt
