// The reminder window end to end on a 1024 × 768 screen: its place, size and text, the single
// window that "T" and the remind action open, the music written in full and played once, paused
// and resumed by closing and by the music box, and the faults that leave it silent.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QAbstractItemView>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QScreen>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/ui/other_window_ids.h"
#include "audio/player.h"
#include "kit/modal.h"
#include "music.h"
#include "support/child_run.h"
#include "support/fake_player.h"
#include "support/immutable.h"
#include "support/kit_helpers.h"
#include "support/program_fixture.h"

extern char** environ;

using namespace main_window;
using testing_support::clickFrameButton;
using testing_support::frameButton;
using testing_support::pickAction;
using testing_support::ProgramTest;
using testing_support::settle;
using testing_support::systemClick;
using State = audio::Player::State;
namespace rw = reminder_window;

namespace {

// Wraps the support call so callers can pass a QString; it returns whether the flag was set, which
// `Immutables::add` relies on to decide what to record.
bool setImmutable(const QString& path, bool on) {
  return testing_support::setImmutable(path.toStdString(), on);
}

// The label shows this text in place of an empty content. It is compared byte for byte, so the
// `\r\n` pairs must stay as they are.
constexpr const char* kNotice =
    "宝宝-提示错误啦！\r\n\r\n云屏溪禾电脑科技 000-00000000 www.example.com";
// On the 1024 × 768 screen, 644 + 380 = 1024 puts the right edge on the screen's edge, and 478 +
// 250 = 728 leaves 40 pixels below the window.
const QRect kReminderPlace(644, 478, 380, 250);
// Inside the window, the label runs from y 31 to 31 + 218 = 249 and across to 379, one pixel short
// of the 380 × 250 frame each way.
const QRect kLabelPlace(0, 31, 379, 218);

// Gives an empty array when the file cannot be opened, so a missing file compares equal to
// `QByteArray()`, as the unwritable-file cases expect.
QByteArray bytesOf(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The music the program carries.
QByteArray carriedMusic() {
  // The copy takes the view's size explicitly, so zero bytes inside the music are kept rather than
  // ending the array.
  const std::string_view music = resources::reminderMusic();
  return QByteArray(music.data(), static_cast<qsizetype>(music.size()));
}

// Takes hidden entries too, leaves out `.` and `..`, and sorts by name. Two listings are then
// equal only when exactly the same names exist, and a hidden file left behind by a write would
// show.
QStringList namesIn(const QString& dir) {
  return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// Makes files and folders immutable, which holds even for root, and lets go of them at the end
// so that the temporary folders can be removed.
class Immutables {
 public:
  // Not copyable: two copies would both release the same paths when destroyed.
  Immutables() = default;
  Immutables(const Immutables&) = delete;
  Immutables& operator=(const Immutables&) = delete;
  ~Immutables() { clear(); }
  // Releases the flag on every recorded path, ignoring whether each release succeeds, then forgets
  // them, so a second `clear` or the destructor does nothing more.
  void clear() {
    for (const QString& path : paths_)
      setImmutable(path, false);
    paths_.clear();
  }
  // A path is recorded only when its flag was set, so `clear` never touches a path this object did
  // not mark.
  bool add(const QString& path) {
    if (!setImmutable(path, true)) return false;
    paths_.push_back(path);
    return true;
  }

 private:
  // Paths marked immutable, in the order they were added.
  std::vector<QString> paths_;
};

// The windows of that name that Qt still holds, shown or not.
int windowsNamed(const QString& name) {
  // `topLevelWidgets` includes hidden windows that have not been deleted, so a second reminder
  // that was created and hidden would still be counted.
  int count = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == name) ++count;
  return count;
}

// Several lines, 10,000 characters and more.
std::string longText() {
  // 200 lines of 50 characters, with x at even and 醒 at odd positions, give 25 of each per line:
  // 10,000 characters joined by 199 newlines and no newline at the end.
  std::string text;
  for (int line = 0; line < 200; ++line) {
    if (line > 0) text += "\n";
    for (int i = 0; i < 50; ++i)
      text += (i % 2 ? "醒" : "x");
  }
  return text;
}

// The members are destroyed before the base `ProgramTest`, so the immutable flags are already
// released when the base's folders, `programDir` among them, go.
class ReminderTest : public ProgramTest {
 protected:
  // Clicks the "T" button. The event pass lets work queued by the window's opening run before the
  // test looks at it.
  void openReminder() {
    click(*按钮EX1);
    QApplication::processEvents();
  }
  // The ASSERTs here end only this helper on failure; the calling test keeps running.
  void closeReminder() {
    ASSERT_TRUE(rt::isLoaded(rw::ReminderWindow));
    clickFrameButton(*rw::窗口EX1, "关闭");
    ASSERT_FALSE(rt::isLoaded(rw::ReminderWindow)) << "the frame's close button must close it";
  }
  // The file the program writes into its folder and hands to the player; `plays[].file` and the
  // byte checks are compared against it.
  QString musicPath() const { return programDir.path() + "/waw.mp3"; }

  // The fake player's records (`plays`, `pauses`, `resumes`, `state()`) are what these tests check
  // in place of sound.
  audio::ScopedFakePlayer player;
  Immutables immutables;
};

TEST_F(ReminderTest, OpensAtTheLowerRightWithTheTextAndTheLabelFitted) {
  start();
  // The place constants above are worked out for this screen size, so a different screen fails
  // here rather than in every geometry check.
  ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1024, 768))
      << "expected the screen of fixtures/screen-1024x768.json";
  编辑框_内容->setContent("该喝水了");
  openReminder();
  ASSERT_TRUE(rt::isLoaded(rw::ReminderWindow));
  rt::Window& w = rt::window(rw::ReminderWindow);
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.frameGeometry(), kReminderPlace);
  // The reminder is owned by the main window, which is what lets a box on the main window leave it
  // usable (see the box test below).
  EXPECT_EQ(w.owner(), &mainWindow());
  EXPECT_EQ(rw::窗口EX1->title(), "云屏溪禾电脑科技-提醒窗口");
  EXPECT_EQ(rw::标签EX1->geometry(), kLabelPlace);
  EXPECT_EQ(rw::标签EX1->caption(), "该喝水了");
  ASSERT_EQ(player->plays.size(), 1u);
  EXPECT_EQ(player->plays[0].count, 1);
  // `count` 1 asks the player to play the file once, with no repeat.
  EXPECT_EQ(player->plays[0].file, musicPath().toStdString());
  EXPECT_EQ(player->state(), State::Playing);
  // `boxes` holds every message box the program showed; opening the reminder shows none.
  EXPECT_TRUE(boxes.empty());

  // Every later move fits the label again.
  rt::moveControl(*rw::标签EX1, rt::kKeep, rt::kKeep, 40, 40);
  w.move(100, 120);
  QApplication::processEvents();
  // The window takes the new place but keeps its 380 × 250 size.
  EXPECT_EQ(w.frameGeometry(), QRect(100, 120, 380, 250));
  EXPECT_EQ(rw::标签EX1->geometry(), kLabelPlace);
}

