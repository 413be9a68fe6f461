// The run time's windows, timer and fatal errors with a small layout of the test's own: the
// order of the load events, moves, destruction after the running handler, owned windows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <thread>

#include "kit/controls.h"
#include "kit/window_ex.h"
#include "runtime/runtime.h"
#include "runtime/timer.h"
#include "runtime/window.h"
#include "support/kit_helpers.h"

namespace {

// These ids must match the `id` fields of the layouts below: window 1 is Main and window 2 is
// Child; controls 2 and 3 of Main are the button and the clock.
constexpr rt::WindowId kMain{1};
constexpr rt::WindowId kChild{2};
constexpr rt::Control<kit::ButtonEx> kButton{kMain, 2};
constexpr rt::Control<rt::Timer> kClock{kMain, 3};

// The design rect gives the 50, 60 place and the 300 × 200 size the tests check. `events` maps
// each event to a key of the handler table, and every key must be present (see the last test).
const char* const kMainLayout = R"({
  "window": "Main", "id": 1, "caption": "main", "design": [50, 60, 300, 200], "border": "fixed",
  "events": {"created": "created", "moved": "moved", "sizeChanged": "sized",
             "destroying": "destroying"},
  "controls": [
    {"name": "frame", "id": 1, "kind": "WindowEx", "rect": [0, 0, 48, 48],
     "properties": {"title": "frame title"}},
    {"name": "button", "id": 2, "kind": "ButtonEx", "rect": [10, 40, 60, 26],
     "properties": {"caption": "go"}, "events": {"click": "click"}},
    {"name": "clock", "id": 3, "kind": "Timer", "rect": [0, 0, 0, 0], "events": {"tick": "tick"}}
  ]})";
// The empty caption lets the frame's title become the window title, as the close-button test
// checks.
const char* const kChildLayout = R"({
  "window": "Child", "id": 2, "caption": "", "design": [80, 90, 100, 100],
  "events": {"created": "childCreated", "destroying": "childDestroying"},
  "controls": [{"name": "frame", "id": 1, "kind": "WindowEx", "rect": [0, 0, 48, 48],
                "properties": {"title": "child title"}}]})";

class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Each recorded entry gets `+shown` when Main is visible as the handler runs, so `created`
    // without the mark proves it ran before showing. It then calls `onEvent` for tests that act
    // inside a handler.
    auto record = [this](const char* name) {
      return [this, name] {
        events.push_back(std::string(name) + (rt::window(kMain).isVisible() ? "+shown" : ""));
        if (onEvent) onEvent(name);
      };
    };
    rt::HandlerTable handlers;
    for (const char* name : {"created", "moved", "sized", "destroying", "click"})
      handlers[name] = record(name);
    // As the program's tick does: it reads a control of its window.
    handlers["tick"] = [] { static_cast<void>(kButton->caption()); };
    // Child's handlers log a bare name and do not ask about Main's visibility.
    handlers["childCreated"] = [this] { events.push_back("childCreated"); };
    handlers["childDestroying"] = [this] { events.push_back("childDestroying"); };
    // Takes the handler table, the layout files and the program directory; the first test shows
    // that this directory also becomes the current directory.
    rt::initialise({handlers,
                    {write("main.json", kMainLayout), write("child.json", kChildLayout)},
                    dir.path().toStdString()});
  }
  void TearDown() override { rt::endProgram(); }

  // The open is not checked; the path is returned whether or not the text was written.
  QString write(const char* name, const char* text) {
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return f.fileName();
  }

  QTemporaryDir dir;
  std::vector<std::string> events;
  // Empty unless a test sets it; it is called after the entry is logged.
  std::function<void(const std::string&)> onEvent;
};

TEST_F(RuntimeTest, LoadRaisesCreatedMovedAndSizedBeforeShowingAndOnlyOnce) {
  // The arguments are the window, its owner, and whether the load waits as a modal one.
  ASSERT_TRUE(rt::loadWindow(kMain, std::nullopt, false));
  EXPECT_EQ(events, (std::vector<std::string>{"created", "moved", "sized"}));
  rt::Window& w = rt::window(kMain);
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.pos(), QPoint(50, 60));
  EXPECT_EQ(w.windowTitle(), QStringLiteral("main"));
  EXPECT_EQ(rt::programDirectory(), dir.path().toStdString());
  EXPECT_EQ(QDir::currentPath(), dir.path()) << "the program directory is the current directory";
  events.clear();
  w.showMinimized();
  // Loading a loaded window only restores it.
  ASSERT_TRUE(rt::loadWindow(kMain, std::nullopt, false));
  EXPECT_TRUE(events.empty()) << "a loaded window raises none of its events again";
  EXPECT_FALSE(w.isMinimized()) << "it is restored";
  // An id with no layout gives false.
  EXPECT_FALSE(rt::loadWindow(rt::WindowId{9}, std::nullopt, false));
}

TEST_F(RuntimeTest, PositionChangedOnlyWhenTheTopLeftCornerMoves) {
  rt::loadWindow(kMain, std::nullopt, false);
  rt::Window& w = rt::window(kMain);
  events.clear();
  // Only the width changes, so only `sized` is raised, and the frame control takes the new width.
  w.setOuterWidth(450);
  EXPECT_EQ(w.pos(), QPoint(50, 60)) << "a resize keeps the top-left corner";
  EXPECT_EQ(events, (std::vector<std::string>{"sized+shown"}));
  EXPECT_EQ(rt::window(kMain).findChild<kit::WindowEx*>()->width(), 450) << "the frame follows";
  events.clear();
  // Keeps the corner and the width already set, so no `moved` is raised. Then x becomes 70 (one
  // `moved`), y becomes 80 (a second), and the repeated move to 70, 80 raises none, giving two in
  // all.
  w.move(rt::kKeep, rt::kKeep, 450, -1);
  w.move(70, rt::kKeep, -1, -1);
  w.QWidget::move(70, 80);
  w.QWidget::move(70, 80);
  QApplication::processEvents();
  EXPECT_EQ(events, (std::vector<std::string>{"moved+shown", "moved+shown"}));
  EXPECT_EQ(w.pos(), QPoint(70, 80));
}

