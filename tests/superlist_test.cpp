// The kit's multi-column list on the offscreen platform, driven with QTest: its 1-based
// columns and rows, and its row event, raised only by the left button released over a row.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <vector>

#include "kit/controls.h"
#include "kit/superlist.h"

namespace {

class SuperlistTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(400, 300);
    window.show();
  }
  // A list of `height` over a line edit that can take the focus from it.
  kit::SuperlistboxEx* listOverAnEdit(int height) {
    auto* list = new kit::SuperlistboxEx(&window);
    list->setGeometry(0, 0, 300, height);
    next = new QLineEdit(&window);
    next->setGeometry(0, height + 10, 100, 24);
    list->show();
    next->show();
    return list;
  }
  QWidget window;
  QLineEdit* next = nullptr;
  int fired = 0;
};

TEST_F(SuperlistTest, ListColumnsRowsAndItsRowEvent) {
  auto* list = new kit::SuperlistboxEx(&window);
  list->setGeometry(0, 0, 300, 200);
  list->show();
  for (const char* t : {"序", "类型", "标题"})
    list->insertColumn(30, t);
  list->deleteColumn(2);
  EXPECT_EQ(list->columnCountEx(), 2);
  EXPECT_EQ(list->cellText(0, 2), "标题") << "a deletion shifts the later columns left";
  list->deleteColumn(5);
  EXPECT_EQ(list->columnCountEx(), 2) << "a column beyond the count deletes nothing";
  list->deleteColumn(0);
  EXPECT_EQ(list->columnCountEx(), 0) << "a column below 1 deletes all";

  for (const char* t : {"序", "类型", "标题"})
    list->insertColumn(30, t);
  for (int i = 1; i <= 3; ++i) {
    list->insertRow();
    list->setCellText(i, 1, std::to_string(i * 10));
  }
  EXPECT_EQ(list->cellText(0, 1), "序");
  EXPECT_EQ(list->cellText(2, 1), "20");
  EXPECT_EQ(list->cellText(4, 1), "") << "a row past the last reads empty";
  EXPECT_EQ(list->currentRow(), 0);

  int rowInHandler = 0, currentInHandler = 0;
  QObject::connect(list, &kit::SuperlistboxEx::rowReleased, [&](int row, int) {
    ++fired;
    rowInHandler = row;
    currentInHandler = list->currentRow();
  });
  const QRect second = list->rowRect(2);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(rowInHandler, 2);
  EXPECT_EQ(currentInHandler, 2) << "the current row is set before the event";
  QTest::mouseClick(list->viewport(), Qt::RightButton, {}, second.center());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, 190));
  EXPECT_EQ(fired, 1) << "only the left button over a row raises it";
  list->deleteAllRows();
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_EQ(list->cellText(1, 1), "");
}

// The texts of one row as the view shows them, column by column.
std::vector<QString> shownRow(const kit::SuperlistboxEx& list, int row) {
  std::vector<QString> texts;
  for (int c = 0; c < list.model()->columnCount(); ++c)
    texts.push_back(list.model()->index(row - 1, c).data().toString());
  return texts;
}