TEST_F(ReminderTest, ShowsTheTextUnchangedAndTheNoticeOnlyForAnEmptyOne) {
  start();
  const struct Case {
    const char* what;
    std::string content;
    std::string shown;
  } cases[] = {
      {"empty", "", kNotice},
      {"blanks only", "   ", "   "},
      {"10,000 characters on 200 lines", longText(), longText()},
  };
  // All cases share one program run. Each case closes the reminder, because `T` on an open
  // reminder keeps the old text, as the next test shows.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    编辑框_内容->setContent(c.content);
    // Proves the content box holds the text as given, so a mismatch in the caption can only come
    // from the label.
    ASSERT_EQ(编辑框_内容->content(), c.content);
    openReminder();
    ASSERT_TRUE(rt::isLoaded(rw::ReminderWindow));
    EXPECT_EQ(rw::标签EX1->caption(), c.shown);
    // A long text must not grow the window or the label; both keep their fixed rects.
    EXPECT_EQ(rt::window(rw::ReminderWindow).frameGeometry(), kReminderPlace);
    EXPECT_EQ(rw::标签EX1->geometry(), kLabelPlace);
    EXPECT_TRUE(boxes.empty());
    closeReminder();
  }
}

TEST_F(ReminderTest, TWhileOpenOnlyBringsTheWindowBack) {
  start();
  编辑框_内容->setContent("第一次");
  openReminder();
  rt::Window* first = &rt::window(rw::ReminderWindow);
  // A place other than `kReminderPlace`, so a second load that put the window back at the lower
  // right would show.
  first->move(100, 200);
  QApplication::processEvents();

  编辑框_内容->setContent("第二次");
  // The second `T` comes while the window is visible and the content has changed; the third comes
  // after minimising.
  openReminder();
  first->showMinimized();
  QApplication::processEvents();
  openReminder();

  ASSERT_TRUE(rt::isLoaded(rw::ReminderWindow));
  // The same object, not a new window at the same id.
  EXPECT_EQ(&rt::window(rw::ReminderWindow), first);
  EXPECT_EQ(windowsNamed(QStringLiteral("ReminderWindow")), 1);
  EXPECT_FALSE(first->isMinimized()) << "\"T\" must restore a minimised reminder";
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->pos(), QPoint(100, 200)) << "the open window keeps its place";
  EXPECT_EQ(rw::标签EX1->caption(), "第一次") << "the open window keeps its text";
  EXPECT_EQ(player->plays.size(), 1u) << "the music must not restart";
  EXPECT_EQ(player->state(), State::Playing);
}

