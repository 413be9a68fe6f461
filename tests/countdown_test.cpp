// The countdown end to end: the execute button's start and stop, the tick with its actions,
// the weekly search, the 32-bit count limits and the remaining-time text, driven with a set
// clock and fired ticks; and one power-off through the real logind service on a private bus.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QAbstractItemView>
#include <QDBusConnection>
#include <QLineEdit>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/handlers.h"
#include "app/ui/other_window_ids.h"
#include "runtime/texts.h"
#include "shell/logind_power.h"
#include "support/private_bus.h"
#include "support/program_fixture.h"

using namespace main_window;
using testing_support::pickAction;
using testing_support::ProgramTest;

namespace {

// The two ends of the 32-bit count. Starts and ticks whose count does not fit stop at these ends,
// and the tests compare RemainingSeconds against them.
constexpr std::int32_t kMinCount = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMaxCount = std::numeric_limits<std::int32_t>::max();

// The hint texts the tests expect: kEnded after a countdown ends by itself, kSearching on each
// tick of a weekly search, kStarted right after a start, and kStopped after a press stops a
// countdown.
const char* const kEnded = "亲爱的，时光都被你倒退了！\r\n\r\n请不要为难我好吗...";
const char* const kSearching = "主淫！我正在计算时间中...";
const char* const kStarted = "任务执行中......";
const char* const kStopped = "主淫！等待您最新的指示.....";

// The hint while a single or hourly countdown runs. `remaining` is text in the form
// FormatRemainingTime gives, and the two parts are joined by "\r\n\r\n".
std::string running(const std::string& remaining) {
  return "主淫！我在执行任务，请不要打搅我...\r\n\r\n倒计时： " + remaining;
}
// The weekly hint carries the weekday name in brackets. The name is "" when a weekly task is
// selected during a countdown that no search has named.
std::string runningWeekly(const std::string& name, const std::string& remaining) {
  return "主淫！我正在执行[" + name + "]任务，请不要打搅我...\r\n\r\n倒计时： " + remaining;
}

// Failures name dates as people read them.
std::string show(rt::DateTime t) {
  // "YYYY-MM-DD HH:MM:SS" takes 19 characters plus the terminator. snprintf cuts anything wider to
  // fit the 32 bytes.
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year(), t.month(), t.day(),
                t.hour(), t.minute(), t.second());
  return text;
}

// The six countdown values as one line.
std::string stateText(const CountdownState& c) {
  // Fields appear in the order of CountdownState's aggregate initialisation, so two texts compare
  // the whole state at once, as the selection test needs.
  return "target " + show(c.TargetTime) + ", remaining " + std::to_string(c.RemainingSeconds) +
         ", weekdays " + c.WeekdayList + ", today " + show(c.TaskTimeToday) + ", search " +
         show(c.SearchDay) + ", name " + c.RunningWeekdayName;
}

// Shorthand for rt::DateTime::make, so the tables stay on one line per date.
rt::DateTime at(int year, int month, int day, int hour, int minute, int second) {
  return rt::DateTime::make(year, month, day, hour, minute, second);
}

// 22 May 2017 is a Monday, 25 May a Thursday.
const rt::DateTime kMonday8 = at(2017, 5, 22, 8, 0, 0);
// The fixture sets the clock to this moment before each program starts.
const rt::DateTime kThursday8 = at(2017, 5, 25, 8, 0, 0);

using Shutdowns = std::vector<std::pair<int, bool>>;  // (mode, force)

// The controls a start disables and a stop enables.
std::vector<QWidget*> editingControls() {
  // The group box 分组框EX1 stands in the list for the weekday boxes inside it, which it enables and
  // disables with itself.
  return {&*组合框_点, &*组合框_分, &*组合框_秒, &*编辑框_内容, &*组合框_任务列表, &*分组框EX1,
          &*按钮_新建, &*按钮_修改, &*单选框EX1, &*单选框EX2,   &*单选框_小时任务};
}
// The controls that stay usable during a countdown.
std::vector<QWidget*> usableControls() {
  return {&*组合框_年,     &*组合框_月,     &*组合框_日,      &*选择框_强制执行, &*选择框_提醒音乐,
          &*超级列表框EX1, &*按钮_任务列表, &*按钮_任务列表1, &*按钮_执行};
}

// A failure names the control by objectName, because one call checks up to eleven controls.
void expectEnabled(const std::vector<QWidget*>& controls, bool enabled) {
  for (QWidget* c : controls)
    EXPECT_EQ(c->isEnabled(), enabled) << c->objectName().toStdString();
}

// Every test starts with the program already running at Thursday 08:00. The clock, the recording
// shell `fake` and the recorded message `boxes` come from ProgramTest.
class CountdownTest : public ProgramTest {
 protected:
  void SetUp() override {
    // The clock is set before start, so whatever the program reads while starting already sees
    // Thursday 08:00.
    ProgramTest::SetUp();
    setClock(kThursday8);
    start();
  }

  // A fresh program over the same directory and database.
  void restart() {
    // Each table row runs on a fresh program. The reset state and the cleared record keep one
    // row's count and actions out of the next row's expectations.
    rt::endProgram();
    Countdown = {};
    fake->shutDowns.clear();
    StartProgram(programDir.path().toStdString());
    // Lets the events the new program queued while starting run before the row touches its
    // controls.
    QApplication::processEvents();
  }

  // The execute button both starts and stops, depending on its caption: 执行 starts, 停止 stops.
  static void press() { click(*按钮_执行); }
  // Fires the timer at once without moving the clock, so a tick() falls in the same second as
  // whatever came before it.
  static void tick() { 时钟1->fire(); }
  // A tick that comes `seconds` after the one before.
  void tickAfter(int seconds) {
    // The clock moves first, so the program reads the later time during the fired tick.
    clock = clock.addSeconds(seconds);
    tick();
  }

