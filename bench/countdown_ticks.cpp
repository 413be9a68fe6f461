// A real hourly countdown of N seconds (120 unless given), set up in the editor and started
// with "执行" as a user does: how late each tick comes against the ideal grid, whether that
// grows, when the power action runs, and the CPU time the ticks cost. The action goes to a
// recording shell, installed before the program starts: nothing reaches the system.
//   bench_countdown_ticks [N] [busy]   busy: one spinning process per core meanwhile.
// XH_BENCH_TICKS=1 also lists each tick's lateness.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/ui/main_window_ids.h"
#include "gui_steps.h"
#include "recording_shell.h"
#include "runtime/runtime.h"
#include "runtime/timer.h"

using namespace main_window;
using Clock = std::chrono::steady_clock;

namespace {

// Typed into the chooser's field, as hourly mode lets the user do.
void Type(const rt::Control<kit::ComboboxEx>& chooser, int value) {
  QLineEdit* field = chooser->lineEdit();
  if (!field) return chooser->setShownText(std::to_string(value));
  field->selectAll();
  QTest::keyClicks(field, QString::number(value));
}

// Sees every event before its receiver: the release on "执行" is the moment of the start, and
// the last timer event before a tick is the one that raised it, so a tick's moment is taken
// before the program's handler runs. A timer may be woken by a Qt timer or by a descriptor
// of its own that the event loop watches.
class Moments : public QObject {
 public:
  QObject* executeButton = nullptr;
  QObject* timer = nullptr;
  Clock::time_point pressed, lastTimerEvent;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Timer ||
        (event->type() == QEvent::SockAct && watched->parent() == timer))
      lastTimerEvent = Clock::now();
    if (event->type() == QEvent::MouseButtonRelease && watched == executeButton)
      pressed = Clock::now();
    return false;
  }
};

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double CpuSeconds(const rusage& u) {
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// One process per core that spins until it is killed, for `bound` seconds at most, and that
// also ends when this process does.
std::vector<pid_t> StartLoad(int bound) {
  std::vector<pid_t> spinners;
  const pid_t parent = getpid();
  for (long i = 0, cores = sysconf(_SC_NPROCESSORS_ONLN); i < cores; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(0);
      const Clock::time_point end = Clock::now() + std::chrono::seconds(bound);
      volatile unsigned long spin = 0;
      while (Clock::now() < end)
        for (int j = 0; j < 100000; ++j)
          spin = spin + 1;
      _exit(0);
    }
    if (pid > 0) spinners.push_back(pid);
  }
  return spinners;
}

void StopLoad(const std::vector<pid_t>& spinners) {
  for (pid_t pid : spinners)
    kill(pid, SIGKILL);
  for (pid_t pid : spinners)
    waitpid(pid, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 120;
  const bool busy = argc > 2 && std::string(argv[2]) == "busy";
  // Started before the program's threads, so that each child forks a single-threaded process.
  const std::vector<pid_t> spinners = busy ? StartLoad(seconds + 60) : std::vector<pid_t>{};
  bench::RecordingShell shell;
  QTemporaryDir dir;
  if (!MakeTaskDatabase(dir)) return 1;
  StartProgram(dir.path().toStdString());
  if (&shell::current() != &shell) {
    std::fprintf(stderr, "countdown_ticks: the recording shell is not in place; not started\n");
    return 1;
  }
  Settle(300);

  Click(*单选框_小时任务);
  Type(组合框_点, seconds / 3600);
  Type(组合框_分, seconds % 3600 / 60);
  Type(组合框_秒, seconds % 60);
  std::printf("setup=%s/%s/%s,%s\n", 组合框_点->shownText().c_str(), 组合框_分->shownText().c_str(),
              组合框_秒->shownText().c_str(), 组合框_任务列表->shownText().c_str());

  Moments moments;
  moments.executeButton = &*按钮_执行;
  moments.timer = &*时钟1;
  qApp->installEventFilter(&moments);
  QEventLoop loop;
  std::vector<Clock::time_point> ticks;
  rusage firstUsage{}, lastUsage{};
  QObject::connect(&*时钟1, &rt::Timer::tick, &loop, [&] {
    ticks.push_back(moments.lastTimerEvent);
    if (ticks.size() == 1) getrusage(RUSAGE_SELF, &firstUsage);
    if (按钮_执行->caption() == "执行") {  // the tick that ended the countdown
      getrusage(RUSAGE_SELF, &lastUsage);
      loop.quit();
    }
  });
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
  guard.start((seconds + 30) * 1000);

  Click(*按钮_执行);
  loop.exec();
  qApp->removeEventFilter(&moments);
  StopLoad(spinners);

  // The grid: the first tick 10 ms after the press, then one a second.
  const auto ideal = [&](std::size_t k) {
    return moments.pressed + std::chrono::milliseconds(10) + std::chrono::seconds(k);
  };
  std::vector<double> late;
  for (std::size_t k = 0; k < ticks.size(); ++k)
    late.push_back(Ms(ticks[k] - ideal(k)));
  const double n = static_cast<double>(late.size());
  // The trend is the median of the slopes between every two ticks, so that a lone stall of a
  // loaded machine does not read as lateness that carries on.
  std::vector<double> slopes;  // ms per tick
  for (std::size_t i = 0; i < late.size(); ++i)
    for (std::size_t j = i + 1; j < late.size(); ++j)
      slopes.push_back((late[j] - late[i]) / static_cast<double>(j - i));
  std::nth_element(slopes.begin(), slopes.begin() + slopes.size() / 2, slopes.end());
  const double slope = slopes.empty() ? 0 : slopes[slopes.size() / 2];
  std::vector<double> sorted = late;
  std::sort(sorted.begin(), sorted.end());
  auto rank = [&](double p) {  // nearest rank
    return sorted.empty() ? 0.0 : sorted[static_cast<std::size_t>(std::ceil(p * n)) - 1];
  };
  std::printf("load_processes=%zu\nticks=%zu\n", spinners.size(), ticks.size());
  if (std::getenv("XH_BENCH_TICKS"))
    for (std::size_t k = 0; k < late.size(); ++k)
      std::printf("tick %zu late_ms=%.3f\n", k + 1, late[k]);
  std::printf("first_tick_late_ms=%.3f\n", late.empty() ? 0.0 : late.front());
  std::printf("late_median_ms=%.3f\nlate_p99_ms=%.3f\nlate_max_ms=%.3f\n", rank(0.5), rank(0.99),
              rank(1.0));
  std::printf("drift_ms_per_min=%.4f\n", slope * 60);

  // The action runs on the tick that leaves the count at 1: with a count of N taken at the
  // press, that is tick N - 1, at press + 10 ms + (N - 2) s.
  if (!shell.powerCalls.empty()) {
    const auto& call = shell.powerCalls.front();
    std::printf("action_mode=%d\naction_offset_ms=%.3f\n", call.mode,
                Ms(call.when - ideal(static_cast<std::size_t>(seconds - 2))));
  }
  std::printf("power_calls=%zu\n", shell.powerCalls.size());
  // From the first tick to the last: the countdown's own cost, without the start's click.
  if (ticks.size() > 1) {
    const double wall = Ms(ticks.back() - ticks.front()) / 1000;
    std::printf("cpu_percent=%.4f\n",
                100 * (CpuSeconds(lastUsage) - CpuSeconds(firstUsage)) / wall);
  }
  std::fflush(stdout);
  rt::endProgram();
  return 0;
}
