#include "kit/superlist.h"

#include <QHeaderView>
#include <QMouseEvent>

#include "kit/controls.h"
#include "kit/style.h"

namespace kit {

SuperlistboxEx::SuperlistboxEx(QWidget* parent) : QTreeWidget(parent) {
  setFont(kitFont());
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setAlternatingRowColors(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setAllColumnsShowFocus(true);
  header()->setStretchLastSection(false);
  header()->setSectionsMovable(false);
  header()->setMinimumSectionSize(8);
  setColumnCount(0);
  setHeaderLabels({});
}

void SuperlistboxEx::insertColumn(int width, std::string_view title) {
  ++columns_;
  setColumnCount(columns_);
  headerItem()->setText(columns_ - 1, toQt(title));
  setColumnWidth(columns_ - 1, width);
}

void SuperlistboxEx::deleteColumn(int column) {
  if (column < 1) {
    columns_ = 0;
    setColumnCount(0);
    return;
  }
  if (column > columns_) return;
  // QTreeWidget drops only the last column: shift titles, widths and cells left first.
  auto shift = [&](QTreeWidgetItem* item) {
    for (int c = column - 1; c + 1 < columns_; ++c)
      item->setText(c, item->text(c + 1));
  };
  shift(headerItem());
  for (int c = column - 1; c + 1 < columns_; ++c)
    setColumnWidth(c, columnWidth(c + 1));
  for (int r = 0; r < topLevelItemCount(); ++r)
    shift(topLevelItem(r));
  --columns_;
  setColumnCount(columns_);
}

void SuperlistboxEx::setColumnWidthEx(int column, int width) {
  if (column >= 1 && column <= columns_) setColumnWidth(column - 1, width);
}

void SuperlistboxEx::insertRow() {
  if (batching_)
    batch_.append(new QTreeWidgetItem());
  else
    addTopLevelItem(new QTreeWidgetItem());
}

void SuperlistboxEx::beginRowBatch() {
  batching_ = true;
}

void SuperlistboxEx::endRowBatch() {
  batching_ = false;
  addTopLevelItems(batch_);
  batch_.clear();
}

QTreeWidgetItem* SuperlistboxEx::row(int row) const {
  if (row < 1 || row > rowCount()) return nullptr;
  const int shown = topLevelItemCount();
  return row <= shown ? topLevelItem(row - 1) : batch_[row - 1 - shown];
}

void SuperlistboxEx::deleteAllRows() {
  qDeleteAll(batch_);
  batch_.clear();
  clear();
  currentRow_ = 0;
}

std::string SuperlistboxEx::cellText(int row, int column) const {
  if (column < 1 || column > columns_) return {};
  if (row == 0) return fromQt(headerItem()->text(column - 1));
  const QTreeWidgetItem* item = this->row(row);
  return item ? fromQt(item->text(column - 1)) : std::string();
}

void SuperlistboxEx::setCellText(int row, int column, std::string_view text) {
  QTreeWidgetItem* item = this->row(row);
  if (item && column >= 1 && column <= columns_) item->setText(column - 1, toQt(text));
}

void SuperlistboxEx::refresh() {
  viewport()->update();
}

void SuperlistboxEx::mousePressEvent(QMouseEvent* event) {
  QTreeWidget::mousePressEvent(event);
  if (event->button() != Qt::LeftButton) return;
  if (QTreeWidgetItem* item = itemAt(event->position().toPoint()))
    currentRow_ = indexOfTopLevelItem(item) + 1;
}

void SuperlistboxEx::mouseReleaseEvent(QMouseEvent* event) {
  QTreeWidget::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  QTreeWidgetItem* item = itemAt(at);
  if (!item) return;
  const int row = indexOfTopLevelItem(item) + 1;
  currentRow_ = row;
  emit rowReleased(row, columnAt(at.x()) + 1);
}

}  // namespace kit
