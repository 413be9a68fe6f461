// The program's start end to end: the window first shown narrow, the desktop shortcut, the
// task database's open, the list button and moves, the filled choosers and the editor modes;
// and the program's end, in a child process that runs as the executable does.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QAbstractItemView>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/handlers.h"
#include "app/task_database.h"
#include "support/child_run.h"
#include "support/kit_helpers.h"
#include "support/program_fixture.h"

using namespace main_window;
using testing_support::ProgramTest;

namespace {

// A child started with this variable (the program directory) runs the program as its
// executable does, and never comes back to the test runner.
constexpr const char* kExitChildVariable = "XH_EXIT_CHILD_DIR";

std::filesystem::path childDatabase;

bool databaseHeldOpen() {
  std::error_code error;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    std::error_code unreadable;
    if (std::filesystem::read_symlink(fd.path(), unreadable) == childDatabase) return true;
  }
  return false;
}

[[noreturn]] void childFails(int status, const char* what) {
  std::fprintf(stderr, "exit child: %s\n", what);
  std::fflush(stderr);
  _exit(status);
}

int runExitChild(const std::string& dir) {
  alarm(60);  // a loop that never returns ends the child instead of the test run
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static shell::FakeShell fake;
  fake.desktop = dir + "/Desktop/";
  shell::setShell(&fake);
  childDatabase = std::filesystem::canonical(dir + "/XHdate.dll");
  // Registered before the run time's own end, so it runs after it.
  std::atexit([] {
    if (databaseHeldOpen()) childFails(5, "the database is still open at the exit");
  });
  StartProgram(dir);
  if (!rt::isLoaded(main_window::MainWindow) || !rt::window(main_window::MainWindow).isVisible())
    childFails(2, "the main window was not shown");
  if (!databaseHeldOpen()) childFails(3, "the database was not open while running");
  QTimer::singleShot(0, [] {
    kit::FrameButton& close = testing_support::frameButton(*main_window::窗口EX1, "关闭");
    QTest::mouseClick(&close, Qt::LeftButton, {}, close.rect().center());
  });
  rt::runMessageLoop();
  if (rt::isLoaded(main_window::MainWindow)) childFails(4, "the main window outlived the loop");
  return 0;
}

// The run time makes its own QApplication only where none exists, as for a user, and only then
// runs the exit routines at the process's exit: so the child takes its road before main()
// makes the test runner's one.
[[maybe_unused]] const bool exitChildRan = [] {
  if (const char* dir = std::getenv(kExitChildVariable)) std::exit(runExitChild(dir));
  return false;
}();

std::string lnkinfo(const QString& file) {
  QProcess p;
  p.start(QStringLiteral(LNKINFO), {file});
  p.waitForFinished();
  return p.readAllStandardOutput().toStdString();
}

class StartupTest : public ProgramTest {};

TEST_F(StartupTest, FirstShownNarrowWithTheListHidden) {
  start();
  rt::Window& w = mainWindow();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.size(), QSize(320, 465));
  EXPECT_EQ(w.windowTitle(), QStringLiteral("云屏溪禾定时关机 V1.0"));
  EXPECT_EQ(按钮_任务列表->caption(), "任务列表》");
  EXPECT_EQ(标签_提示->caption(), "亲爱的，我等待你的差遣...");
  EXPECT_EQ(窗口EX1->title(), "云屏溪禾电脑科技【定时软件 V1.0】");
  EXPECT_EQ(窗口EX1->geometry(), w.rect()) << "the frame covers the whole window";
  // Everything of the list part lies outside the narrow window.
  for (QWidget* c : std::initializer_list<QWidget*>{&*图片框EX2, &*标签EX11, &*标签EX12,
                                                    &*超级列表框EX1, &*按钮_任务列表1})
    EXPECT_GE(c->x(), 318) << c->objectName().toStdString();
  EXPECT_EQ(超级列表框EX1->columnCountEx(), 3);
  EXPECT_EQ(超级列表框EX1->rowCount(), 0);
  EXPECT_EQ(时钟1->period(), 0);
}

TEST_F(StartupTest, PlacesTheDesktopShortcutOnceAndLeavesAnExistingOneAlone) {
  start();
  const QString lnk = desktopDir + QStringLiteral("溪禾定时器.lnk");
  ASSERT_TRUE(QFile::exists(lnk));
  const std::string info = lnkinfo(lnk);
  const std::string target = rt::programDirectory() + "/" + rt::programFileName();
  EXPECT_NE(info.find(target), std::string::npos) << info;
  EXPECT_NE(info.find("Working directory\t\t: " + rt::programDirectory()), std::string::npos)
      << info;
  EXPECT_NE(info.find("云屏溪禾电脑科技定时提醒软件"), std::string::npos) << info;
  EXPECT_EQ(info.find("Command line arguments"), std::string::npos) << info;
  ASSERT_EQ(fake->shortcuts.size(), 1u);

  // The next start finds it and makes none.
  rt::endProgram();
  {
    QFile f(lnk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a shortcut, but the user's");
  }
  StartProgram(programDir.path().toStdString());
  EXPECT_EQ(fake->shortcuts.size(), 1u);
  QFile f(lnk);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("not a shortcut, but the user's"));
}