// Closing pauses the music rather than stopping it, and it plays nothing.
TEST_F(ReminderTest, ClosingPausesAndTheNextOpenWritesAndPlaysAnew) {
  start();
  openReminder();
  ASSERT_EQ(player->state(), State::Playing);
  closeReminder();
  EXPECT_EQ(player->pauses, 1);
  EXPECT_EQ(player->state(), State::Paused);
  EXPECT_EQ(player->plays.size(), 1u);

  // The ASSERT also proves the first open wrote the file. Removing it lets the byte check below
  // tell a fresh write from a left-over file.
  ASSERT_TRUE(QFile::remove(musicPath()));
  编辑框_内容->setContent("再来");
  openReminder();
  EXPECT_EQ(rw::标签EX1->caption(), "再来");
  EXPECT_EQ(bytesOf(musicPath()), carriedMusic()) << "the music file is written again";
  // The reopen plays the file anew, a second play, rather than resuming the paused one.
  EXPECT_EQ(player->plays.size(), 2u);
  EXPECT_EQ(player->state(), State::Playing);
}

// A box is modal to its owner only: while one stands over the main window, the reminder window
// still takes the user's clicks, through the window system as a user makes them.
TEST_F(ReminderTest, TakesClicksWhileABoxIsOpenOnTheMainWindow) {
  start();
  openReminder();
  ASSERT_EQ(player->state(), State::Playing);
  bool asked = false;
  // The observer is called for each box the program shows; `info.input` tells the name box apart
  // from the report that follows the change.
  kit::setBoxObserver([&](QDialog& box, const kit::BoxInfo& info) {
    if (!info.input) return box.reject();  // the report of the change that follows
    asked = true;
    EXPECT_TRUE(kit::isBlocked(&mainWindow())) << "the box's owner takes no input";
    // `systemClick` goes through the window system, so any blocking of input by the modal box
    // applies to it just as to a user's click.
    systemClick(frameButton(*rw::窗口EX1, "关闭"));
    // Closing still pauses the music as usual.
    EXPECT_FALSE(rt::isLoaded(rw::ReminderWindow)) << "the click on its close button was blocked";
    EXPECT_EQ(player->state(), State::Paused);
    box.reject();
  });
  // `按钮_新建` shows the name box; the observer does its checks while that box stands open.
  click(*按钮_新建);
  EXPECT_TRUE(asked) << "no name box was shown";
  // After the box is rejected, the main window takes input again.
  EXPECT_FALSE(kit::isBlocked(&mainWindow()));
}

