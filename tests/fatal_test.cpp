// The fatal path under real trouble: it is entered once (a refusal, a thrown bad_alloc, a crash
// or a stall while the box is built ends the process with 255, its text on standard error), the
// run time's start installs the terminate handler and takes Qt's fatal messages, and the
// program's own start ends through it without an X server and just below the address space it
// needs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <future>
#include <map>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/program.h"
#include "app/ui/main_window_ids.h"
#include "runtime/fatal.h"
#include "runtime/runtime.h"
#include "runtime/window.h"
#include "support/child_run.h"
#include "support/fake_shell.h"
#include "support/program_fixture.h"

namespace {

using testing_support::kSanitizer;

constexpr const char* kRunTimesText = "运行时出错!";

// A child started with this variable (its program directory) starts the program as its
// executable does and ends itself with 0 once the main window is shown (2 if it is not); it
// never comes back to the test runner. A fatal box it shows is answered at once, as a person
// would answer it, so that the child ends.
constexpr const char* kStartChildVariable = "XH_FATAL_START_DIR";

class BoxAnswer : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show)
      if (auto* box = qobject_cast<QMessageBox*>(watched)) {
        static constexpr char shown[] = "start child: the fatal box is shown\n";
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, shown, sizeof shown - 1);
        QMetaObject::invokeMethod(box, &QDialog::accept, Qt::QueuedConnection);
      }
    return false;
  }
};

[[noreturn]] void runStartChild(const std::string& dir) {
  static shell::FakeShell fake;
  fake.desktop = dir + "/Desktop/";
  fake.writeShortcuts = true;
  shell::setShell(&fake);
  // Called by the QApplication that the run time makes.
  qAddPreRoutine([] { qApp->installEventFilter(new BoxAnswer(qApp)); });
  StartProgram(dir);
  const bool shown =
      rt::isLoaded(main_window::MainWindow) && rt::window(main_window::MainWindow).isVisible();
  std::_Exit(shown ? 0 : 2);
}

// Before main() makes the test runner's QApplication: the run time makes its own, as for a user.
[[maybe_unused]] const bool startChildRan = [] {
  if (const char* dir = std::getenv(kStartChildVariable)) runStartChild(dir);
  return false;
}();

// A program directory with an empty task database and a desktop folder.
struct ProgramDirectory {
  QTemporaryDir dir;
  std::string path;
  ProgramDirectory() {
    testing_support::makeTaskDatabase(dir.path());
    QDir(dir.path()).mkpath(QStringLiteral("Desktop"));
    path = dir.path().toStdString();
  }
};

// Does `fault` in every QMessageBox that is being built, once its first child is added to it.
void whileTheBoxIsBuilt(void (*fault)()) {
  struct Fault : QObject {
    void (*fault)();
    explicit Fault(void (*f)()) : fault(f) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::ChildAdded && qobject_cast<QMessageBox*>(watched)) fault();
      return false;
    }
  };
  qApp->installEventFilter(new Fault(fault));
}

void* volatile sink = nullptr;
// More than any address space holds: refused on every machine, whatever its overcommit.
constexpr std::size_t kNever = std::size_t{1} << 62;

void throwBadAlloc() {
  throw std::bad_alloc();
}
void throwRuntimeError() {
  throw std::runtime_error("not about memory");
}
// Uncaught, as Qt's containers throw inside a slot or a handler: std::terminate.
void uncaught(void (*thrower)()) {
  [thrower]() noexcept { thrower(); }();
}

TEST(FatalDeathTest, ARefusalWhileTheBoxIsBuiltEndsAtOnceWithItsText) {
  if (kSanitizer) GTEST_SKIP() << "the sanitizer's allocator reports a refusal itself";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto run = [] {
    rt::setFatalBoxShown(true);
    whileTheBoxIsBuilt([] { sink = ::operator new(kNever); });
    rt::fatalError("第一个错误");
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(255),
              "错误信息：第一个错误.*错误信息：分配 4611686018427387904 字节内存失败!");
}

// What Qt's containers throw when malloc refuses: it leaves no box's code.
TEST(FatalDeathTest, ABadAllocThrownWhileTheBoxIsBuiltEndsWith255) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto run = [] {
    rt::setFatalBoxShown(true);
    whileTheBoxIsBuilt(throwBadAlloc);
    rt::fatalError("第一个错误");
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(255),
              "错误信息：第一个错误.*错误信息：分配 0 字节内存失败!");
}

