// The update-log and about windows and the two home-page links end to end: one update log that
// "G" brings back, its label fitted on every move, the modal about window that blocks the main
// window while the countdown goes on, and the browser command line that the links start.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QDirIterator>
#include <QTimer>
#include <functional>
#include <utility>

#include "app/ui/other_window_ids.h"
#include "kit/modal.h"
#include "support/fake_player.h"
#include "support/kit_helpers.h"
#include "support/program_fixture.h"

using namespace main_window;
using testing_support::frameButton;
using testing_support::pickAction;
using testing_support::ProgramTest;
using testing_support::settle;
using testing_support::systemClick;
namespace aw = about_window;
namespace lw = update_log_window;

namespace {

constexpr const char* kHomePageCommand =
    "C:\\Program Files\\Internet Explorer\\iexplore.exe http://www.example.com/";
// Where the update-log label must sit after every fit, wherever the window is; the move tests
// first shrink the label to 20 by 20, so a fit that did not run would show as a different
// geometry.
const QRect kLogLabelPlace(14, 48, 370, 442);

// Counts among Qt's top-level widgets rather than through rt::window, so a second widget of the
// same name counts as 2 even though rt::window can hand back only one of them.
int windowsNamed(const QString& name) {
  int count = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == name) ++count;
  return count;
}

// Everything under the folder, with sizes, to see that nothing was made or changed.
QStringList treeOf(const QString& dir) {
  QStringList entries;
  QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    entries << it.filePath() + " " + QString::number(it.fileInfo().size());
  }
  // QDirIterator gives no fixed order, and the two lists are compared with ==, so both are sorted.
  entries.sort();
  return entries;
}

// Adds a fake audio player to ProgramTest for each test, and helpers that open the about window
// and start a countdown.
class InfoWindowsTest : public ProgramTest {
 protected:
  // Clicks "关于" and runs `inside` from the about window's own loop. True when `inside` ran
  // before the click returned, which only a modal window makes happen.
  bool withAboutOpen(const std::function<void()>& inside) {
    bool clickReturned = false, ranInside = false;
    // A zero timer fires on the next pass of any event loop: if the about window runs its own loop
    // inside click, this runs before click returns and ranInside becomes true; otherwise it runs
    // only in settle(), after clickReturned is set.
    QTimer::singleShot(0, qApp, [&] {
      ranInside = !clickReturned;
      // An ASSERT here returns from the lambda alone, so inside() is skipped and withAboutOpen
      // goes on to settle and return.
      ASSERT_TRUE(rt::isLoaded(aw::AboutWindow)) << "\"关于\" opened no about window";
      inside();
    });
    // A window that fails to close must not hang the run.
    QTimer guard;
    guard.setSingleShot(true);
    // If the about window is still loaded 20 seconds after the click, the failure is recorded and
    // the window is destroyed so the test can go on.
    QObject::connect(&guard, &QTimer::timeout, [] {
      if (!rt::isLoaded(aw::AboutWindow)) return;
      ADD_FAILURE() << "the about window did not close";
      rt::destroyWindow(aw::AboutWindow);
    });
    // The timer has to start before the click, because a modal window keeps the click from
    // returning; it is a local, so on a normal close it is destroyed unfired when this function
    // returns.
    guard.start(20000);
    click(*按钮EX3);
    clickReturned = true;
    // Runs the events left after the click, among them the zero timer when the window opened
    // without a loop of its own.
    settle();
    return ranInside;
  }

  // Picks the hourly task with action item `action` and a countdown of 0 hours, 0 minutes and
  // `seconds` seconds, then presses 执行. An ASSERT here returns only from this helper, so the
  // caller goes on after a failure.
  void startCountdown(int action, const char* seconds) {
    click(*单选框_小时任务);
    pickAction(action);
    组合框_点->setShownText("0");
    组合框_分->setShownText("0");
    组合框_秒->setShownText(seconds);
    click(*按钮_执行);
    ASSERT_EQ(按钮_执行->caption(), "停止");
  }