TEST_F(ReminderTest, MusicBoxPausesAndResumesOnlyWhileTheWindowIsOpen) {
  start();
  openReminder();
  // Checking the box while the window is open pauses the music, and unchecking it resumes.
  click(*选择框_提醒音乐);
  ASSERT_TRUE(选择框_提醒音乐->checked());
  EXPECT_EQ(player->state(), State::Paused);
  click(*选择框_提醒音乐);
  ASSERT_FALSE(选择框_提醒音乐->checked());
  EXPECT_EQ(player->state(), State::Playing);
  EXPECT_EQ(player->plays.size(), 1u) << "unchecking resumes, it does not play anew";

  closeReminder();
  // Two pauses, one from checking and one from closing; one resume, from unchecking.
  ASSERT_EQ(player->pauses, 2);
  ASSERT_EQ(player->resumes, 1);
  // Check then uncheck with no reminder loaded; the counters must stay as they were.
  click(*选择框_提醒音乐);
  click(*选择框_提醒音乐);
  EXPECT_EQ(player->pauses, 2) << "no window, so the box must not touch the music";
  EXPECT_EQ(player->resumes, 1) << "no window, so the box must not touch the music";
  EXPECT_EQ(player->state(), State::Paused);
}

// A checked box opens the window without music, and a music that an earlier window left paused
// waits for the box to be unchecked.
TEST_F(ReminderTest, CheckedBoxWritesNoFileAndPlaysNothing) {
  start();
  openReminder();
  closeReminder();
  // The music the first window played is now paused, and the next open must leave it so.
  ASSERT_EQ(player->state(), State::Paused);
  // Removing the file lets the check below tell whether the open wrote it again.
  ASSERT_TRUE(QFile::remove(musicPath()));

  click(*选择框_提醒音乐);
  ASSERT_TRUE(选择框_提醒音乐->checked());
  openReminder();
  ASSERT_TRUE(rt::isLoaded(rw::ReminderWindow));
  EXPECT_TRUE(rt::window(rw::ReminderWindow).isVisible());
  EXPECT_EQ(rt::window(rw::ReminderWindow).frameGeometry(), kReminderPlace);
  EXPECT_FALSE(QFile::exists(musicPath())) << "a checked box writes no music file";
  // The single play is still the first window's.
  EXPECT_EQ(player->plays.size(), 1u) << "a checked box plays nothing";
  EXPECT_EQ(player->state(), State::Paused);

  click(*选择框_提醒音乐);
  EXPECT_EQ(player->state(), State::Playing) << "unchecking resumes the earlier music";
  EXPECT_EQ(player->plays.size(), 1u);
}

// After the music's end the box asks the player to pause and resume as ever (an ended music
// stays ended: the player's own affair), and nothing plays it again.
TEST_F(ReminderTest, AfterTheMusicsEndTheBoxOnlyPausesAndResumes) {
  start();
  openReminder();
  // Simulates the music's end in the fake player.
  player->finish();
  click(*选择框_提醒音乐);
  // Checking gives pause 1 and resume 0; unchecking gives pause 1 and resume 1; closing then gives
  // pause 2, with a single play throughout.
  EXPECT_EQ(player->pauses, 1) << "checking the box pauses";
  EXPECT_EQ(player->resumes, 0);
  click(*选择框_提醒音乐);
  EXPECT_EQ(player->pauses, 1);
  EXPECT_EQ(player->resumes, 1) << "unchecking it resumes";
  EXPECT_EQ(player->plays.size(), 1u) << "the ended music must not be played again";
  closeReminder();
  EXPECT_EQ(player->pauses, 2) << "closing the window pauses";
  EXPECT_EQ(player->plays.size(), 1u);
}

