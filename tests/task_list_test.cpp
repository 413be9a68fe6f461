// The task list end to end: its columns, its lines from rows put straight into the task file,
// the kind text carried over, a click on a line copying the task into the editor, the
// highlighted line being the one that 删 deletes, and rebuilds that process pending events
// (also one started while another one does).
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QHeaderView>
#include <functional>

#include "app/handlers.h"
#include "support/program_fixture.h"
#include "support/task_db_helpers.h"

using namespace main_window;
using testing_support::clickLine;
using testing_support::columnTexts;
using testing_support::editorState;
using testing_support::execSql;
using testing_support::kInsert;
using testing_support::listLines;
using testing_support::pickAction;
using testing_support::ProgramTest;
using Lines = std::vector<std::string>;

namespace {

constexpr const char* kStartHint = "亲爱的，我等待你的差遣...";
constexpr const char* kSelectedHint = "亲爱的，我等待你的差遣......";

// Notes each pass of the event loop with the list's column count then, and can do something
// in a given pass. The event dispatcher says "awake" once at the start of every pass.
class LoopPasses {
 public:
  explicit LoopPasses(int atPass = 0, std::function<void()> action = {}) {
    connection_ = QObject::connect(QAbstractEventDispatcher::instance(),
                                   &QAbstractEventDispatcher::awake, [this, atPass, action] {
                                     columns.push_back(超级列表框EX1->columnCountEx());
                                     if (static_cast<int>(columns.size()) == atPass) action();
                                   });
  }
  ~LoopPasses() { stop(); }
  void stop() { QObject::disconnect(connection_); }
  std::vector<int> columns;

 private:
  QMetaObject::Connection connection_;
};

class TaskListTest : public testing_support::TaskProgramTest {
 protected:
  static void expectThreeColumns() {
    kit::SuperlistboxEx& list = *超级列表框EX1;
    ASSERT_EQ(list.columnCountEx(), 3);
    ASSERT_EQ(list.header()->count(), 3) << "the header's sections";
    const char* titles[] = {"序", "类型", "标题"};
    const int widths[] = {20, 30, 50};
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(list.model()->headerData(c, Qt::Horizontal).toString(),
                QString::fromUtf8(titles[c]))
          << "column " << c + 1;
      EXPECT_EQ(list.cellText(0, c + 1), titles[c]) << "column " << c + 1;
      EXPECT_EQ(list.columnWidth(c), widths[c]) << "column " << c + 1;
    }
  }
};

TEST_F(TaskListTest, AnEmptyTableGivesTheThreeColumnsAndNoLines) {
  startWithRows("");
  expectThreeColumns();
  EXPECT_EQ(listLines(), Lines{});
  openList();
  expectThreeColumns();
  EXPECT_EQ(listLines(), Lines{});
  EXPECT_TRUE(boxes.empty()) << boxes.front().text;
  EXPECT_EQ(标签_提示->caption(), kStartHint);
}

// The first load finds no columns and so processes nothing; a reload processes pending events
// once before each of its three deletions, the first of which removes every column.
TEST_F(TaskListTest, AReloadProcessesPendingEventsOncePerColumn) {
  testing_support::makeTaskDatabase(programDir.path());
  ASSERT_EQ(execSql(dbPath(), kInsert + std::string("(1, 1, 'a', 1, 1, 1, 1, 1, 1, 1, '', '')")),
            "");
  QDir().mkpath(desktopDir);
  {
    LoopPasses passes;
    StartProgram(programDir.path().toStdString());
    passes.stop();
    EXPECT_EQ(passes.columns, std::vector<int>{});
  }
  expectThreeColumns();
  LoopPasses passes;
  click(*按钮_任务列表);
  passes.stop();
  EXPECT_EQ(passes.columns, (std::vector<int>{3, 0, 0}));
  expectThreeColumns();
  EXPECT_EQ(listLines(), Lines{"1|单次|a"});
}

TEST_F(TaskListTest, TheKindTextCarriesOverFromTheNearestEarlierRow) {
  startWithRows(
      "(1, 9, 'a', 2001, 1, 1, 1, 1, 1, 1, '2', 'first'),"
      "(2, 2, 'b', NULL, NULL, NULL, 1, 1, 1, 1, '2', ''),"
      "(3, 9, 'c', 2002, 2, 3, 14, 15, 16, 2, '3|5', '九'),"
      "(4, 1, 'd', 2003, 1, 1, 1, 1, 1, 1, NULL, ''),"
      "(5, NULL, 'e', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
      "(6, 3, 'f', 2004, 1, 1, 1, 1, 1, 1, NULL, ''),"
      "(7, 'x', 'g', 2005, 1, 1, 1, 1, 1, 1, NULL, ''),"
      "(8, 1.5, 'h', 2006, 1, 1, 1, 1, 1, 1, NULL, '')");
  openList();
  EXPECT_EQ(listLines(), (Lines{"1||a", "2|星期|b", "3|星期|c", "4|单次|d", "5|单次|e", "6|小时|f",
                                "7|小时|g", "8|小时|h"}));

  // A line without a kind text loads nothing; only the hint is set.
  const std::string before = editorState();
  clickLine(1);
  EXPECT_EQ(editorState(), before);
  EXPECT_EQ(标签_提示->caption(), kSelectedHint);

  // The kind comes from the line's text, not from leixing.
  clickLine(3);
  EXPECT_EQ(超级列表框EX1->currentRow(), 3);
  const std::string date =
      组合框_年->shownText() + "," + 组合框_月->shownText() + "," + 组合框_日->shownText();
  EXPECT_EQ(editorState(),
            "星期 [" + date + ",14,15,16] weekdays=0101000 action=2:重启 text hidden:九");
}