  // The reminder's sound goes to this fake, where the countdown test counts its plays.
  audio::ScopedFakePlayer player;
};

// Centred for the design size on the whole screen, in whole pixels; narrowed in place.
TEST_F(InfoWindowsTest, TheMainWindowStartsInTheScreensMiddle) {
  start();
  EXPECT_EQ(mainWindow().pos(), QPoint(287, 151));
}

TEST_F(InfoWindowsTest, GTwiceLeavesOneUpdateLogInFront) {
  start();
  click(*按钮EX2);
  ASSERT_TRUE(rt::isLoaded(lw::UpdateLogWindow));
  rt::Window& log = rt::window(lw::UpdateLogWindow);
  EXPECT_TRUE(log.isVisible());
  EXPECT_EQ(log.size(), QSize(380, 452));
  EXPECT_EQ(log.owner(), &mainWindow());
  EXPECT_EQ(lw::窗口EX1->title(), "云屏溪禾电脑科技-更新日记");
  EXPECT_EQ(
      lw::标签EX1->caption(),
      "更新日记 \r\n\r\n2017.4.21\r\n1.首发不一一记录\r\n2.软件简介无插件\r\n3.设计大方得体\r\n4."
      "可爱萌萌哒");
  EXPECT_EQ(lw::标签EX1->geometry(), kLogLabelPlace) << "fitted before it is first seen";

  // With the main window active first, the second click on "G" really tests that the open log
  // comes to the front.
  mainWindow().activateWindow();
  settle();
  ASSERT_EQ(QApplication::activeWindow(), &mainWindow());
  click(*按钮EX2);
  settle();
  ASSERT_TRUE(rt::isLoaded(lw::UpdateLogWindow));
  EXPECT_EQ(&rt::window(lw::UpdateLogWindow), &log);
  EXPECT_EQ(windowsNamed(QStringLiteral("UpdateLogWindow")), 1);
  EXPECT_EQ(QApplication::activeWindow(), &log) << "the open update log comes to the front";
  EXPECT_TRUE(boxes.empty());
}

TEST_F(InfoWindowsTest, GRestoresAMinimisedUpdateLog) {
  start();
  click(*按钮EX2);
  rt::Window& log = rt::window(lw::UpdateLogWindow);
  click(frameButton(*lw::窗口EX1, "最小化"));
  settle();
  ASSERT_TRUE(log.isMinimized());
  click(*按钮EX2);
  settle();
  EXPECT_EQ(&rt::window(lw::UpdateLogWindow), &log);
  EXPECT_FALSE(log.isMinimized());
  EXPECT_TRUE(log.isVisible());
  EXPECT_EQ(windowsNamed(QStringLiteral("UpdateLogWindow")), 1);
}

TEST_F(InfoWindowsTest, UpdateLogLabelIsFittedAgainOnEveryMove) {
  start();
  click(*按钮EX2);
  rt::Window& log = rt::window(lw::UpdateLogWindow);
  for (const QPoint to : {QPoint(200, 150), QPoint(0, 0)}) {
    SCOPED_TRACE(testing::Message() << "moved to " << to.x() << "," << to.y());
    // Shrinks the label to 20 by 20 but keeps its left and top, so only a new fit after the move
    // can bring back kLogLabelPlace.
    rt::moveControl(*lw::标签EX1, rt::kKeep, rt::kKeep, 20, 20);
    log.move(to);
    settle();
    ASSERT_EQ(log.pos(), to);
    EXPECT_EQ(lw::标签EX1->geometry(), kLogLabelPlace);
  }
  // The run time's own move, as a handler would make it.
  rt::moveControl(*lw::标签EX1, rt::kKeep, rt::kKeep, 20, 20);
  // The four-argument move with kKeep for width and height changes only the window's left and top,
  // and must fit the label just as a Qt move does.
  log.move(30, 40, rt::kKeep, rt::kKeep);
  settle();
  EXPECT_EQ(lw::标签EX1->geometry(), kLogLabelPlace);
}