TEST_F(ReminderTest, MusicFileIsWrittenInFullBeforeTheWindowIsFirstShown) {
  start();
  const QByteArray music = carriedMusic();
  // A real music resource is far larger than 100000 bytes, so a short or empty resource fails here
  // first.
  ASSERT_GT(music.size(), 100000) << "the program carries no music";
  {
    // An earlier, longer file of that name must not leave a tail behind.
    QFile f(musicPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The stale file is 4096 bytes longer than the music. A write that kept the old length would
    // leave `found` 4096 bytes too long.
    f.write(QByteArray(music.size() + 4096, 'x'));
  }
  // Taken after the stale file exists, so the music's own name is already listed and any new name,
  // such as a left-behind temporary file, shows as a difference.
  const QStringList namesBefore = namesIn(programDir.path());

  QByteArray found;
  // `shown` starts true and `loaded` false, so both checks also fail if `onPlay` never runs.
  bool loaded = false, shown = true;
  // Runs at the moment of the play call: it reads the file as it stands then and records whether
  // the window is loaded and visible.
  player->onPlay = [&](const audio::FakePlayer::PlayCall& call) {
    found = bytesOf(QString::fromStdString(call.file));
    loaded = rt::isLoaded(rw::ReminderWindow);
    shown = loaded && rt::window(rw::ReminderWindow).isVisible();
  };
  openReminder();
  ASSERT_EQ(player->plays.size(), 1u);
  EXPECT_TRUE(loaded);
  // At the play, the window must be loaded but not yet visible.
  EXPECT_FALSE(shown) << "the window was shown before the music was played";
  EXPECT_EQ(found.size(), music.size());
  // Compared with `==` rather than `EXPECT_EQ`, so a mismatch does not print more than 100000
  // bytes.
  EXPECT_TRUE(found == music) << "the file at the play is not the carried music";
  EXPECT_TRUE(rt::window(rw::ReminderWindow).isVisible());
  EXPECT_EQ(namesIn(programDir.path()), namesBefore) << "the music file is the only file written";
}

// The remind action of a countdown opens the window as "T" does, and leaves an open one alone.
TEST_F(ReminderTest, RemindActionOpensTheWindowAndLeavesAnOpenOneAlone) {
  start();
  // The hour task mode and the fifth entry of the action list, checked by its shown text, set the
  // remind action.
  click(*单选框_小时任务);
  pickAction(4);
  ASSERT_EQ(组合框_任务列表->shownText(), "提醒");
  // Sets a 0:0:2 countdown, starts it, fires the clock once to reach the action, then stops it, so
  // the next run starts from the idle caption. Its ASSERTs return only from the lambda.
  auto runCountdownToItsAction = [] {
    组合框_点->setShownText("0");
    组合框_分->setShownText("0");
    组合框_秒->setShownText("2");
    click(*按钮_执行);
    ASSERT_EQ(按钮_执行->caption(), "停止");
    时钟1->fire();  // two seconds become one: the action
    click(*按钮_执行);
    ASSERT_EQ(按钮_执行->caption(), "执行");
  };

  编辑框_内容->setContent("起来活动");
  runCountdownToItsAction();
  ASSERT_TRUE(rt::isLoaded(rw::ReminderWindow)) << "the remind action must open the reminder";
  EXPECT_TRUE(rt::window(rw::ReminderWindow).isVisible());
  EXPECT_EQ(rt::window(rw::ReminderWindow).frameGeometry(), kReminderPlace);
  EXPECT_EQ(rw::标签EX1->caption(), "起来活动");
  EXPECT_EQ(player->plays.size(), 1u);

  // The second run comes while the first reminder is still open, with new content.
  编辑框_内容->setContent("新的提醒");
  runCountdownToItsAction();
  EXPECT_EQ(windowsNamed(QStringLiteral("ReminderWindow")), 1);
  EXPECT_EQ(rw::标签EX1->caption(), "起来活动");
  EXPECT_EQ(player->plays.size(), 1u) << "a remind action on an open reminder restarted the music";
}

// The real player on SDL's dummy driver.
class ReminderWithRealPlayerTest : public ProgramTest {
 protected:
  // SDL's dummy driver plays in real time without a device, unless the run names another.
  static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 0); }
  // Pauses the player before the base teardown, so music still playing on the dummy driver does
  // not go on into the next test.
  void TearDown() override {
    audio::player().pause();
    ProgramTest::TearDown();
  }
  QString musicPath() const { return programDir.path() + "/waw.mp3"; }
  Immutables immutables;
};

