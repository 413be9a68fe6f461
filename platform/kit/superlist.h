// The kit's multi-column list: a QTreeView over a model of our own. Rows and columns count
// from 1; the current row is the line last pressed with the left mouse button, 0 when none,
// and the highlight always shows that row and no other.
#pragma once

#include <QTreeView>
#include <string>
#include <string_view>

namespace kit {

class ListRows;

class SuperlistboxEx : public QTreeView {
  Q_OBJECT
 public:
  explicit SuperlistboxEx(QWidget* parent = nullptr);

  int currentRow() const { return currentRow_; }
  // Appends a column.
  void insertColumn(int width, std::string_view title);
  // c below 1 deletes every column; a c beyond the count deletes nothing.
  void deleteColumn(int column);
  void setColumnWidthEx(int column, int width);
  int columnCountEx() const;
  // Appends an empty row.
  void insertRow();
  // Rows inserted between these two join the list at once at the end: the same rows, without
  // the view's work for each one, their texts converted once when they join.
  void beginRowBatch();
  void endRowBatch();
  // No row is current afterwards.
  void deleteAllRows();
  // Row 0 gives the column title; a row or column that does not exist gives "".
  std::string cellText(int row, int column) const;
  void setCellText(int row, int column, std::string_view text);
  void refresh();

  // The rows the view shows, and where row `row` lies in the viewport (empty when it is not
  // there), for code that clicks rows as a user does.
  int rowCount() const;
  QRect rowRect(int row) const;

  void keyboardSearch(const QString& search) override;

 signals:
  // The left button released over a row; the current row is set before.
  void rowReleased(int row, int column);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

 private:
  void pressRow(int row);
  void showCurrentRow();

  ListRows* rows_;
  int currentRow_ = 0;
  // The left button is down over the list: a row scrolled into sight then would move another
  // row under the pointer before the release.
  bool pressed_ = false;
  int scrollAfterRelease_ = 0;
};

}  // namespace kit