TEST_F(StartupTest, AFolderOfTheShortcutsNameCountsAsThere) {
  QDir().mkpath(desktopDir + QStringLiteral("溪禾定时器.lnk"));
  start();
  EXPECT_TRUE(fake->shortcuts.empty());
  EXPECT_EQ(QDir(desktopDir).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 1);
}

TEST_F(StartupTest, NoDesktopFolderMeansNoShortcutAtAll) {
  fake->desktop = "";
  start();
  EXPECT_TRUE(fake->shortcuts.empty());
  EXPECT_FALSE(QFile::exists(QStringLiteral("/溪禾定时器.lnk")));
}

// Without a readable database file the hint says so, and nothing is created.
TEST_F(StartupTest, MissingOrUnreadableDatabaseGivesTheHintAndCreatesNothing) {
  for (int variant = 0; variant < 3; ++variant) {
    SCOPED_TRACE(variant);
    const QString db = programDir.path() + "/XHdate.dll";
    QFile::remove(db);
    QDir().rmdir(db);
    if (variant == 1) QDir().mkdir(db);                              // a folder by that name
    if (variant == 2) QFile::link(programDir.path() + "/gone", db);  // a dangling link
    start(false);
    EXPECT_EQ(标签_提示->caption(), "亲爱的，任务列表读取错误啦！从新打开试试！");
    EXPECT_FALSE(taskDatabase->isOpen());
    EXPECT_EQ(超级列表框EX1->columnCountEx(), 3);
    EXPECT_EQ(超级列表框EX1->rowCount(), 0);
    EXPECT_EQ(QFileInfo(db).isFile(), false);
    rt::endProgram();
  }
}

TEST_F(StartupTest, AnEmptyDatabaseFileOpensWithoutTheHint) {
  QFile f(programDir.path() + "/XHdate.dll");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  start(false);
  EXPECT_EQ(标签_提示->caption(), "亲爱的，我等待你的差遣...");
  EXPECT_EQ(超级列表框EX1->rowCount(), 0);
  EXPECT_EQ(QFileInfo(f.fileName()).size(), 0) << "the file is left as it was";
}

TEST_F(StartupTest, ListButtonWidensAndNarrowsInPlaceAndAMoveNarrowsAgain) {
  start();
  rt::Window& w = mainWindow();
  const QPoint corner = w.pos();
  click(*按钮_任务列表);
  EXPECT_EQ(w.size(), QSize(450, 465));
  EXPECT_EQ(w.pos(), corner);
  EXPECT_EQ(按钮_任务列表->caption(), "关闭列表《");
  EXPECT_EQ(超级列表框EX1->columnCountEx(), 3);

  click(*按钮_任务列表);
  EXPECT_EQ(w.size(), QSize(320, 465));
  EXPECT_EQ(按钮_任务列表->caption(), "任务列表》");

  click(*按钮_任务列表);
  ASSERT_EQ(w.width(), 450);
  w.move(corner + QPoint(7, 5));
  QApplication::processEvents();
  EXPECT_EQ(w.size(), QSize(320, 465));
  EXPECT_EQ(按钮_任务列表->caption(), "任务列表》");
}

