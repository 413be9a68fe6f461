#include "kit/superlist.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "kit/controls.h"
#include "kit/list_rows.h"
#include "kit/style.h"

namespace kit {

namespace {

// Whoever asks to select (a key, a drag, Ctrl+A, a screen reader, a model reset), the
// selection becomes the list's current row, whole, or nothing.
class CurrentRowSelection : public QItemSelectionModel {
 public:
  CurrentRowSelection(QAbstractItemModel* model, SuperlistboxEx& list)
      : QItemSelectionModel(model, &list), list_(list) {}

  void select(const QModelIndex&, SelectionFlags) override { showCurrentRow(); }
  void select(const QItemSelection&, SelectionFlags) override { showCurrentRow(); }

 private:
  void showCurrentRow() {
    const int row = list_.currentRow() - 1;
    const int columns = model()->columnCount();
    if (row >= 0 && row < model()->rowCount() && columns > 0)
      QItemSelectionModel::select(
          QItemSelection(model()->index(row, 0), model()->index(row, columns - 1)), ClearAndSelect);
    else
      QItemSelectionModel::select(QItemSelection(), Clear);
  }

  const SuperlistboxEx& list_;
};

}  // namespace

// How each input that Qt's views take by default is decided, so that the highlight is always
// the current row:
// - left press, and left double-click as a second press, over a row: that row becomes current;
//   the left release over a row makes it current and raises the row event;
// - presses and releases of other buttons, left presses and releases off the rows, and mouse
//   moves with a button held (drag selection) change nothing;
// - Up, Down, PageUp, PageDown, Home and End only scroll; Tab and Shift+Tab move the focus
//   away; every other key (letters with their keyboard search, Ctrl+A, Enter) is left to the
//   window;
// - the wheel scrolls; there is no context menu; taking the focus moves no row;
// - any selection asked for otherwise, by a screen reader among others, comes out as the
//   current row (CurrentRowSelection).
SuperlistboxEx::SuperlistboxEx(QWidget* parent) : QTreeView(parent), rows_(new ListRows(this)) {
  setFont(kitFont());
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setAlternatingRowColors(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setAllColumnsShowFocus(true);
  // No scrolling to the current row when it changes: a press would move the line away under
  // the pointer before its release. pressRow scrolls a little later.
  setAutoScroll(false);
  header()->setStretchLastSection(false);
  header()->setSectionsMovable(false);
  header()->setMinimumSectionSize(8);
  setModel(rows_);
  QItemSelectionModel* plain = selectionModel();
  setSelectionModel(new CurrentRowSelection(rows_, *this));
  delete plain;
}

void SuperlistboxEx::insertColumn(int width, std::string_view title) {
  const int place = rows_->columnCount();
  // Born at its width: a section of the default width would widen the header for a moment and
  // show the horizontal scroll bar, which a queued relayout hides again only after the paint.
  header()->setDefaultSectionSize(std::max(width, header()->minimumSectionSize()));
  rows_->appendColumn(toQt(title));
  setColumnWidth(place, width);
  showCurrentRow();
}

void SuperlistboxEx::deleteColumn(int column) {
  const int columns = rows_->columnCount();
  if (columns == 0 || column > columns) return;
  if (column < 1)
    rows_->removeColumns(0, columns - 1);
  else
    rows_->removeColumns(column - 1, column - 1);
  showCurrentRow();
}

void SuperlistboxEx::setColumnWidthEx(int column, int width) {
  if (column >= 1 && column <= rows_->columnCount()) setColumnWidth(column - 1, width);
}

int SuperlistboxEx::columnCountEx() const {
  return rows_->columnCount();
}

void SuperlistboxEx::insertRow() {
  rows_->appendRow();
}

void SuperlistboxEx::beginRowBatch() {
  rows_->setBatching(true);
}

void SuperlistboxEx::endRowBatch() {
  rows_->setBatching(false);
}

void SuperlistboxEx::deleteAllRows() {
  currentRow_ = 0;
  rows_->clear();
}

std::string SuperlistboxEx::cellText(int row, int column) const {
  if (column < 1 || column > rows_->columnCount()) return {};
  if (row == 0) return fromQt(rows_->title(column - 1));
  if (row < 1 || row > rows_->rows()) return {};
  return rows_->text(row, column - 1);
}

void SuperlistboxEx::setCellText(int row, int column, std::string_view text) {
  if (row >= 1 && row <= rows_->rows() && column >= 1 && column <= rows_->columnCount())
    rows_->setText(row, column - 1, text);
}

void SuperlistboxEx::refresh() {
  // The rows laid out now: left to the paint that follows, the layout would ask for yet
  // another paint of the whole list after it.
  executeDelayedItemsLayout();
  viewport()->update();
}

int SuperlistboxEx::rowCount() const {
  return rows_->rowCount();
}

QRect SuperlistboxEx::rowRect(int row) const {
  QRect rect;
  if (row < 1 || row > rowCount()) return rect;
  for (int c = 0; c < rows_->columnCount(); ++c)
    rect |= visualRect(rows_->index(row - 1, c));
  return rect;
}

void SuperlistboxEx::keyboardSearch(const QString&) {}

void SuperlistboxEx::showCurrentRow() {
  const QModelIndex index = rows_->index(currentRow_ - 1, 0);
  // CurrentRowSelection makes any request the current row; these flags say so to a plain one.
  selectionModel()->select(
      index, index.isValid() ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                             : QItemSelectionModel::Clear);
  if (index.isValid())
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  else
    selectionModel()->clearCurrentIndex();
}

void SuperlistboxEx::pressRow(int row) {
  currentRow_ = row;
  showCurrentRow();
  // As Qt's views do: a line only partly in sight scrolls into it once a double-click can no
  // longer follow; while the button is still down, only after the release.
  QTimer::singleShot(QApplication::doubleClickInterval() + 100, this, [this, row] {
    if (currentRow_ != row) return;
    if (pressed_)
      scrollAfterRelease_ = row;
    else
      scrollTo(rows_->index(row - 1, 0));
  });
}

void SuperlistboxEx::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  pressed_ = true;
  scrollAfterRelease_ = 0;
  const QModelIndex index = indexAt(event->position().toPoint());
  if (index.isValid()) pressRow(index.row() + 1);
}

void SuperlistboxEx::mouseDoubleClickEvent(QMouseEvent* event) {
  mousePressEvent(event);
}

void SuperlistboxEx::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  pressed_ = false;
  const int scroll = std::exchange(scrollAfterRelease_, 0);
  const QPoint at = event->position().toPoint();
  const QModelIndex index = indexAt(at);
  if (index.isValid()) {
    const int row = index.row() + 1;
    currentRow_ = row;
    showCurrentRow();
    emit rowReleased(row, columnAt(at.x()) + 1);
  }
  if (scroll != 0 && scroll == currentRow_) scrollTo(rows_->index(scroll - 1, 0));
}

void SuperlistboxEx::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
}

void SuperlistboxEx::keyPressEvent(QKeyEvent* event) {
  static constexpr struct {
    int key;
    QAbstractSlider::SliderAction action;
  } scrolls[] = {
      {Qt::Key_Up, QAbstractSlider::SliderSingleStepSub},
      {Qt::Key_Down, QAbstractSlider::SliderSingleStepAdd},
      {Qt::Key_PageUp, QAbstractSlider::SliderPageStepSub},
      {Qt::Key_PageDown, QAbstractSlider::SliderPageStepAdd},
      {Qt::Key_Home, QAbstractSlider::SliderToMinimum},
      {Qt::Key_End, QAbstractSlider::SliderToMaximum},
  };
  for (const auto& scroll : scrolls) {
    if (event->key() == scroll.key) {
      verticalScrollBar()->triggerAction(scroll.action);
      event->accept();
      return;
    }
  }
  event->ignore();
}

QModelIndex SuperlistboxEx::moveCursor(CursorAction, Qt::KeyboardModifiers) {
  return currentIndex();
}

}  // namespace kit