// Rows that wait in a batch keep their texts as given until they join the list; they must then
// read and show exactly as rows written one by one, whatever the texts and the column changes.
TEST_F(SuperlistTest, BatchedRowsReadAndShowAsRowsWrittenOneByOne) {
  const std::string texts[] = {"",
                               "任务 12",
                               "a\r\nb",
                               "\xEF\xBB\xBF"
                               "bom",
                               "bad \xff\xfe",
                               "cut \xe4\xbd",
                               std::string(300, 'x')};
  auto fill = [&](kit::SuperlistboxEx& list, bool batch) {
    for (const char* t : {"A", "B", "C"})
      list.insertColumn(30, t);
    if (batch) list.beginRowBatch();
    int row = 0;
    for (const std::string& text : texts) {
      list.insertRow();
      ++row;
      list.setCellText(row, 3, "first");
      list.setCellText(row, 1, text);
      list.setCellText(row, 2, std::to_string(row));
      list.setCellText(row, 3, text + "|" + text);  // written again
    }
    if (batch) {
      EXPECT_EQ(list.rowCount(), 0) << "rows join only at the batch's end";
      EXPECT_EQ(list.cellText(2, 1), kit::fromQt(kit::toQt(texts[1])));
      list.endRowBatch();
    }
  };
  kit::SuperlistboxEx single(&window), batched(&window);
  fill(single, false);
  fill(batched, true);
  auto compare = [&](const char* when) {
    ASSERT_EQ(batched.rowCount(), single.rowCount()) << when;
    for (int row = 1; row <= single.rowCount(); ++row) {
      for (int c = 1; c <= single.columnCountEx(); ++c)
        EXPECT_EQ(batched.cellText(row, c), single.cellText(row, c))
            << when << ", row " << row << ", column " << c;
      EXPECT_EQ(shownRow(batched, row), shownRow(single, row)) << when << ", row " << row;
    }
  };
  compare("after the fill");
  EXPECT_EQ(single.cellText(3, 1), "a\nb") << "line breaks read as the kit's texts do";
  EXPECT_EQ(single.cellText(3, 3), "a\nb|a\nb");

  // A column deleted in the middle takes its cells along; a new column starts empty, and the
  // deleted column's texts do not come back with it, not even after a later write to the row.
  for (kit::SuperlistboxEx* list : {&single, &batched}) {
    list->deleteColumn(2);
    list->insertColumn(30, "D");
    list->setCellText(2, 1, "new");
  }
  compare("after a column was replaced");
  EXPECT_EQ(single.cellText(0, 2), "C");
  EXPECT_EQ(single.cellText(2, 2), "任务 12|任务 12");
  EXPECT_EQ(single.cellText(2, 3), "");
  EXPECT_EQ(shownRow(single, 2), (std::vector<QString>{"new", "任务 12|任务 12", ""}));
  EXPECT_EQ(single.cellText(8, 1), "") << "past the last row";
  EXPECT_EQ(single.cellText(1, 4), "") << "past the last column";
}

// The rows the view paints highlighted.
std::vector<int> highlighted(const kit::SuperlistboxEx& list) {
  std::vector<int> rows;
  for (int r = 1; r <= list.rowCount(); ++r)
    if (list.selectionModel()->isRowSelected(r - 1, {})) rows.push_back(r);
  return rows;
}

std::vector<int> only(int row) {
  return row ? std::vector<int>{row} : std::vector<int>{};
}

QPoint rowCentre(const kit::SuperlistboxEx& list, int row) {
  return list.rowRect(row).center();
}

void send(kit::SuperlistboxEx& list, QEvent::Type type, QPoint at, Qt::MouseButton button,
          Qt::MouseButtons held) {
  QMouseEvent event(type, at, list.viewport()->mapToGlobal(at), button, held, Qt::NoModifier);
  QApplication::sendEvent(list.viewport(), &event);
}