TEST_F(InfoWindowsTest, AboutIsModalAndTheMainWindowTakesNoClick) {
  start();
  const bool ranInside = withAboutOpen([&] {
    rt::Window& about = rt::window(aw::AboutWindow);
    EXPECT_TRUE(about.isVisible());
    EXPECT_EQ(about.size(), QSize(380, 181));
    // (1024 - 380) / 2 = 322 and (768 - 181) / 2 = 293; integer division keeps the place in whole
    // pixels.
    EXPECT_EQ(about.pos(), QPoint((1024 - 380) / 2, (768 - 181) / 2)) << "the screen's middle";
    // The owner is blocked but not disabled: it keeps its look, and to assistive tools its
    // controls are not enabled while they take no input.
    EXPECT_TRUE(kit::isBlocked(&mainWindow()));
    EXPECT_FALSE(kit::isBlocked(&about));
    for (QWidget* control :
         {static_cast<QWidget*>(&*按钮_执行), static_cast<QWidget*>(&*组合框_年)}) {
      EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
      EXPECT_TRUE(QAccessible::queryAccessibleInterface(control)->state().disabled)
          << control->objectName().toStdString();
    }
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&about)->state().modal);
    EXPECT_EQ(aw::窗口EX1->title(), "云屏溪禾电脑科技-关于我们");
    EXPECT_EQ(aw::按钮EX1->caption(), "主页");
    EXPECT_EQ(aw::按钮EX2->caption(), "关闭");
    EXPECT_EQ(aw::标签EX1->caption(),
              "云屏溪禾电脑科技\r\n电话：000-00000000\r\n主页：http://www.example.com/");

    // The test expects the modal window to stop each of these clicks on the main window: no update
    // log, no countdown, and no second about window.
    systemClick(*按钮EX2);
    EXPECT_FALSE(rt::isLoaded(lw::UpdateLogWindow)) << "\"G\" went through the about window";
    systemClick(*按钮_执行);
    EXPECT_EQ(按钮_执行->caption(), "执行") << "\"执行\" went through the about window";
    // A period of 0 on the clock shows that no countdown was started.
    EXPECT_EQ(时钟1->period(), 0);
    systemClick(*按钮EX3);
    EXPECT_EQ(windowsNamed(QStringLiteral("AboutWindow")), 1);

    // Closing from inside lets the about window's loop end, so the click in withAboutOpen can
    // return.
    systemClick(*aw::按钮EX2);
  });
  EXPECT_TRUE(ranInside) << "the click on \"关于\" returned while the about window was open";
  EXPECT_FALSE(rt::isLoaded(aw::AboutWindow));
  EXPECT_FALSE(kit::isBlocked(&mainWindow()));
  EXPECT_FALSE(QAccessible::queryAccessibleInterface(&*按钮_执行)->state().disabled);

  // Closed, the main window takes clicks again.
  systemClick(*按钮EX2);
  EXPECT_TRUE(rt::isLoaded(lw::UpdateLogWindow));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(InfoWindowsTest, AboutClosesByItsButtonAndByItsFrame) {
  start();
  // Each entry pairs a trace label with a function that finds the button only when it is called,
  // inside the about window that each pass of the loop opens.
  const std::pair<const char*, std::function<QWidget&()>> ways[] = {
      {"关闭", []() -> QWidget& { return *aw::按钮EX2; }},
      {"the frame's close button", []() -> QWidget& { return frameButton(*aw::窗口EX1, "关闭"); }},
  };
  for (const auto& [what, button] : ways) {
    SCOPED_TRACE(what);
    EXPECT_TRUE(withAboutOpen([&] { systemClick(button()); }));
    EXPECT_FALSE(rt::isLoaded(aw::AboutWindow));
    EXPECT_EQ(windowsNamed(QStringLiteral("AboutWindow")), 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
  EXPECT_TRUE(rt::isLoaded(MainWindow));
}

// The countdown's tick goes on under the about window and carries out its action.
TEST_F(InfoWindowsTest, CountdownReachingItsEndActsWhileAboutIsOpen) {
  const struct Case {
    const char* action;
    int item;
  } cases[] = {{"关机", 1}, {"提醒", 4}};
  start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    // Every case after the first restarts the program, so its countdown starts from a fresh main
    // window, and clears the shutdown that the earlier case recorded.
    if (&c != cases) {
      rt::endProgram();
      StartProgram(programDir.path().toStdString());
      QApplication::processEvents();
      fake->shutDowns.clear();
    }
    // With three seconds, the first tick leaves two and the second leaves one; that second tick is
    // the one that carries out the action.
    startCountdown(c.item, "3");
    ASSERT_EQ(组合框_任务列表->shownText(), c.action);
    时钟1->fire();  // three seconds become two
    ASSERT_TRUE(fake->shutDowns.empty());
    ASSERT_FALSE(rt::isLoaded(reminder_window::ReminderWindow));

    EXPECT_TRUE(withAboutOpen([&] {
      时钟1->fire();  // two become one: the action
      if (c.item == 1) {
        ASSERT_EQ(fake->shutDowns.size(), 1u) << "no shutdown under the about window";
        EXPECT_EQ(fake->shutDowns[0], std::make_pair(1, false));
      } else {
        ASSERT_TRUE(rt::isLoaded(reminder_window::ReminderWindow))
            << "no reminder under the about window";
        EXPECT_TRUE(rt::window(reminder_window::ReminderWindow).isVisible());
        EXPECT_EQ(player->plays.size(), 1u);
      }
      EXPECT_TRUE(rt::isLoaded(aw::AboutWindow));
      systemClick(*aw::按钮EX2);
    }));
    EXPECT_FALSE(rt::isLoaded(aw::AboutWindow));
    // Pressing the button again stops the countdown, and its caption goes back to 执行.
    click(*按钮_执行);
    EXPECT_EQ(按钮_执行->caption(), "执行");
  }
}

TEST_F(InfoWindowsTest, BannerAndHomePageStartTheBrowserCommandLine) {
  start();
  QTest::mouseClick(&*图片框EX1, Qt::RightButton, {}, 图片框EX1->rect().center());
  EXPECT_TRUE(fake->startedPrograms.empty()) << "only the left button counts";
  click(*图片框EX1);
  // Only the left click started anything, so exactly one command line is recorded.
  EXPECT_EQ(fake->startedPrograms, std::vector<std::string>{kHomePageCommand});

  withAboutOpen([&] {
    systemClick(*aw::按钮EX1);
    EXPECT_TRUE(rt::isLoaded(aw::AboutWindow)) << "\"主页\" leaves the about window open";
    systemClick(*aw::按钮EX2);
  });
  // The about window's "主页" added a second command line, the same as the banner's.
  EXPECT_EQ(fake->startedPrograms, (std::vector<std::string>{kHomePageCommand, kHomePageCommand}));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(InfoWindowsTest, BannerWithTheSystemShellChangesNothing) {
  start();
  const QStringList programBefore = treeOf(programDir.path());
  const QStringList homeBefore = treeOf(homeDir.path());
  const QString cwdBefore = QDir::currentPath();
  // The real system shell is used for this one click only, and the fake is put back before the
  // checks, so the fixture's later steps still see the fake.
  auto system = shell::makeSystemShell();
  shell::setShell(system.get());
  click(*图片框EX1);
  settle();
  shell::setShell(&*fake);
  // The program folder, the home folder and the working directory must all be unchanged by the
  // start of the browser.
  EXPECT_EQ(treeOf(programDir.path()), programBefore);
  EXPECT_EQ(treeOf(homeDir.path()), homeBefore);
  EXPECT_EQ(QDir::currentPath(), cwdBefore);
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(mainWindow().isVisible());
}

}  // namespace