  static void setTimes(const char* hour, const char* minute, const char* second) {
    组合框_点->setShownText(hour);
    组合框_分->setShownText(minute);
    组合框_秒->setShownText(second);
  }
  // Writes all six choosers, so the single target equals `t`. For example, clock.addSeconds(2)
  // gives a target two seconds ahead.
  static void setSingleTarget(rt::DateTime t) {
    组合框_年->setShownText(rt::toText(t.year()));
    组合框_月->setShownText(rt::toText(t.month()));
    组合框_日->setShownText(rt::toText(t.day()));
    组合框_点->setShownText(rt::toText(t.hour()));
    组合框_分->setShownText(rt::toText(t.minute()));
    组合框_秒->setShownText(rt::toText(t.second()));
  }
  // Types into a chooser's field as the user would.
  static void type(kit::ComboboxEx& chooser, const char* text) {
    // Goes through the line edit as key input rather than setShownText, so the chooser's own input
    // handling sees the text.
    chooser.lineEdit()->clear();
    QTest::keyClicks(chooser.lineEdit(), QString::fromUtf8(text));
  }

  // Stores tasks in the database, shows the list with them and leaves it shown.
  void storeTasksAndShowList(const char* insert) {
    // The database is opened, written and closed before any assertion, so a failed insert cannot
    // leave the handle open. The error text is copied before sqlite3_free releases it.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath().c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, insert, nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
    // The list button toggles the list. Its caption confirms the list is now shown, so clickRow
    // can reach the stored rows.
    click(*按钮_任务列表);
    ASSERT_EQ(按钮_任务列表->caption(), "关闭列表《");
  }

  static void clickRow(int row) {
    kit::SuperlistboxEx& list = *超级列表框EX1;
    // Rows count from 1 (the four stored tasks are clicked as rows 1 to 4), so row may equal
    // rowCount.
    ASSERT_LE(row, list.rowCount()) << "no row " << row;
    // Clicks the middle of the row in the viewport, so the selection goes through the list's mouse
    // handling as a user's would.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.rowRect(row).center());
  }
};