// Every way Qt's views move a selection by default, one after the other on one list: only a
// left press or release over a row moves the highlight, and it is always the current row.
TEST_F(SuperlistTest, TheHighlightIsAlwaysTheCurrentRow) {
  kit::SuperlistboxEx* list = listOverAnEdit(200);
  for (const char* t : {"序", "类型", "标题"})
    list->insertColumn(60, t);
  for (int i = 1; i <= 6; ++i) {
    list->insertRow();
    list->setCellText(i, 1, std::to_string(i * 10));
    list->setCellText(i, 3, "task " + std::to_string(i));
  }
  ASSERT_LT(rowCentre(*list, 6).y() + 30, list->viewport()->height()) << "room below the rows";
  const QPoint below(20, list->viewport()->height() - 5);
  QWidget* viewport = list->viewport();
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(list);
  ASSERT_NE(accessible, nullptr);
  ASSERT_NE(accessible->tableInterface(), nullptr);

  struct Step {
    const char* input;
    std::function<void()> act;
    int current;
  } steps[] = {
      {"left click on row 1",
       [&] { QTest::mouseClick(viewport, Qt::LeftButton, {}, rowCentre(*list, 1)); }, 1},
      {"Down twice",
       [&] {
         QTest::keyClick(list, Qt::Key_Down);
         QTest::keyClick(list, Qt::Key_Down);
       },
       1},
      {"End, PageUp, PageDown, Home",
       [&] {
         for (auto k : {Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home})
           QTest::keyClick(list, k);
       },
       1},
      {"typing the start of row 3's text", [&] { QTest::keyClicks(list, "30"); }, 1},
      {"Ctrl+A", [&] { QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier); }, 1},
      {"right click on row 3",
       [&] { QTest::mouseClick(viewport, Qt::RightButton, {}, rowCentre(*list, 3)); }, 1},
      {"middle click on row 4",
       [&] { QTest::mouseClick(viewport, Qt::MiddleButton, {}, rowCentre(*list, 4)); }, 1},
      {"left click below the rows", [&] { QTest::mouseClick(viewport, Qt::LeftButton, {}, below); },
       1},
      {"Ctrl+left click on the current row",
       [&] {
         QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, rowCentre(*list, 1));
       },
       1},
      {"a screen reader selecting row 5", [&] { accessible->tableInterface()->selectRow(4); }, 1},
      {"a screen reader clearing the selection",
       [&] { accessible->tableInterface()->unselectRow(0); }, 1},
      {"left press on row 2",
       [&] {
         send(*list, QEvent::MouseButtonPress, rowCentre(*list, 2), Qt::LeftButton, Qt::LeftButton);
       },
       2},
      {"dragging to row 4",
       [&] { send(*list, QEvent::MouseMove, rowCentre(*list, 4), Qt::NoButton, Qt::LeftButton); },
       2},
      {"releasing over row 4",
       [&] {
         send(*list, QEvent::MouseButtonRelease, rowCentre(*list, 4), Qt::LeftButton, Qt::NoButton);
       },
       4},
      {"left press on row 5, released below the rows",
       [&] {
         send(*list, QEvent::MouseButtonPress, rowCentre(*list, 5), Qt::LeftButton, Qt::LeftButton);
         send(*list, QEvent::MouseMove, below, Qt::NoButton, Qt::LeftButton);
         send(*list, QEvent::MouseButtonRelease, below, Qt::LeftButton, Qt::NoButton);
       },
       5},
      {"double click on row 6",
       [&] { QTest::mouseDClick(viewport, Qt::LeftButton, {}, rowCentre(*list, 6)); }, 6},
      {"a column added", [&] { list->insertColumn(40, "新"); }, 6},
      {"a column deleted", [&] { list->deleteColumn(2); }, 6},
      {"all rows deleted", [&] { list->deleteAllRows(); }, 0},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(list->currentRow(), step.current) << "after " << step.input;
    EXPECT_EQ(highlighted(*list), only(list->currentRow()))
        << "after " << step.input << ": highlighted rows against the current row "
        << list->currentRow();
  }
}

TEST_F(SuperlistTest, TabMovesTheFocusAwayFromTheList) {
  kit::SuperlistboxEx* list = listOverAnEdit(100);
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  list->insertColumn(60, "序");
  list->insertRow();
  list->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), list);
  QTest::keyClick(list, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), next);
}

}  // namespace

// A slow click on the last, partly shown row: held past the moment that row scrolls into
// sight, the release still selects the row pressed, and it is in sight afterwards.
TEST_F(SuperlistTest, ASlowClickOnAPartlyShownRowSelectsThatRow) {
  kit::SuperlistboxEx* list = listOverAnEdit(200);
  list->insertColumn(60, "序");
  for (int i = 1; i <= 25; ++i) {
    list->insertRow();
    list->setCellText(i, 1, std::to_string(i));
  }
  list->refresh();
  QApplication::processEvents();
  // The last row the viewport cuts off at its lower edge, and a point on its sliver.
  int partly = 0;
  for (int r = 1; r <= list->rowCount() && partly == 0; ++r)
    if (list->rowRect(r).bottom() >= list->viewport()->height()) partly = r;
  ASSERT_GT(partly, 0);
  ASSERT_LT(list->rowRect(partly).top(), list->viewport()->height() - 1);
  const QPoint sliver(10, list->viewport()->height() - 1);
  ASSERT_EQ(list->indexAt(sliver).row() + 1, partly);
  int released = 0;
  QObject::connect(list, &kit::SuperlistboxEx::rowReleased, [&](int row, int) { released = row; });

  send(*list, QEvent::MouseButtonPress, sliver, Qt::LeftButton, Qt::LeftButton);
  QTest::qWait(QApplication::doubleClickInterval() + 300);  // held past the scroll's moment
  send(*list, QEvent::MouseButtonRelease, sliver, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(released, partly) << "the release acted on another row than the one pressed";
  EXPECT_EQ(list->currentRow(), partly);
  QApplication::processEvents();
  EXPECT_LE(list->rowRect(partly).bottom(), list->viewport()->height())
      << "the row pressed is in sight after the release";
}
