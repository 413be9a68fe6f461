// When a window is first shown, taken the same way for every program measured: the first
// expose of its native window, then a zero-timer, which runs once that expose has been handled,
// that is once the first frame has been painted and handed to the display.
#pragma once

#include <sys/resource.h>
#include <unistd.h>
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>

namespace bench {

// Calls `done` after the first expose of the window that `window` names (null while there is
// none). Arm it before the window can be exposed; it fires once per arm.
class FirstShown : public QObject {
 public:
  FirstShown(std::function<QWidget*()> window, std::function<void()> done)
      : window_(std::move(window)), done_(std::move(done)) {}

  void arm() {
    fired_ = false;
    qApp->installEventFilter(this);
    // Some platforms expose the window while it is shown, before any event is processed.
    if (QWidget* w = window_(); w && w->windowHandle() && w->windowHandle()->isExposed()) fire();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!fired_ && event->type() == QEvent::Expose) {
      QWidget* w = window_();
      if (w && watched == w->windowHandle() && w->windowHandle()->isExposed()) fire();
    }
    return false;
  }

 private:
  void fire() {
    fired_ = true;
    qApp->removeEventFilter(this);
    QTimer::singleShot(0, this, done_);
  }

  std::function<QWidget*()> window_;
  std::function<void()> done_;
  bool fired_ = false;
};

inline double seconds(const timespec& t) {
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

// Milliseconds since this process was started. bench/run.sh reads bash's $EPOCHREALTIME (no
// fork) right before it execs the program and passes it in XH_BENCH_T0, so the loading of the
// shared libraries counts and the clock resolution is a microsecond; the exec of /usr/bin/time
// in between costs both programs alike. Run by hand, the kernel's start time of the process
// (field 22 of /proc/self/stat, in clock ticks since boot) serves, to a tick of 10 ms.
inline double msSinceProcessStart() {
  timespec now{};
  if (const char* t0 = std::getenv("XH_BENCH_T0")) {
    double start = 0;
    std::from_chars(t0, t0 + std::strlen(t0), start);
    clock_gettime(CLOCK_REALTIME, &now);
    return (seconds(now) - start) * 1000;
  }
  std::FILE* stat = std::fopen("/proc/self/stat", "r");
  char line[1024] = {};
  if (stat) {
    if (!std::fgets(line, sizeof line, stat)) line[0] = 0;
    std::fclose(stat);
  }
  const char* field = std::strrchr(line, ')');  // the name may hold blanks; field 3 follows
  unsigned long long ticks = 0;
  for (int i = 3; field && i <= 22; ++i) {
    field = std::strchr(field + 1, ' ');
    if (field && i == 22) ticks = std::strtoull(field + 1, nullptr, 10);
  }
  clock_gettime(CLOCK_BOOTTIME, &now);
  return (seconds(now) - static_cast<double>(ticks) / sysconf(_SC_CLK_TCK)) * 1000;
}

// The line bench/run.sh reads: the moment shown and the peak resident memory so far.
inline void reportShown() {
  const double ms = msSinceProcessStart();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("shown_ms=%.3f maxrss_kib=%ld\n", ms, usage.ru_maxrss);
  std::fflush(stdout);
  // A copy of the memory map at this moment, for a breakdown by mapping.
  if (const char* file = std::getenv("XH_BENCH_SMAPS")) {
    std::FILE* in = std::fopen("/proc/self/smaps", "r");
    std::FILE* out = std::fopen(file, "w");
    char buffer[4096];
    for (std::size_t n; in && out && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
      std::fwrite(buffer, 1, n, out);
    if (in) std::fclose(in);
    if (out) std::fclose(out);
  }
}

}  // namespace bench