// Each kind computes its own values from what the editor shows, and touches no other value.
TEST_F(CountdownTest, AStartComputesTheStateOfItsKind) {
  // Single reads the date and times, Weekly reads the weekday boxes and times, Hourly reads only
  // the times.
  enum Kind { Single, Weekly, Hourly };
  struct Row {
    const char* name;
    Kind kind;
    rt::DateTime now;
    const char* date[3] = {nullptr, nullptr, nullptr};  // year, month, day; nullptr: as they are
    const char* times[3] = {nullptr, nullptr, nullptr};
    std::vector<kit::ChoiceboxEx*> weekdays = {};
    // An empty `remaining` is not checked. An empty `target` expects TargetTime still to hold the
    // sentinel `none`.
    std::optional<std::int32_t> remaining = std::nullopt;
    std::optional<rt::DateTime> target = std::nullopt;  // none: untouched
    std::optional<rt::DateTime> taskTime = std::nullopt;
    const char* weekdayList = nullptr;
    const char* shownTimes[3] = {nullptr, nullptr, nullptr};
  };
  // The sentinel has no kind's start writing it here, so any value that still equals it after the
  // press was not touched.
  const rt::DateTime none = at(2000, 1, 1, 0, 0, 0);  // a value no start computes here
  // Worked examples: 2017-02-30 24:60:60 clamps to 2017-02-28 23:59:59. Hourly 1/30/15 gives 3600
  // + 1800 + 15 = 5415. 24/60/60 gives 86400 + 3600 + 60 = 90060. A typed 1.5 hours gives 5400.
  // Weekly Monday and Wednesday become "2|4". Hour 24 gives an invalid time of day.
  const Row rows[] = {
      {.name = "single with overlarge parts clamps",
       .kind = Single,
       .now = at(2017, 1, 10, 12, 0, 0),
       .date = {"2017", "2", "30"},
       .times = {"24", "60", "60"},
       .target = at(2017, 2, 28, 23, 59, 59)},
      {.name = "single 90 s ahead",
       .kind = Single,
       .now = kThursday8,
       .date = {"2017", "5", "25"},
       .times = {"8", "1", "30"},
       .remaining = 90,
       .target = at(2017, 5, 25, 8, 1, 30)},
      {.name = "single a minute back",
       .kind = Single,
       .now = kThursday8,
       .date = {"2017", "5", "25"},
       .times = {"7", "59", "0"},
       .remaining = -59,
       .target = at(2017, 5, 25, 7, 59, 0)},
      {.name = "hourly 0/0/0",
       .kind = Hourly,
       .now = kThursday8,
       .times = {"0", "0", "0"},
       .remaining = 0},
      {.name = "hourly all empty",
       .kind = Hourly,
       .now = kThursday8,
       .times = {"", "", ""},
       .remaining = 0,
       .shownTimes = {"0", "0", "0"}},
      {.name = "hourly 1/30/15",
       .kind = Hourly,
       .now = kThursday8,
       .times = {"1", "30", "15"},
       .remaining = 5415},
      {.name = "hourly 24/60/60",
       .kind = Hourly,
       .now = kThursday8,
       .times = {"24", "60", "60"},
       .remaining = 90060},
      {.name = "hourly typed 1.5 hours",
       .kind = Hourly,
       .now = kThursday8,
       .times = {"1.5", "0", "0"},
       .remaining = 5400},
      {.name = "weekly without a weekday",
       .kind = Weekly,
       .now = kThursday8,
       .times = {"9", "0", "0"},
       .remaining = 0,
       .taskTime = at(2017, 5, 25, 9, 0, 0),
       .weekdayList = ""},
      {.name = "weekly on 25 May 2017 at 8:30",
       .kind = Weekly,
       .now = at(2017, 5, 25, 14, 15, 16),
       .times = {"8", "30", "0"},
       .weekdays = {&*选择框_星期一, &*选择框_三},
       .remaining = 0,
       .taskTime = at(2017, 5, 25, 8, 30, 0),
       .weekdayList = "2|4"},
      {.name = "weekly at hour 24",
       .kind = Weekly,
       .now = kThursday8,
       .times = {"24", "0", "0"},
       .weekdays = {&*选择框_四},
       .remaining = 0,
       .taskTime = rt::DateTime::invalid(),
       .weekdayList = "5"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts from a stopped countdown, because a press while 停止 shows would stop rather
    // than start.
    if (按钮_执行->caption() == "停止") press();
    ASSERT_EQ(按钮_执行->caption(), "执行");
    clock = row.now;
    // The radio button picks the kind the press computes.
    click(row.kind == Single ? *单选框EX1 : row.kind == Weekly ? *单选框EX2 : *单选框_小时任务);
    for (kit::ChoiceboxEx* box : row.weekdays)
      box->setCheckedState(true);
    if (row.date[0]) {
      组合框_年->setShownText(row.date[0]);
      组合框_月->setShownText(row.date[1]);
      组合框_日->setShownText(row.date[2]);
    }
    setTimes(row.times[0], row.times[1], row.times[2]);
    // Fills every field with a sentinel (12345, "x", `none`), so the checks below can tell which
    // values the start wrote.
    Countdown = {none, 12345, "x", none, none, "x"};

    press();
    EXPECT_EQ(按钮_执行->caption(), "停止");
    EXPECT_EQ(标签_提示->caption(), kStarted);
    // A start sets a 10 ms period, so the first tick comes within the same second.
    EXPECT_EQ(时钟1->period(), 10);
    if (row.remaining) {
      EXPECT_EQ(Countdown.RemainingSeconds, *row.remaining);
    }
    EXPECT_EQ(show(Countdown.TargetTime), show(row.target.value_or(none)));
    if (row.kind == Weekly) {
      EXPECT_EQ(Countdown.WeekdayList, row.weekdayList);
      EXPECT_EQ(show(Countdown.TaskTimeToday), show(*row.taskTime));
      // A weekly start only prepares the search. The search begins on the day of the press, and
      // later ticks move it forward.
      EXPECT_EQ(show(Countdown.SearchDay), show(row.now)) << "the moment of the press";
    } else {
      EXPECT_EQ(Countdown.WeekdayList, "x");
      EXPECT_EQ(show(Countdown.TaskTimeToday), show(none));
      EXPECT_EQ(show(Countdown.SearchDay), show(none));
    }
    EXPECT_EQ(std::string(Countdown.RunningWeekdayName), "x") << "only a search names a weekday";
    if (row.shownTimes[0]) {
      EXPECT_EQ(组合框_点->shownText(), row.shownTimes[0]);
      EXPECT_EQ(组合框_分->shownText(), row.shownTimes[1]);
      EXPECT_EQ(组合框_秒->shownText(), row.shownTimes[2]);
    }
  }
  // None of the rows may end in a message box.
  EXPECT_TRUE(boxes.empty());
}

// Codes are Sunday 1, Monday 2 through Saturday 7. The list runs Monday first and Sunday last,
// whatever order the boxes were checked in, as the last row shows.
TEST_F(CountdownTest, BuildWeekdayListJoinsTheCheckedCodesMondayFirst) {
  using Boxes = std::vector<rt::Control<kit::ChoiceboxEx>>;
  const std::pair<Boxes, const char*> rows[] = {
      {{选择框_星期一, 选择框_三, 选择框_日}, "2|4|1"},
      {{选择框_五, 选择框_六}, "6|7"},
      {{选择框_星期一}, "2"},
      {{选择框_日}, "1"},
      {{}, ""},
      {{选择框_日, 选择框_六, 选择框_五, 选择框_四, 选择框_三, 选择框_二, 选择框_星期一},
       "2|3|4|5|6|7|1"},
  };
  const Boxes all = {选择框_星期一, 选择框_二, 选择框_三, 选择框_四,
                     选择框_五,     选择框_六, 选择框_日};
  for (const auto& [checked, list] : rows) {
    // The boxes keep their state between rows, so each row clears all seven before checking its
    // own.
    for (auto box : all)
      box->setCheckedState(false);
    for (auto box : checked)
      box->setCheckedState(true);
    EXPECT_EQ(BuildWeekdayList(), list);
  }
}

// An empty action chooser stops every press with the self-closing box, also the one that would
// stop a running countdown.
TEST_F(CountdownTest, AnEmptyActionShowsTheBoxAndChangesNothing) {
  组合框_任务列表->setShownText("");
  press();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "提示：亲爱的，您还未下达任务呢！");
  EXPECT_EQ(boxes[0].text, "亲爱的，您还未下达任务呢！");
  EXPECT_EQ(boxes[0].buttons, std::vector<std::string>{"确定"});
  EXPECT_EQ(boxes[0].defaultButton, 1);
  // The box closes by itself after its 10 ms countdown, with its single button as the default.
  EXPECT_EQ(boxes[0].countdownMs, 10);
  EXPECT_EQ(按钮_执行->caption(), "执行");
  EXPECT_EQ(时钟1->period(), 0);
  expectEnabled(editingControls(), true);

  // Choosing item 1 gives the chooser an action again, so this start succeeds.
  组合框_任务列表->setCurrentItem(1);
  click(*单选框_小时任务);
  setTimes("1", "0", "0");
  press();
  ASSERT_EQ(时钟1->period(), 10);
  // Emptying the action during a running countdown: the press shows the box a second time and
  // leaves the countdown running.
  组合框_任务列表->setShownText("");
  press();
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_EQ(按钮_执行->caption(), "停止") << "the countdown goes on";
  EXPECT_NE(时钟1->period(), 0);
  expectEnabled(editingControls(), false);
}