TEST_F(RuntimeTest, DestroyTakesEffectAfterTheRunningHandlerOwnedWindowsFirst) {
  rt::loadWindow(kMain, std::nullopt, false);
  rt::loadWindow(kChild, kMain, false);
  bool loadedAfterDestroy = false;
  onEvent = [&](const std::string& name) {
    if (name != "click") return;
    // The destroy is deferred; right after it, the window is still loaded.
    rt::destroyWindow(kMain);
    loadedAfterDestroy = rt::isLoaded(kMain);
  };
  events.clear();
  // `&*kButton` is the button widget itself.
  QTest::mouseClick(&*kButton, Qt::LeftButton);
  EXPECT_TRUE(loadedAfterDestroy);
  QApplication::processEvents();
  // The owned Child goes first. Main's handler still sees Main visible, hence `destroying+shown`.
  EXPECT_EQ(events,
            (std::vector<std::string>{"click+shown", "childDestroying", "destroying+shown"}));
  EXPECT_FALSE(rt::isLoaded(kMain));
  EXPECT_FALSE(rt::isLoaded(kChild));
}

// The tick falls due in the pass that destroys its window: it must not run on a window that has
// left the list, and the loop ends as usual.
TEST_F(RuntimeTest, ATimerStopsWhenItsWindowsDestroyTakesEffect) {
  // With the box off, a fatal error exits without showing its box, so a tick on the gone window
  // would end the run instead of blocking.
  rt::setFatalBoxShown(false);
  rt::loadWindow(kMain, std::nullopt, false);
  kClock->setPeriod(10);
  rt::destroyWindow(kMain);
  // After 30 ms the 10 ms tick is due when the loop runs, in the same pass as the destroy.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  rt::runMessageLoop();
  EXPECT_FALSE(rt::isLoaded(kMain));
  // A second wait and event pass give any leftover tick the chance to fire; the tick handler reads
  // a control of Main, which is fatal once Main is not loaded.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  QApplication::processEvents();
  rt::setFatalBoxShown(true);
}

// A fixed border: the window system is told that the size is the window's own, and a resize
// from outside is taken back.
TEST_F(RuntimeTest, AFixedBorderKeepsTheProgramsSize) {
  rt::loadWindow(kMain, std::nullopt, false);
  rt::Window& w = rt::window(kMain);
  // 300 is the design width. After each width, the minimum and maximum sizes both equal it, so the
  // window system cannot offer another size.
  for (const int width : {300, 450}) {
    w.setOuterWidth(width);
    EXPECT_EQ(w.minimumSize(), QSize(width, 200));
    EXPECT_EQ(w.maximumSize(), QSize(width, 200));
  }
  // A resize from outside the widget; after the event passes, the size is back to the last width
  // set, 450 × 200, with the corner unmoved.
  w.windowHandle()->resize(600, 600);
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(w.size(), QSize(450, 200));
  EXPECT_EQ(w.pos(), QPoint(50, 60));
}

TEST_F(RuntimeTest, ModalLoadReturnsWhenTheWindowIsGoneWhileEventsRun) {
  rt::loadWindow(kMain, std::nullopt, false);
  int ticks = 0;
  QTimer timer;
  // The third tick destroys Child while the modal load is still waiting.
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (++ticks == 3) rt::destroyWindow(kChild);
  });
  timer.start(1);
  ASSERT_TRUE(rt::loadWindow(kChild, kMain, true));
  // At least three ticks prove events ran during the modal load, which returns true once Child is
  // gone.
  EXPECT_GE(ticks, 3);
  EXPECT_FALSE(rt::isLoaded(kChild));
  EXPECT_TRUE(rt::isLoaded(kMain));
}

TEST_F(RuntimeTest, TheFramesCloseButtonDestroysTheWindow) {
  rt::loadWindow(kChild, std::nullopt, false);
  EXPECT_EQ(rt::window(kChild).windowTitle(), QStringLiteral("child title"));
  kit::WindowEx& frame = *rt::window(kChild).findChild<kit::WindowEx*>();
  QTest::mouseClick(&testing_support::frameButton(frame, "关闭"), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_FALSE(rt::isLoaded(kChild));
  EXPECT_EQ(events.back(), "childDestroying");
}

using RuntimeDeathTest = RuntimeTest;

TEST_F(RuntimeDeathTest, AControlOfAWindowNotLoadedIsFatal) {
  // The `threadsafe` style runs the death statement in a fresh run of the test binary, and the box
  // is turned off so the fatal error exits at once with code 255 and its message.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  rt::setFatalBoxShown(false);
  EXPECT_EXIT(kButton->caption(), testing::ExitedWithCode(255),
              "指定窗口或窗口组件不存在或尚未载入");
}

TEST(RuntimeLayoutDeathTest, AHandlerThatTheTableLacksIsALayoutError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  rt::setFatalBoxShown(false);
  // Main's layout names handlers, but the table is empty, so `initialise` itself exits with code
  // 255.
  QTemporaryDir dir;
  QFile f(dir.filePath("main.json"));
  f.open(QIODevice::WriteOnly);
  f.write(kMainLayout);
  f.close();
  EXPECT_EXIT(rt::initialise({{}, {f.fileName()}, dir.path().toStdString()}),
              testing::ExitedWithCode(255), "载入窗口模板数据段出错!");
}

}  // namespace
