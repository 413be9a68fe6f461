// The kit's multi-column list on the offscreen platform, driven with QTest: its 1-based
// columns and rows, and its row event, raised only by the left button released over a row.
#include <gtest/gtest.h>

#include <QTest>

#include "kit/superlist.h"

namespace {

class SuperlistTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(400, 300);
    window.show();
  }
  QWidget window;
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
  const QRect second = list->visualItemRect(list->topLevelItem(1));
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

}  // namespace