// Each date chooser is emptied in turn, for each kind, including hourly, which reads no date.
TEST_F(CountdownTest, AnEmptyDateChooserStopsAStartOfEveryKind) {
  for (auto chooser : {组合框_年, 组合框_月, 组合框_日}) {
    for (kit::RadiobuttonsEx* kind : {&*单选框_小时任务, &*单选框EX2, &*单选框EX1}) {
      SCOPED_TRACE(chooser->objectName().toStdString() + " " + kind->caption());
      click(*kind);
      const std::string before = chooser->shownText();
      chooser->setShownText("");
      // The times are left empty on purpose. A refused start must not write the 0s that the
      // "hourly all empty" start writes.
      setTimes("", "", "");
      press();
      EXPECT_EQ(按钮_执行->caption(), "执行");
      EXPECT_EQ(时钟1->period(), 0);
      EXPECT_EQ(组合框_点->shownText(), "") << "no 0 written";
      EXPECT_EQ(标签_提示->caption(), "亲爱的，我等待你的差遣...");
      expectEnabled(editingControls(), true);
      // Restores the chooser, so the next pass has exactly one empty chooser.
      chooser->setShownText(before);
    }
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(CountdownTest, AStartDisablesTheEditorAndAStopEnablesItWithoutTouchingTheState) {
  click(*单选框EX2);
  选择框_星期一->setCheckedState(true);
  setTimes("9", "0", "0");
  press();
  expectEnabled(editingControls(), false);
  expectEnabled(usableControls(), true);
  // 选择框_三 has no entry of its own in editingControls. It follows 分组框EX1.
  EXPECT_FALSE(选择框_三->isEnabled()) << "the weekday boxes go with their group";

  tick();  // Thursday: no match, the search moves on to Friday
  const CountdownState ticked = Countdown;
  press();
  EXPECT_EQ(按钮_执行->caption(), "执行");
  EXPECT_EQ(标签_提示->caption(), kStopped);
  EXPECT_EQ(时钟1->period(), 0);
  expectEnabled(editingControls(), true);
  expectEnabled(usableControls(), true);
  EXPECT_TRUE(选择框_三->isEnabled());
  // The one search tick left the count at -1 and moved SearchDay from Thursday to Friday 08:00.
  // The stop keeps both, and also keeps the Monday list "2".
  EXPECT_EQ(Countdown.RemainingSeconds, -1);
  EXPECT_EQ(Countdown.WeekdayList, "2");
  EXPECT_EQ(show(Countdown.SearchDay), show(at(2017, 5, 26, 8, 0, 0)));

  // An hourly start leaves what the weekly one set.
  click(*单选框_小时任务);
  setTimes("0", "0", "30");
  press();
  EXPECT_EQ(Countdown.RemainingSeconds, 30);
  EXPECT_EQ(Countdown.WeekdayList, ticked.WeekdayList);
  EXPECT_EQ(show(Countdown.TaskTimeToday), show(ticked.TaskTimeToday));
  EXPECT_EQ(show(Countdown.SearchDay), show(ticked.SearchDay));
}

// `ahead` is the distance in seconds from the clock to the single target. `count` is the
// RemainingSeconds the start must give, for example -5 for a target six seconds back.
TEST_F(CountdownTest, SingleAndHourlyTicksCountDownActAtOneAndEnd) {
  struct Row {
    const char* name;
    bool hourly;
    int ahead;  // single: seconds from now to the target
    const char* times[3];
    std::int32_t count;  // at the start
  };
  const Row rows[] = {
      {"single 2 ahead", false, 2, {}, 2},
      {"single 1 ahead", false, 1, {}, 1},
      {"single now", false, 0, {}, 0},
      {"single 6 back", false, -6, {}, -5},
      {"hourly 0/0/0", true, 0, {"0", "0", "0"}, 0},
      {"hourly 0/0/1", true, 0, {"0", "0", "1"}, 1},
      {"hourly 0/0/2", true, 0, {"0", "0", "2"}, 2},
      {"hourly 0/0/4", true, 0, {"0", "0", "4"}, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    restart();
    if (row.hourly) {
      click(*单选框_小时任务);
      setTimes(row.times[0], row.times[1], row.times[2]);
    } else {
      setSingleTarget(clock.addSeconds(row.ahead));
    }
    press();
    ASSERT_EQ(Countdown.RemainingSeconds, row.count);
    EXPECT_EQ(时钟1->period(), 10);
    // Each pass is one tick a second later. The cap max(count, 1) allows a single tick for counts
    // of 0 or below, which must end at once.
    for (int n = 1;; ++n) {
      SCOPED_TRACE("tick " + std::to_string(n));
      ASSERT_LE(n, std::max(row.count, 1)) << "the countdown never ended";
      tickAfter(1);
      const std::int32_t left = row.count - n;
      EXPECT_EQ(Countdown.RemainingSeconds, left);
      // The action comes only on the tick that leaves 1, and only when the count started at 2 or
      // more. Count 4 acts on tick 3, while counts 1, 0 and -5 end without acting.
      const Shutdowns expected = row.count >= 2 && left <= 1 ? Shutdowns{{1, false}} : Shutdowns{};
      EXPECT_EQ(fake->shutDowns, expected);
      if (left <= 0) {
        EXPECT_EQ(标签_提示->caption(), kEnded);
        EXPECT_EQ(按钮_执行->caption(), "执行");
        EXPECT_EQ(时钟1->period(), 0);
        break;
      }
      EXPECT_EQ(标签_提示->caption(), running("0天0小时0分" + std::to_string(left) + "秒"));
      EXPECT_EQ(按钮_执行->caption(), "停止");
      // After the first tick the period is 1000 ms, one tick per counted second.
      EXPECT_EQ(时钟1->period(), 1000);
    }
  }
}

TEST_F(CountdownTest, AfterAnEndByItselfTheEditorStaysDisabledUntilAStop) {
  click(*单选框_小时任务);
  setTimes("0", "0", "1");
  press();
  tick();
  ASSERT_EQ(按钮_执行->caption(), "执行");
  // Ending by itself only turns the caption back to 执行. The editor stays as locked as it was
  // during the countdown.
  expectEnabled(editingControls(), false);
  expectEnabled(usableControls(), true);

  setTimes("0", "0", "9");  // as a selected task would leave them
  press();
  EXPECT_EQ(按钮_执行->caption(), "停止");
  EXPECT_EQ(标签_提示->caption(), kStarted);
  EXPECT_EQ(时钟1->period(), 10);
  EXPECT_EQ(Countdown.RemainingSeconds, 9);
  expectEnabled(editingControls(), false);
  press();
  EXPECT_EQ(按钮_执行->caption(), "执行");
  expectEnabled(editingControls(), true);
}

// What is carried out is read on the tick of the action, not at the start.
TEST_F(CountdownTest, TheActionFollowsTheChooserAndTheForceBoxOnTheTickOfTheAction) {
  // `pickedAtStart` and `setDuring` are action items: 1 powers off (mode 1), 2 restarts (mode 2),
  // 3 sleeps (mode 4), and 4 opens the reminder window instead of calling the shell.
  struct Row {
    const char* name;
    int pickedAtStart;
    bool forcedAtStart;
    int setDuring;           // 0 leaves the action
    const char* textDuring;  // nullptr leaves the shown text
    bool toggleForce;
    Shutdowns expected;
    bool reminder;
  };
  const Row rows[] = {
      {"force checked meanwhile", 1, false, 0, nullptr, true, {{1, true}}, false},
      {"power off turned restart", 1, false, 2, nullptr, false, {{2, false}}, false},
      {"sleep with force cleared", 3, true, 0, nullptr, true, {{4, false}}, false},
      {"restart turned remind", 2, false, 4, nullptr, false, {}, true},
      {"an unknown text", 1, false, 0, "关机了", false, {}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    restart();
    pickAction(row.pickedAtStart);
    选择框_强制执行->setCheckedState(row.forcedAtStart);
    click(*单选框_小时任务);
    // With 3 seconds, the first tick leaves 2 and the following one leaves 1, which is the tick
    // that acts. The changes made in between are what it must read.
    setTimes("0", "0", "3");
    press();
    tick();
    ASSERT_EQ(Countdown.RemainingSeconds, 2);
    if (row.setDuring) 组合框_任务列表->setCurrentItem(row.setDuring);
    if (row.textDuring) 组合框_任务列表->setShownText(row.textDuring);
    if (row.toggleForce) click(*选择框_强制执行);
    ASSERT_TRUE(fake->shutDowns.empty());
    tickAfter(1);
    EXPECT_EQ(fake->shutDowns, row.expected);
    // Only the reminder action loads the reminder window. A shell action or an unknown chooser
    // text leaves it closed.
    EXPECT_EQ(rt::isLoaded(reminder_window::ReminderWindow), row.reminder);
    EXPECT_EQ(标签_提示->caption(), running("0天0小时0分1秒"));
    // This tick leaves 0 and ends the countdown. The record must not gain a second entry.
    tickAfter(1);
    EXPECT_EQ(按钮_执行->caption(), "执行");
    EXPECT_EQ(fake->shutDowns, row.expected) << "one action per countdown";
  }
}

// A task picked in the list moves the kind buttons, and with them the way the next tick goes;
// the count itself stays the countdown's.
class TaskSelectedDuringACountdown : public CountdownTest {
 protected:
  // The four tasks appear in the list as rows 1 to 4, in insert order. leixing 1, 2 and 3 are the
  // single, weekly and hourly kinds, and the 任务 column is the action item.
  void SetUp() override {
    CountdownTest::SetUp();
    storeTasksAndShowList(
        "INSERT INTO renwu (leixing, name, 年, 月, 日, 点, 分, 秒, 任务, 星期, 内容) VALUES "
        "(1, '单次', 2030, 1, 1, 9, 0, 0, 1, NULL, ''),"
        "(2, '星期', NULL, NULL, NULL, 9, 0, 0, 2, '2|4', ''),"
        "(3, '小时', NULL, NULL, NULL, 0, 0, 5, 3, NULL, ''),"
        "(1, '提醒', 2030, 6, 7, 7, 15, 30, 4, NULL, '喝水')");
  }
};

// A weekly start with no weekday checked searches, moving the count to -1 and then -2. After a
// single (row 1) or hourly (row 3) task is selected, the next tick counts as that kind: -3 is at
// most 0, so it ends with no action.
TEST_F(TaskSelectedDuringACountdown, ASingleOrHourlyTaskEndsAWeeklySearch) {
  for (const int row : {1, 3}) {
    SCOPED_TRACE(超级列表框EX1->cellText(row, 2));
    click(*单选框EX2);
    press();
    tick();
    tick();
    ASSERT_EQ(标签_提示->caption(), kSearching);
    clickRow(row);
    ASSERT_EQ(单选框EX2->selected(), false);
    tick();
    EXPECT_EQ(标签_提示->caption(), kEnded);
    EXPECT_EQ(按钮_执行->caption(), "执行");
    EXPECT_EQ(时钟1->period(), 0);
    EXPECT_EQ(Countdown.RemainingSeconds, -3);
    EXPECT_TRUE(fake->shutDowns.empty());
    press();  // a new start, and a stop to enable the editor
    press();
  }
}

// A single countdown of 5 is at 4 when weekly row 2 is selected. The count keeps going from 3, the
// hint switches to the weekly form, and the restart action (mode 2) comes when 1 is left.
TEST_F(TaskSelectedDuringACountdown, AWeeklyTaskKeepsCountingWithItsActionAndTheWeeklyText) {
  setSingleTarget(clock.addSeconds(5));
  press();
  tick();
  ASSERT_EQ(标签_提示->caption(), running("0天0小时0分4秒"));
  clickRow(2);
  ASSERT_TRUE(单选框EX2->selected());
  ASSERT_EQ(组合框_任务列表->shownText(), "重启");
  tickAfter(1);
  EXPECT_EQ(Countdown.RemainingSeconds, 3) << "the same count goes on";
  EXPECT_EQ(标签_提示->caption(), runningWeekly("", "0天0小时0分3秒"));
  tickAfter(1);
  tickAfter(1);
  EXPECT_EQ(fake->shutDowns, (Shutdowns{{2, false}}));
  EXPECT_EQ(标签_提示->caption(), runningWeekly("", "0天0小时0分1秒"));
  // A weekly countdown does not end by itself; with no weekday list of its own it searches.
  tickAfter(1);
  EXPECT_EQ(标签_提示->caption(), kSearching);
  EXPECT_EQ(按钮_执行->caption(), "停止");
  EXPECT_NE(时钟1->period(), 0);
}

// The list stays usable during a countdown. A selection rewrites the editor, the disabled
// controls included, and leaves the countdown's own values alone; so the task selected last
// decides what the tick carries out.
TEST_F(TaskSelectedDuringACountdown, TheTaskSelectedLastDecidesTheActionAndTheCountStays) {
  // An hourly countdown of 4 with the power-off action. After the first tick 3 is left, and the
  // selections that follow must leave all six countdown values as `before` records them.
  pickAction(1);
  click(*单选框_小时任务);
  setTimes("0", "0", "4");
  press();
  tick();
  ASSERT_EQ(Countdown.RemainingSeconds, 3);
  const std::string before = stateText(Countdown);
  EXPECT_TRUE(超级列表框EX1->isEnabled());

  clickRow(2);
  EXPECT_TRUE(单选框EX2->selected());
  EXPECT_TRUE(选择框_星期一->checked());
  EXPECT_TRUE(选择框_三->checked());
  EXPECT_EQ(组合框_点->shownText(), "9");
  EXPECT_EQ(组合框_任务列表->shownText(), "重启");

  // Row 4 is a single reminder task. Its date, time, action and content overwrite the editor, even
  // though the editing controls stay disabled.
  clickRow(4);
  EXPECT_TRUE(单选框EX1->selected());
  EXPECT_FALSE(单选框EX2->selected());
  EXPECT_FALSE(单选框_小时任务->selected());
  const std::pair<kit::ComboboxEx*, const char*> shown[] = {
      {&*组合框_年, "2030"}, {&*组合框_月, "6"},  {&*组合框_日, "7"},
      {&*组合框_点, "7"},    {&*组合框_分, "15"}, {&*组合框_秒, "30"}};
  for (const auto& [chooser, text] : shown)
    EXPECT_EQ(chooser->shownText(), text) << chooser->objectName().toStdString();
  EXPECT_EQ(组合框_任务列表->shownText(), "提醒");
  EXPECT_EQ(编辑框_内容->content(), "喝水");
  EXPECT_EQ(标签_提示->caption(), "亲爱的，我等待你的差遣......");
  expectEnabled(editingControls(), false);
  EXPECT_EQ(stateText(Countdown), before);

  tickAfter(1);
  EXPECT_EQ(标签_提示->caption(), running("0天0小时0分2秒")) << "the same count goes on";
  // This tick leaves 1 and acts with the task selected last: the reminder opens with that task's
  // content, and no shell action is recorded.
  tickAfter(1);
  EXPECT_TRUE(fake->shutDowns.empty()) << "the first task's 关机 is not carried out";
  ASSERT_TRUE(rt::isLoaded(reminder_window::ReminderWindow));
  EXPECT_EQ(reminder_window::标签EX1->caption(), "喝水");
}

class WeeklyCountdown : public CountdownTest {
 protected:
  // The clock is set before the press, so the search begins on `now`'s day, at `now`'s time.
  void startWeekly(rt::DateTime now, std::vector<kit::ChoiceboxEx*> weekdays, const char* hour) {
    clock = now;
    click(*单选框EX2);
    for (kit::ChoiceboxEx* box : weekdays)
      box->setCheckedState(true);
    setTimes(hour, "0", "0");
    press();
  }

  // Fires ticks as a running timer brings them, each when the period set before it runs out
  // (10 ms: within the same second; 1000 ms: one second later), up to the next action; the
  // clock at the action, or nullopt when none came within `limit` ticks.
  std::optional<rt::DateTime> runToTheNextAction(long limit) {
    rt::Timer& timer = *时钟1;
    const std::size_t actions = fake->shutDowns.size();
    for (long i = 0; i < limit; ++i) {
      clock = clock.addSeconds(timer.period() / 1000);
      timer.fire();
      // A new entry in the shell record marks the action. The clock returned is the one that tick
      // read.
      if (fake->shutDowns.size() != actions) return clock;
    }
    return std::nullopt;
  }
};

// Monday and Wednesday at 09:00, started on Monday at 08:00: every occurrence comes at 09:00,
// the later ones as well as the first.
TEST_F(WeeklyCountdown, EachOccurrenceActsOneSecondBeforeItsTime) {
  // From Monday 08:00, the first tick finds Monday 09:00, giving 3600 s, because the tick falls in
  // the press's second.
  startWeekly(kMonday8, {&*选择框_星期一, &*选择框_三}, "9");
  tick();  // 10 ms after the press, in the same second
  EXPECT_EQ(show(Countdown.TargetTime), show(at(2017, 5, 22, 9, 0, 0)));
  EXPECT_EQ(Countdown.RemainingSeconds, 3600);
  EXPECT_EQ(标签_提示->caption(), runningWeekly("星期一", "0天1小时0分0秒"));
  EXPECT_EQ(时钟1->period(), 1000);

  struct Occurrence {
    rt::DateTime target;
    const char* name;
  };
  const Occurrence occurrences[] = {{at(2017, 5, 22, 9, 0, 0), "星期一"},
                                    {at(2017, 5, 24, 9, 0, 0), "星期三"},
                                    {at(2017, 5, 29, 9, 0, 0), "星期一"}};
  for (const Occurrence& o : occurrences) {
    SCOPED_TRACE(show(o.target));
    const std::optional<rt::DateTime> acted = runToTheNextAction(6 * 86400);
    ASSERT_TRUE(acted) << "no action within six days";
    // The action comes on the tick that leaves 1, a second before the target. Each later
    // occurrence is searched after the one before it has passed.
    EXPECT_EQ(show(*acted), show(o.target.addSeconds(-1)));
    EXPECT_EQ(show(Countdown.TargetTime), show(o.target));
    EXPECT_EQ(std::string(Countdown.RunningWeekdayName), o.name);
    EXPECT_EQ(标签_提示->caption(), runningWeekly(o.name, "0天0小时0分1秒"));
  }
  // Each occurrence is recorded as mode 1 without force: the action and force box the program
  // starts with, unchanged during the test.
  EXPECT_EQ(fake->shutDowns, (Shutdowns{{1, false}, {1, false}, {1, false}}));
  EXPECT_EQ(按钮_执行->caption(), "停止");
}

// Sunday is code 1, the box 日, and the week's last in the list: found on its own, after a
// Saturday night's midnight, and after a Saturday occurrence; each acts a second before its time.
TEST_F(WeeklyCountdown, SundayIsFoundAlsoAcrossSaturdayMidnight) {
  // Each Row holds the checked boxes, the expected weekday list and the occurrences in the order
  // they must act.
  struct Occurrence {
    rt::DateTime target;
    const char* name;
  };
  struct Row {
    const char* name;
    rt::DateTime start;
    std::vector<rt::Control<kit::ChoiceboxEx>> weekdays;  // outlive a restart
    const char* times[3];
    const char* list;
    std::vector<Occurrence> occurrences;
  };
  // 27 May 2017 is a Saturday, 28 May a Sunday.
  const Row rows[] = {
      {"Sunday morning",
       at(2017, 5, 28, 8, 0, 0),
       {选择框_日},
       {"9", "0", "0"},
       "1",
       {{at(2017, 5, 28, 9, 0, 0), "星期日"}}},
      {"Saturday 23:59:58 for Sunday 00:00:01",
       at(2017, 5, 27, 23, 59, 58),
       {选择框_日},
       {"0", "0", "1"},
       "1",
       {{at(2017, 5, 28, 0, 0, 1), "星期日"}}},
      {"Saturday and Sunday at 23:59:59, from Saturday 23:59:58",
       at(2017, 5, 27, 23, 59, 58),
       {选择框_日, 选择框_六},
       {"23", "59", "59"},
       "7|1",
       {{at(2017, 5, 27, 23, 59, 59), "星期六"}, {at(2017, 5, 28, 23, 59, 59), "星期日"}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    restart();
    clock = row.start;
    click(*单选框EX2);
    for (const auto& box : row.weekdays)
      box->setCheckedState(true);
    setTimes(row.times[0], row.times[1], row.times[2]);
    press();
    // Saturday and Sunday together give "7|1", with Sunday after Saturday, even though 日 is
    // checked first.
    ASSERT_EQ(Countdown.WeekdayList, row.list);
    for (const Occurrence& o : row.occurrences) {
      SCOPED_TRACE(show(o.target));
      // From Saturday 23:59:58, the Sunday 00:00:01 target is three seconds away, so the action
      // comes at 00:00:00, after midnight.
      const std::optional<rt::DateTime> acted = runToTheNextAction(8 * 86400);
      ASSERT_TRUE(acted) << "no action within eight days";
      EXPECT_EQ(show(*acted), show(o.target.addSeconds(-1)));
      EXPECT_EQ(show(Countdown.TargetTime), show(o.target));
      EXPECT_EQ(std::string(Countdown.RunningWeekdayName), o.name);
      EXPECT_EQ(标签_提示->caption(), runningWeekly(o.name, "0天0小时0分1秒"));
    }
    EXPECT_EQ(fake->shutDowns, Shutdowns(row.occurrences.size(), {1, false}));
    EXPECT_EQ(按钮_执行->caption(), "停止");
  }
}

// Started after Monday's time: one day per tick, Tuesday to Sunday, then the next Monday.
TEST_F(WeeklyCountdown, APassedTimeSearchesOnToTheNextWeek) {
  // Monday 09:00 has already passed at 10:00, so each tick moves the search one day on, from
  // Tuesday to the next Monday.
  startWeekly(at(2017, 5, 22, 10, 0, 0), {&*选择框_星期一}, "9");
  for (int day = 23; day <= 29; ++day) {
    SCOPED_TRACE(day);
    // The clock passes into the next second during the search; the target keeps its time.
    if (day == 26) clock = clock.addSeconds(1);
    tick();
    EXPECT_EQ(标签_提示->caption(), kSearching);
    // SearchDay keeps the 10:00 of the press even after the clock moved on a second on day 26.
    EXPECT_EQ(show(Countdown.SearchDay), show(at(2017, 5, day, 10, 0, 0)));
    EXPECT_EQ(时钟1->period(), 10);
  }
  // The eighth tick finds Monday 29 09:00. From Monday 22 10:00:01 that is 7 days minus 1 h 1 s,
  // which is 601199 s, and shows as 6 days 22 h 59 min 59 s.
  tick();
  EXPECT_EQ(时钟1->period(), 1000);
  EXPECT_EQ(show(Countdown.TargetTime), show(at(2017, 5, 29, 9, 0, 0)));
  EXPECT_EQ(Countdown.RemainingSeconds, 7 * 86400 - 3600 - 1);
  EXPECT_EQ(std::string(Countdown.RunningWeekdayName), "星期一");
  EXPECT_EQ(标签_提示->caption(), runningWeekly("星期一", "6天22小时59分59秒"));
}

// With no weekday, every tick is a search tick: the count goes -1, -2, and so on, the period stays
// 10 ms, and only a press ends it.
TEST_F(WeeklyCountdown, NoWeekdaySearchesUntilStopped) {
  startWeekly(kMonday8, {}, "9");
  for (int n = 1; n <= 5; ++n) {
    tick();
    EXPECT_EQ(标签_提示->caption(), kSearching);
    EXPECT_EQ(Countdown.RemainingSeconds, -n);
    EXPECT_EQ(时钟1->period(), 10);
    EXPECT_EQ(按钮_执行->caption(), "停止");
  }
  press();
  EXPECT_EQ(按钮_执行->caption(), "执行");
  EXPECT_TRUE(fake->shutDowns.empty());
}

// Hour 24 gives no time of day: every day matches, none has a target ahead, and the far past
// target never wraps into a positive count.
TEST_F(WeeklyCountdown, AnInvalidTimeOfDayKeepsSearchingAndNeverActs) {
  // Hour 24 with all seven days checked: TaskTimeToday is invalid, so no day yields a target
  // ahead.
  startWeekly(kMonday8,
              {&*选择框_星期一, &*选择框_二, &*选择框_三, &*选择框_四, &*选择框_五, &*选择框_六,
               &*选择框_日},
              "24");
  ASSERT_EQ(show(Countdown.TaskTimeToday), show(rt::DateTime::invalid()));
  for (int n = 1; n <= 14; ++n) {
    SCOPED_TRACE(n);
    tickAfter(1);
    EXPECT_EQ(标签_提示->caption(), kSearching);
    EXPECT_EQ(show(Countdown.TargetTime), show(rt::DateTime::invalid()));
    EXPECT_EQ(Countdown.RemainingSeconds, kMinCount);
    // Each tick moves SearchDay one day from the Monday of the press, so n ticks stand n days on.
    EXPECT_EQ(show(Countdown.SearchDay), show(kMonday8.addDays(n)));
  }
  EXPECT_TRUE(fake->shutDowns.empty());
  EXPECT_EQ(按钮_执行->caption(), "停止");
}

// Counts that do not fit 32 bits keep the nearest end of the range.
TEST_F(CountdownTest, ATypedYearThatClampsTo100EndsAtTheFirstTickWithoutAction) {
  // Restriction 0 lets letters be typed into the year chooser.
  ASSERT_EQ(组合框_年->inputRestriction(), 0);
  type(*组合框_年, "abc");
  ASSERT_EQ(组合框_年->shownText(), "abc");
  press();
  // "abc" becomes year 100, whose distance to 2017 does not fit 32 bits, so the count starts at
  // kMinCount.
  EXPECT_EQ(Countdown.TargetTime.year(), 100);
  EXPECT_EQ(Countdown.RemainingSeconds, kMinCount);
  tick();
  // Decrementing kMinCount stays at kMinCount rather than wrapping to kMaxCount, so the countdown
  // ends (count at most 0) with no action.
  EXPECT_EQ(Countdown.RemainingSeconds, kMinCount) << "the decrement stays at the end";
  EXPECT_EQ(标签_提示->caption(), kEnded);
  EXPECT_EQ(按钮_执行->caption(), "执行");
  EXPECT_TRUE(fake->shutDowns.empty());
}

TEST_F(CountdownTest, AnHourlyDurationBeyondTheRangeSaturates) {
  click(*单选框_小时任务);
  ASSERT_EQ(组合框_点->inputRestriction(), 0);
  // 600000 hours is 2.16e9 s, above kMaxCount's 2147483647, so the count saturates.
  type(*组合框_点, "600000");
  组合框_分->setShownText("0");
  组合框_秒->setShownText("0");
  press();
  EXPECT_EQ(Countdown.RemainingSeconds, kMaxCount);
  tick();
  // One tick leaves 2147483646. 24855 days is 2147472000 s, and the remaining 11646 s are 3 h 14
  // min 6 s.
  EXPECT_EQ(标签_提示->caption(), running("24855天3小时14分6秒"));
}

TEST(FormatRemainingTime, DaysHoursMinutesSeconds) {
  // 90061 is 86400 + 3600 + 60 + 1. kMaxCount leaves 11647 s after its 24855 days, which is 3 h 14
  // min 7 s.
  const std::pair<std::int32_t, const char*> rows[] = {
      {1, "0天0小时0分1秒"},
      {59, "0天0小时0分59秒"},
      {3600, "0天1小时0分0秒"},
      {86399, "0天23小时59分59秒"},
      {86400, "1天0小时0分0秒"},
      {90061, "1天1小时1分1秒"},
      {kMaxCount, "24855天3小时14分7秒"},
  };
  for (const auto& [count, text] : rows)
    EXPECT_EQ(FormatRemainingTime(count), text) << count;
}

// The whole road with the real shut-down service: the buttons set an hourly countdown of two
// seconds with 关机, and the tick powers off through logind, here the mock on a private bus.
class CountdownPowerOffTest : public CountdownTest {
 protected:
  void SetUp() override {
    // Skips CountdownTest::SetUp and calls ProgramTest::SetUp directly, so the program starts only
    // after the private bus, the mock and the real shell are in place.
    ProgramTest::SetUp();
    // Before anything reaches D-Bus: the system bus is ours.
    const QString error = bus.start();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // bus.start must have pointed DBUS_SYSTEM_BUS_ADDRESS at the private bus. logindBus reads that
    // variable on every call, so the program's logind calls go there.
    ASSERT_EQ(qgetenv("DBUS_SYSTEM_BUS_ADDRESS").toStdString(), bus.address().toStdString());
    ASSERT_TRUE(bus.address().startsWith(QStringLiteral("unix:path=") + bus.directory().path()))
        << bus.address().toStdString();
    own = QDBusConnection::connectToBus(bus.address(), QStringLiteral("countdown-test"));
    ASSERT_TRUE(own.isConnected());
    // Compares bus ids to prove that logindBus and the test's own connection reach the same bus.
    ASSERT_EQ(testing_support::busId(shell::logindBus()).toStdString(),
              testing_support::busId(own).toStdString())
        << "the service is not on the private bus";
    ASSERT_TRUE(mock.start(bus.address(), own));
    system = shell::makeSystemShell();
    // Installs the system shell in place of the recording fake, so shutDown goes through
    // logindShutDown.
    shell::setShell(system.get());
    setClock(kThursday8);
    start();
  }

  void TearDown() override {
    // The fake goes back in before the base teardown, because `system` and the bus go away below.
    // The mock stops first, then the own connection is dropped and disconnected by name, then the
    // bus stops.
    shell::setShell(&*fake);
    CountdownTest::TearDown();
    mock.stop();
    own = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(QStringLiteral("countdown-test"));
    bus.stop();
  }

  static std::vector<std::string> mockCalls() {
    // Asks the mock over the same connection the program uses, which is the one the mock records
    // on.
    return testing_support::mockCalls(shell::logindBus());
  }

  testing_support::PrivateBus bus;
  testing_support::MockLogind mock;
  QDBusConnection own{QString()};
  std::unique_ptr<shell::Shell> system;
};

TEST_F(CountdownPowerOffTest, AnHourlyCountdownPowersOffOnceThroughLogind) {
  // Starts from an empty call record, so only this countdown's calls are compared.
  testing_support::clearMockCalls(shell::logindBus());
  pickAction(1);
  ASSERT_EQ(组合框_任务列表->shownText(), "关机");
  click(*单选框_小时任务);
  setTimes("0", "0", "2");
  press();
  ASSERT_EQ(时钟1->period(), 10);
  // The count starts at 2, so this tick leaves 1 and already acts. The next tick ends the
  // countdown.
  tick();
  EXPECT_EQ(标签_提示->caption(), running("0天0小时0分1秒"));
  tickAfter(1);
  EXPECT_EQ(按钮_执行->caption(), "执行");
  // Without force, the inhibitors are listed before the power-off. The single PowerOff shows that
  // the countdown acted once.
  EXPECT_EQ(mockCalls(),
            (std::vector<std::string>{"CanPowerOff()", "ListInhibitors()", "PowerOff(true)"}));
  // The recording fake is not installed during this test, so it must record nothing.
  EXPECT_TRUE(fake->shutDowns.empty()) << "the real service, not the recording one";
}

}  // namespace