// An uncaught bad_alloc enters the fatal path through the terminate handler; another one thrown
// while its box is built ends there too, not in abort.
TEST(FatalDeathTest, ABadAllocThrownWhileTheTerminateHandlerRunsEndsWith255) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto run = [] {
    rt::initialise({});
    rt::setFatalBoxShown(true);
    whileTheBoxIsBuilt(throwBadAlloc);
    uncaught(throwBadAlloc);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(255),
              "错误信息：分配 0 字节内存失败!.*错误信息：分配 0 字节内存失败!");
}

// A library that cannot have its memory may abort or crash in the box: once the fatal path is
// entered, the process ends with its status all the same.
TEST(FatalDeathTest, ASignalWhileTheBoxIsBuiltEndsWith255) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto run = [](void (*fault)()) {
    rt::setFatalBoxShown(true);
    whileTheBoxIsBuilt(fault);
    rt::fatalError("第一个错误");
  };
  EXPECT_EXIT(run([] { std::abort(); }), testing::ExitedWithCode(255),
              "错误信息：第一个错误.*错误信息：收到信号 6");
  EXPECT_EXIT(run([] { std::raise(SIGSEGV); }), testing::ExitedWithCode(255),
              "错误信息：第一个错误.*错误信息：收到信号 11");
}

// As when the code that was refused still holds a lock that the box needs: the box never comes
// up, and after a few seconds the process ends all the same.
TEST(FatalDeathTest, AStallWhileTheBoxIsBuiltEndsWith255) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto run = [] {
    rt::setFatalBoxShown(true);
    whileTheBoxIsBuilt([] {
      for (;;)
        ::pause();
    });
    rt::fatalError("第一个错误");
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(255), "错误信息：第一个错误.*错误信息：错误框无响应");
}

// In every build, sanitizer builds too: the handler comes with the run time's start, and what
// is not a bad_alloc goes on to the handler that was there before.
TEST(FatalDeathTest, TheRunTimesStartInstallsTheTerminateHandler) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  rt::setFatalBoxShown(false);
  auto run = [](void (*thrower)()) {
    std::set_terminate([] {
      std::fputs("the earlier terminate handler\n", stderr);
      std::_Exit(3);
    });
    rt::initialise({});
    uncaught(thrower);
  };
  EXPECT_EXIT(run(throwBadAlloc), testing::ExitedWithCode(255),
              "运行时出错!.*错误信息：分配 0 字节内存失败!");
  EXPECT_EXIT(run(throwRuntimeError), testing::ExitedWithCode(3), "the earlier terminate handler");
}

TEST(FatalDeathTest, QtsFatalMessageEndsThroughTheFatalPath) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  rt::setFatalBoxShown(false);
  auto run = [] {
    rt::initialise({});
    qFatal("Qt 的致命消息 %d", 42);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(255), "运行时出错!.*错误信息：Qt 的致命消息 42");
}

struct Message {
  QtMsgType type;
  QString text;
  bool operator==(const Message&) const = default;
};
std::vector<Message> messages;
QtMessageHandler earlierHandler = nullptr;

// Every other message goes on, unchanged, to the handler that was there before; a second start
// installs nothing twice.
TEST(FatalTest, QtsOtherMessagesGoOnToTheEarlierHandler) {
  earlierHandler = qInstallMessageHandler(
      [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        messages.push_back({type, text});
        earlierHandler(type, context, text);
      });
  rt::initialise({});
  rt::initialise({});
  messages.clear();
  qDebug("一条 %s", "debug");
  qInfo("一条 info");
  qWarning("一条 warning");
  qCritical("一条 critical");
  const std::vector<Message> expected = {{QtDebugMsg, QStringLiteral("一条 debug")},
                                         {QtInfoMsg, QStringLiteral("一条 info")},
                                         {QtWarningMsg, QStringLiteral("一条 warning")},
                                         {QtCriticalMsg, QStringLiteral("一条 critical")}};
  EXPECT_EQ(messages, expected);
}