TEST_F(ReminderWithRealPlayerTest, PlaysTheWrittenFile) {
  start();
  click(*按钮EX1);
  ASSERT_TRUE(rt::isLoaded(rw::ReminderWindow));
  EXPECT_EQ(bytesOf(musicPath()), carriedMusic());
  // The real player reports `Playing` once the written file is given to it, `Paused` after the
  // close, and `Playing` again on the next open.
  EXPECT_EQ(audio::player().state(), State::Playing);
  clickFrameButton(*rw::窗口EX1, "关闭");
  EXPECT_EQ(audio::player().state(), State::Paused);
  click(*按钮EX1);
  EXPECT_EQ(audio::player().state(), State::Playing);
}

// A music file that cannot be written is not noticed: an earlier copy plays, or nothing.
TEST_F(ReminderWithRealPlayerTest, UnwritableMusicFileOpensTheWindowWithNoMessage) {
  start();
  // A short music, distinct from the carried one, serves as the earlier copy, so the bytes tell
  // which file is on disk.
  const QByteArray earlier = bytesOf(QStringLiteral(XH_TEST_FIXTURES "/short.mp3"));
  ASSERT_FALSE(earlier.isEmpty());
  // `state` is `None` when nothing could be played, and `Playing` when the earlier copy played.
  const struct Case {
    const char* what;
    bool earlierCopy;
    bool folderReadOnly;
    State state;
  } cases[] = {
      {"read-only program folder, no earlier copy", false, true, State::None},
      {"read-only program folder, an earlier copy", true, true, State::Playing},
      {"an earlier copy that cannot be replaced", true, false, State::Playing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.earlierCopy) {
      QFile f(musicPath());
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(earlier);
    }
    // Marks either the folder, so no file can be made, replaced or removed in it, or only the
    // music file, so it cannot be rewritten. `GTEST_SKIP` here ends the whole test, not only this
    // case.
    if (!immutables.add(c.folderReadOnly ? programDir.path() : musicPath()))
      GTEST_SKIP() << "this file system cannot make a file immutable";
    const QStringList namesBefore = namesIn(programDir.path());

    click(*按钮EX1);
    ASSERT_TRUE(rt::isLoaded(rw::ReminderWindow));
    EXPECT_TRUE(rt::window(rw::ReminderWindow).isVisible());
    EXPECT_EQ(rt::window(rw::ReminderWindow).frameGeometry(), kReminderPlace);
    // The streamed message is evaluated only when the check fails, so `boxes.front()` is reached
    // only when a box exists.
    EXPECT_TRUE(boxes.empty()) << "expected no message, got " << boxes.front().text;
    EXPECT_EQ(audio::player().state(), c.state);
    // With no earlier copy the file stays absent, and `bytesOf` gives an empty array.
    EXPECT_EQ(bytesOf(musicPath()), c.earlierCopy ? earlier : QByteArray());
    EXPECT_EQ(namesIn(programDir.path()), namesBefore);

    clickFrameButton(*rw::窗口EX1, "关闭");
    // The flags are released before the file is removed, since an immutable file or folder blocks
    // removal; each case then starts with no copy.
    immutables.clear();
    QFile::remove(musicPath());
  }
}

TEST_F(ReminderWithRealPlayerTest, NoAudioDriverOpensTheWindowSilently) {
  // The parent runs this test again in a child process with an audio driver name that does not
  // exist, and expects the child to report a clean exit.
  if (!testing_support::inTestChild()) {
    EXPECT_EQ(testing_support::runTestInChild("no-such-driver", programDir.path().toStdString()),
              "exit 0");
    return;
  }
  start();
  click(*按钮EX1);
  ASSERT_TRUE(rt::isLoaded(rw::ReminderWindow));
  EXPECT_TRUE(rt::window(rw::ReminderWindow).isVisible());
  EXPECT_EQ(rt::window(rw::ReminderWindow).frameGeometry(), kReminderPlace);
  // The music file is still written even with no driver, and the player is left in state `None`.
  EXPECT_EQ(bytesOf(musicPath()), carriedMusic());
  EXPECT_EQ(audio::player().state(), State::None);
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
