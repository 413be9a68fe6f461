// The floor any Qt Widgets program pays: one window of the main window's size with one label,
// ended as soon as it is shown. It reports the moment shown as bench/startup.cpp does.
//   bench_bare_window           start-up to the first frame
//   bench_bare_window tick N    the label, at the countdown hint's place, rewritten once a second
//                               for N seconds; reports the CPU time that costs, as
//                               bench_countdown_ticks does for the program's countdown
#include <sys/resource.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shown_moment.h"

namespace {

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(320, 465);
  // CJK text, so that the font lookup the program needs is in the floor too.
  QLabel label(QStringLiteral("你好"), &window);
  const bool ticking = argc > 2 && std::strcmp(argv[1], "tick") == 0;
  QTimer timer;
  int ticks = 0;
  double firstCpu = 0;
  if (ticking) {
    const int seconds = std::max(3, std::atoi(argv[2]));
    label.setGeometry(10, 331, 299, 56);
    label.setWordWrap(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      ++ticks;
      label.setText(QStringLiteral("距离执行还有 %1 秒").arg(seconds - ticks));
      if (ticks == 1) firstCpu = cpuSeconds();
      if (ticks == seconds) {
        std::printf("cpu_percent=%.4f\n", 100 * (cpuSeconds() - firstCpu) / (seconds - 1));
        QCoreApplication::quit();
      }
    });
  }
  window.show();
  bench::FirstShown shown([&window] { return &window; },
                          [&] {
                            if (ticking) return timer.start(1000);
                            bench::reportShown();
                            QCoreApplication::quit();
                          });
  shown.arm();
  return app.exec();
}