// Each step selects a line and finds the editor as the user then sees it; the steps run in
// order, so what a kind leaves untouched shows the earlier step's values.
TEST_F(TaskListTest, SelectingALineCopiesTheTaskIntoTheEditorInItsMode) {
  startWithRows(
      "(1, 1, 'one', 2031, 7, 8, 9, 10, 11, 4, '3', '喝水'),"
      "(2, 2, 'two', NULL, NULL, NULL, 12, 13, 14, 2.7, '2|4|1', 'w'),"
      "(3, 2, 'three', 2099, 9, 9, 1, 2, 3, 3, '|2||7', ''),"
      "(4, 2, 'four', NULL, NULL, NULL, 4, 5, 6, NULL, NULL, NULL),"
      "(5, 3, 'five', 2040, 1, 2, 3, 4, 5, '', NULL, 'h')");
  openList();
  ASSERT_EQ(listLines(),
            (Lines{"1|单次|one", "2|星期|two", "3|星期|three", "4|星期|four", "5|小时|five"}));
  struct Step {
    int line;
    const char* editor;
  } steps[] = {
      {1, "单次 [2031,7,8,9,10,11] weekdays=0000000 action=4:提醒 text shown:喝水"},
      // 2.7 selects item 2, and the weekly kind keeps the year, month and day shown.
      {2, "星期 [2031,7,8,12,13,14] weekdays=1010001 action=2:重启 text hidden:w"},
      {3, "星期 [2031,7,8,1,2,3] weekdays=1000010 action=3:睡眠 text hidden:"},
      // No weekday and no action in the row: every box unchecked, the action kept.
      {4, "星期 [2031,7,8,4,5,6] weekdays=0000000 action=3:睡眠 text hidden:"},
      {5, "小时 [2040,1,2,3,4,5] weekdays=0000000 action=3:睡眠 text hidden:h"},
      {1, "单次 [2031,7,8,9,10,11] weekdays=0000000 action=4:提醒 text shown:喝水"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE("line " + std::to_string(s.line));
    标签_提示->setCaption("");
    clickLine(s.line);
    EXPECT_EQ(超级列表框EX1->currentRow(), s.line);
    EXPECT_EQ(editorState(), s.editor);
    EXPECT_EQ(标签_提示->caption(), kSelectedHint);
  }
  EXPECT_EQ(组合框_年->inputRestriction(), 1) << "the single kind makes the choosers pick-only";
  EXPECT_TRUE(boxes.empty());
}

TEST_F(TaskListTest, ALineWhoseRowHasGoneEmptiesTheEditorInItsMode) {
  startWithRows(
      "(1, 1, 'one', 2031, 7, 8, 9, 10, 11, 1, NULL, 'keep'),"
      "(2, 2, 'two', NULL, NULL, NULL, 12, 13, 14, 2, '2|3', 'x'),"
      "(3, 3, 'three', 2040, 1, 2, 3, 4, 5, 3, NULL, 'y')");
  openList();
  clickLine(1);
  clickLine(2);
  ASSERT_EQ(editorState(), "星期 [2031,7,8,12,13,14] weekdays=1100000 action=2:重启 text hidden:x");
  ASSERT_EQ(execSql(dbPath(), "DELETE FROM renwu WHERE id IN (2, 3)"), "");

  标签_提示->setCaption("");
  clickLine(2);
  EXPECT_EQ(editorState(), "星期 [2031,7,8,,,] weekdays=0000000 action=2:重启 text hidden:");
  EXPECT_EQ(标签_提示->caption(), kSelectedHint);
  clickLine(3);
  EXPECT_EQ(editorState(), "小时 [,,,,,] weekdays=0000000 action=2:重启 text hidden:");
  EXPECT_EQ(listLines(), (Lines{"1|单次|one", "2|星期|two", "3|小时|three"}))
      << "nothing reloads the list";
  EXPECT_TRUE(boxes.empty());
}

// A rebuild asked for while another processes pending events runs after that one has ended,
// so that the list keeps exactly its three columns.
TEST_F(TaskListTest, ARebuildStartedDuringAnotherRunsAfterIt) {
  startWithRows(
      "(1, 1, 'one', 2031, 7, 8, 9, 10, 11, 1, NULL, ''),"
      "(2, 2, 'two', NULL, NULL, NULL, 12, 13, 14, 2, '2|3', '')");
  struct Case {
    const char* label;
    int atPass;
    void (*inner)();
  } cases[] = {
      {"a queued call of the rebuild, posted in the first pass", 1,
       [] {
         QMetaObject::invokeMethod(
             qApp, [] { LoadTaskList(); }, Qt::QueuedConnection);
       }},
      // After the outer rebuild's first deletion, when an inner one would do the most harm.
      {"a click on the list button in the second pass", 2, [] { click(*按钮_任务列表); }},
      {"a direct call in the third pass", 3, [] { LoadTaskList(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    if (按钮_任务列表->caption() != "任务列表》") click(*按钮_任务列表);
    LoopPasses passes(c.atPass, c.inner);
    click(*按钮_任务列表);
    passes.stop();
    // Three passes of the outer rebuild, then three of the inner one, which finds the
    // outer's three columns in place.
    EXPECT_EQ(passes.columns, (std::vector<int>{3, 0, 0, 3, 0, 0}));
    expectThreeColumns();
    EXPECT_EQ(listLines(), (Lines{"1|单次|one", "2|星期|two"}));
    EXPECT_EQ(按钮_任务列表->caption(), "关闭列表《");
    EXPECT_EQ(mainWindow().width(), 450);
  }
}

// The lines the list paints highlighted.
std::vector<int> highlightedLines() {
  kit::SuperlistboxEx& list = *超级列表框EX1;
  std::vector<int> lines;
  for (int row = 1; row <= list.rowCount(); ++row)
    if (list.selectionModel()->isRowSelected(row - 1, {})) lines.push_back(row);
  return lines;
}

void sendMouse(QEvent::Type type, int line, Qt::MouseButton button, Qt::MouseButtons held) {
  kit::SuperlistboxEx& list = *超级列表框EX1;
  QWidget* viewport = list.viewport();
  const QPoint at =
      line ? list.rowRect(line).center() : QPoint(5, viewport->height() - 5);  // below the lines
  QMouseEvent event(type, at, viewport->mapToGlobal(at), button, held, Qt::NoModifier);
  QApplication::sendEvent(viewport, &event);
}

// What the user sees highlighted is what "删" deletes, whichever way the highlight could have
// been moved on the way there.
TEST_F(TaskListTest, DeleteRemovesTheHighlightedTask) {
  startWithRows(
      "(1, 1, 'one', 2031, 7, 8, 9, 10, 11, 1, NULL, ''),"
      "(2, 2, 'two', NULL, NULL, NULL, 12, 13, 14, 2, '2|3', ''),"
      "(3, 3, 'three', 2040, 1, 2, 3, 4, 5, 3, NULL, ''),"
      "(4, 1, 'four', 2032, 1, 1, 1, 1, 1, 1, NULL, '')");
  openList();
  ASSERT_EQ(listLines(), (Lines{"1|单次|one", "2|星期|two", "3|小时|three", "4|单次|four"}));
  kit::SuperlistboxEx& list = *超级列表框EX1;
  struct Step {
    const char* input;
    std::function<void()> act;
  } steps[] = {
      {"a click on line 1", [] { clickLine(1); }},
      {"a press on line 2 dragged over line 4 and released below the lines",
       [] {
         sendMouse(QEvent::MouseButtonPress, 2, Qt::LeftButton, Qt::LeftButton);
         sendMouse(QEvent::MouseMove, 4, Qt::NoButton, Qt::LeftButton);
         sendMouse(QEvent::MouseMove, 0, Qt::NoButton, Qt::LeftButton);
         sendMouse(QEvent::MouseButtonRelease, 0, Qt::LeftButton, Qt::NoButton);
       }},
      {"a right click on line 3",
       [] {
         sendMouse(QEvent::MouseButtonPress, 3, Qt::RightButton, Qt::RightButton);
         sendMouse(QEvent::MouseButtonRelease, 3, Qt::RightButton, Qt::NoButton);
       }},
      {"a click below the lines",
       [] {
         sendMouse(QEvent::MouseButtonPress, 0, Qt::LeftButton, Qt::LeftButton);
         sendMouse(QEvent::MouseButtonRelease, 0, Qt::LeftButton, Qt::NoButton);
       }},
      {"Down twice",
       [&] {
         QTest::keyClick(&list, Qt::Key_Down);
         QTest::keyClick(&list, Qt::Key_Down);
       }},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(highlightedLines(), std::vector<int>{list.currentRow()})
        << "after " << step.input << ": highlighted lines against the current line";
  }
  EXPECT_EQ(list.currentRow(), 2) << "the line last pressed";
  const std::vector<int> shown = highlightedLines();
  ASSERT_EQ(shown.size(), 1u) << "one line highlighted before 删";
  Lines kept = {"one", "two", "three", "four"};
  kept.erase(kept.begin() + (shown[0] - 1));
  answers = {{1, std::nullopt}};  // 确定
  click(*按钮_任务列表1);
  EXPECT_EQ(columnTexts(dbPath(), "name"), kept)
      << "删 must delete the highlighted line " << shown[0];
  EXPECT_EQ(highlightedLines(), std::vector<int>{}) << "the reload leaves no line current";
  EXPECT_EQ(list.currentRow(), 0);
}

}  // namespace
