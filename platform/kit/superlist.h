// The kit's multi-column list over QTreeWidget. Rows and columns count from 1; the current row
// is the line last pressed with the left mouse button, 0 when none.
#pragma once

#include <QTreeWidget>
#include <string>
#include <string_view>

namespace kit {

class SuperlistboxEx : public QTreeWidget {
  Q_OBJECT
 public:
  explicit SuperlistboxEx(QWidget* parent = nullptr);

  int currentRow() const { return currentRow_; }
  // Appends a column.
  void insertColumn(int width, std::string_view title);
  // c below 1 deletes every column; a c beyond the count deletes nothing.
  void deleteColumn(int column);
  void setColumnWidthEx(int column, int width);
  int columnCountEx() const { return columns_; }
  // Appends an empty row.
  void insertRow();
  // Rows inserted between these two join the list at once at the end: the same rows, without
  // the view's work for each one.
  void beginRowBatch();
  void endRowBatch();
  // No row is current afterwards.
  void deleteAllRows();
  // Row 0 gives the column title; a row or column that does not exist gives "".
  std::string cellText(int row, int column) const;
  void setCellText(int row, int column, std::string_view text);
  void refresh();

 signals:
  // The left button released over a row; the current row is set before.
  void rowReleased(int row, int column);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QTreeWidgetItem* row(int row) const;
  int rowCount() const { return topLevelItemCount() + static_cast<int>(batch_.size()); }

  int columns_ = 0;
  int currentRow_ = 0;
  bool batching_ = false;
  QList<QTreeWidgetItem*> batch_;
};

}  // namespace kit