// Qt's "could not connect to display", then its fatal message, through the fatal path: status
// 255 and no core, the run time's text with Qt's on standard error.
TEST(FatalTest, WithoutAnXServerTheStartEndsThroughTheFatalPath) {
  int display = 999;
  struct stat socket {};
  while (::stat(("/tmp/.X11-unix/X" + std::to_string(display)).c_str(), &socket) == 0)
    ++display;
  const ProgramDirectory program;
  const testing_support::LimitedRun run = testing_support::runSelfLimited(
      {},
      {std::string(kStartChildVariable) + "=" + program.path, "QT_QPA_PLATFORM=xcb",
       "DISPLAY=:" + std::to_string(display), "WAYLAND_DISPLAY="},
      0, std::chrono::seconds(30), program.path);
  EXPECT_EQ(run.status, "exit 255") << run.standardError;
  const std::string& err = run.standardError;
  EXPECT_NE(err.find("could not connect to display"), std::string::npos) << err;
  const std::size_t text = err.find(std::string(kRunTimesText) + "\r\n\r\n错误信息：");
  ASSERT_NE(text, std::string::npos) << err;
  EXPECT_NE(err.find("no Qt platform plugin could be initialized", text), std::string::npos) << err;
}

// The program's real start (on the offscreen platform) under an address-space limit from its
// first instruction, as `prlimit --as` sets it: the smallest limit that starts is found by
// bisection, then a band below it is swept. Every run that writes the run time's text ends with
// 255; the runs that end otherwise inside the libraries, or hang there, are reported.
TEST(FatalTest, JustBelowTheStartUpSizeEveryFatalTextEndsWith255) {
  if (kSanitizer)
    GTEST_SKIP() << "the sanitizer's shadow memory takes more address space than any limit here";
  const ProgramDirectory program;
  auto start = [&](std::size_t limit) {
    return testing_support::runSelfLimited({},
                                           {std::string(kStartChildVariable) + "=" + program.path},
                                           limit, std::chrono::seconds(15), program.path);
  };
  constexpr std::size_t MiB = std::size_t{1} << 20;
  std::size_t refused = 16 * MiB;
  std::size_t started = 1024 * MiB;
  ASSERT_EQ(start(started).status, "exit 0") << start(started).standardError;
  while (started - refused > MiB / 4) {
    const std::size_t middle = (refused + started) / 2 / 4096 * 4096;
    (start(middle).status == "exit 0" ? started : refused) = middle;
  }

  constexpr int kRuns = 48;
  constexpr std::size_t kBand = 2 * MiB;
  std::vector<std::size_t> limits;
  for (int i = 0; i < kRuns; ++i)
    limits.push_back((started - kBand + kBand * static_cast<std::size_t>(i) / kRuns) / 4096 * 4096);
  std::vector<testing_support::LimitedRun> runs(limits.size());
  const std::size_t parallel = std::max(2u, std::thread::hardware_concurrency());
  for (std::size_t first = 0; first < limits.size(); first += parallel) {
    std::vector<std::future<testing_support::LimitedRun>> batch;
    for (std::size_t i = first; i < std::min(first + parallel, limits.size()); ++i)
      batch.push_back(std::async(std::launch::async, start, limits[i]));
    for (std::size_t i = 0; i < batch.size(); ++i)
      runs[first + i] = batch[i].get();
  }

  std::map<std::string, int> outcomes;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const testing_support::LimitedRun& run = runs[i];
    const bool text = run.standardError.find(kRunTimesText) != std::string::npos;
    const bool box = run.standardError.find("the fatal box is shown") != std::string::npos;
    std::string outcome = run.status == "exit 0" ? "started" : run.status;
    if (text) {
      outcome = "the run time's text, " + outcome + (box ? ", its box shown" : "");
    } else if (run.status != "exit 0") {
      // Where it ended, as far as its last words tell.
      std::string last = run.standardError.substr(0, run.standardError.find_last_not_of("\n") + 1);
      last = last.substr(last.find_last_of('\n') + 1, 100);
      outcome += " without the text, last: " + last;
    }
    ++outcomes[outcome];
    if (text) {
      EXPECT_EQ(run.status, "exit 255") << "limit " << limits[i] << ":\n" << run.standardError;
    }
  }
  std::printf("smallest limit that starts: %zu bytes; %d runs from %zu to %zu:\n", started, kRuns,
              limits.front(), limits.back());
  for (const auto& [outcome, count] : outcomes)
    std::printf("  %3d  %s\n", count, outcome.c_str());
}

}  // namespace