TEST_F(StartupTest, ChoosersAreFilledFromTheClock) {
  setClock(rt::DateTime::make(2026, 12, 15, 0, 5, 9));
  start();
  EXPECT_EQ(组合框_年->itemCount(), 31);
  EXPECT_EQ(组合框_年->itemText(0), QStringLiteral("2026"));
  EXPECT_EQ(组合框_年->itemText(30), QStringLiteral("2056"));
  EXPECT_EQ(组合框_年->shownText(), "2026");
  struct Case {
    kit::ComboboxEx& chooser;
    int count;
    std::string shown;
  } cases[] = {{*组合框_月, 12, "12"},
               {*组合框_日, 31, "15"},
               {*组合框_点, 24, "0"},
               {*组合框_分, 60, "5"},
               {*组合框_秒, 60, "9"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chooser.objectName().toStdString());
    EXPECT_EQ(c.chooser.itemCount(), c.count);
    EXPECT_EQ(c.chooser.itemText(0), QStringLiteral("1"));
    EXPECT_EQ(c.chooser.itemText(c.count - 1), QString::number(c.count));
    EXPECT_EQ(c.chooser.shownText(), c.shown);
    EXPECT_EQ(c.chooser.currentItem(), 0) << "the shown text is written, no item selected";
    EXPECT_EQ(c.chooser.itemValue(1), 0);
  }
  EXPECT_EQ(组合框_任务列表->shownText(), "关机");
  EXPECT_EQ(组合框_任务列表->currentItem(), 1);
  for (int i = 1; i <= 4; ++i)
    EXPECT_EQ(组合框_任务列表->itemValue(i), i);
  EXPECT_EQ(组合框_任务列表->inputRestriction(), 1);
  EXPECT_EQ(组合框_年->inputRestriction(), 0) << "typeable until the first mode change";
}

TEST_F(StartupTest, KindButtonsSwitchTheEditorModes) {
  start();
  struct Mode {
    kit::RadiobuttonsEx& button;
    bool dateRow, weekdays;
    int restriction;
  } modes[] = {{*单选框EX2, false, true, 1},
               {*单选框_小时任务, false, false, 0},
               {*单选框EX1, true, false, 1},
               {*单选框EX2, false, true, 1}};
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.button.caption());
    选择框_三->setCheckedState(true);
    click(m.button);
    EXPECT_EQ(组合框_年->isVisible(), m.dateRow);
    EXPECT_EQ(标签EX5->isVisible(), m.dateRow);
    EXPECT_EQ(分组框EX1->isVisible(), m.weekdays);
    EXPECT_EQ(单选框EX1->selected(), &m.button == &*单选框EX1);
    EXPECT_EQ(单选框EX2->selected(), &m.button == &*单选框EX2);
    EXPECT_EQ(单选框_小时任务->selected(), &m.button == &*单选框_小时任务);
    for (auto c : {组合框_年, 组合框_日, 组合框_点, 组合框_秒})
      EXPECT_EQ(c->inputRestriction(), m.restriction);
    // Only the weekly mode clears the weekday boxes.
    EXPECT_EQ(选择框_三->checked(), !m.weekdays);
    EXPECT_TRUE(组合框_点->isVisible());
  }
  // A click on the mode already shown runs it again.
  选择框_星期一->setCheckedState(true);
  click(*单选框EX2);
  EXPECT_FALSE(选择框_星期一->checked());
}

TEST_F(StartupTest, PickingTheRemindActionShowsTheTextBox) {
  start();
  auto pick = [](int item) {
    kit::ComboboxEx& c = *组合框_任务列表;
    c.showPopup();
    QAbstractItemView* view = c.view();
    const QRect r = view->visualRect(view->model()->index(item - 1, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    QApplication::processEvents();
  };
  pick(4);
  EXPECT_EQ(组合框_任务列表->shownText(), "提醒");
  EXPECT_TRUE(编辑框_内容->isVisible());
  编辑框_内容->setContent("喝水");
  pick(2);
  EXPECT_EQ(组合框_任务列表->shownText(), "重启");
  EXPECT_FALSE(编辑框_内容->isVisible());
  pick(4);
  EXPECT_TRUE(编辑框_内容->isVisible());
  EXPECT_EQ(编辑框_内容->content(), "喝水");
}

// The program's end as its executable lives it: the frame's close button destroys the main
// window, the message loop returns, and at the process's exit the exit routine lets go of the
// task database; the process ends with 0. The child runs the program before main() (above).
TEST(ProgramExit, ClosingTheMainWindowEndsTheLoopAndTheExitRoutineClosesTheDatabase) {
  QTemporaryDir programDir;
  ASSERT_TRUE(programDir.isValid());
  testing_support::makeTaskDatabase(programDir.path());
  const std::string dir = programDir.path().toStdString();
  // The run time leaves its QApplication, and with it what fontconfig keeps, to the process's
  // end; a sanitizer build's leak check of the child would count that as the program's.
  const std::string asan = qEnvironmentVariable("ASAN_OPTIONS").toStdString();
  const std::vector<std::string> env = {
      std::string(kExitChildVariable) + "=" + dir,
      "ASAN_OPTIONS=" + asan + (asan.empty() ? "" : ":") + "detect_leaks=0"};
  EXPECT_EQ(testing_support::runSelfInChild({}, env, dir), "exit 0")
      << "2: the main window was not shown, 3: the database was not open while running, "
         "4: the main window outlived the loop, 5: the database was still open at the exit, "
         "signal 14: the loop never returned";
}

}  // namespace
