// From the click on "T" to the reminder window shown, its music file written and its play
// started; the window is closed again between runs. SDL plays to its dummy driver.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <string>

#include "app/program.h"
#include "app/ui/main_window_ids.h"
#include "app/ui/other_window_ids.h"
#include "audio/player.h"
#include "gui_steps.h"
#include "recording_shell.h"
#include "runtime/runtime.h"
#include "runtime/window.h"
#include "shown_moment.h"

using reminder_window::ReminderWindow;
using Clock = std::chrono::steady_clock;

namespace {

// Times the click on 按钮EX1 until the reminder window's first frame has been handled; the window is
// destroyed after each run, so each click opens it anew.
void BM_ReminderOpen(benchmark::State& state) {
  QEventLoop loop;
  // Only the done callback sets shownAt, so before the first click, or from an earlier run, it
  // holds a moment before the new click.
  Clock::time_point shownAt;
  bench::FirstShown shown(
      [] { return rt::isLoaded(ReminderWindow) ? &rt::window(ReminderWindow) : nullptr; },
      [&] {
        shownAt = Clock::now();
        loop.quit();
      });
  for (auto _ : state) {
    // Armed before the click, so that an expose during the click is not missed.
    shown.arm();
    const Clock::time_point clicked = Clock::now();
    Click(*main_window::按钮EX1);
    // Destroyed at the end of each run, so its timeout cannot quit a later wait.
    QTimer guard;  // a window that never shows ends the wait
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(5000);
    // The wait is skipped when done has already run during the click.
    if (shownAt < clicked) loop.exec();
    state.SetIterationTime(std::chrono::duration<double>(shownAt - clicked).count());
    state.counters["music_bytes"] =
        static_cast<double>(QFileInfo(QStringLiteral("waw.mp3")).size());
    // The counter is 1 if the player reports Playing, otherwise 0.
    state.counters["playing"] = audio::player().state() == audio::Player::State::Playing;
    rt::destroyWindow(ReminderWindow);
    Settle(150);
  }
}
// One timed click per repetition, 20 of them; only their aggregates are reported.
BENCHMARK(BM_ReminderOpen)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(20)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The offscreen platform is chosen only when neither a platform nor a display is set.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
  bench::RecordingShell shell;
  QTemporaryDir dir;
  if (!MakeTaskDatabase(dir)) return 1;
  StartProgram(dir.path().toStdString());
  Settle(300);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The program ends while its temporary directory and the shell still exist; both are destroyed
  // after the return.
  rt::endProgram();
  return 0;
}
