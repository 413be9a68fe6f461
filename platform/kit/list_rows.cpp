/*
 * Keeps a table's rows for a list model. Each row holds one string and its cells, and each cell is
 * a column id with a start and a length in that string. Rows appended while batching wait
 * unannounced: their cells point into one shared UTF-8 buffer. showWaitingRows decodes them and
 * announces them in one insertion when batching ends or a row is appended unbatched. Column ids
 * come from a counter that is never reset, so removing a column only drops it from columns_; its
 * cells stay in the rows, are ignored, and are discarded when the row is next written or decoded.
 */
#include "kit/list_rows.h"

#include <QStringDecoder>
#include <algorithm>

#include "kit/controls.h"

namespace kit {

// A linear search. A column never written has no cell, and data() then gives an empty string.
const ListRows::Cell* ListRows::find(const Row& row, int column) {
  for (const Cell& cell : row.cells)
    if (cell.column == column) return &cell;
  return nullptr;
}

bool ListRows::live(int column) const {
  for (const Column& c : columns_)
    if (c.id == column) return true;
  return false;
}

QVariant ListRows::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  const Row& row = rows_[index.row()];
  const Cell* cell = find(row, columns_[index.column()].id);
  if (!cell) return QString();
  return QString(row.text.constData() + cell->begin, cell->length);
}

QVariant ListRows::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= columnCount())
    return {};
  return columns_[section].title;
}

void ListRows::appendColumn(QString title) {
  const int place = columnCount();
  beginInsertColumns({}, place, place);
  columns_.push_back({nextColumn_++, std::move(title)});
  endInsertColumns();
}

void ListRows::removeColumns(int first, int last) {
  beginRemoveColumns({}, first, last);
  // The removed ids stay in the rows' cells, and live() is false for them from now on.
  columns_.erase(columns_.begin() + first, columns_.begin() + last + 1);
  endRemoveColumns();
}

void ListRows::appendRow() {
  // The batched row waits past shown_ with no cells, and no insertion is announced.
  if (batching_) {
    rows_.emplace_back();
    return;
  }
  // Waiting rows are shown first, so shown_ equals the row count and the new, empty row is
  // inserted right after them.
  showWaitingRows();
  beginInsertRows({}, shown_, shown_);
  rows_.emplace_back();
  ++shown_;
  endInsertRows();
}

void ListRows::setBatching(bool on) {
  batching_ = on;
  if (!on) showWaitingRows();
}

void ListRows::clear() {
  beginResetModel();
  rows_.clear();
  shown_ = 0;
  // The buffer is cleared along with the rows, so no cell is left pointing into it.
  pending_.clear();
  endResetModel();
}

std::string ListRows::text(int row, int column) const {
  // Rows count from 1 here and columns from 0.
  const Row& r = rows_[row - 1];
  const Cell* cell = find(r, columns_[column].id);
  if (!cell) return {};
  // A waiting text reads as it will show: through the same conversion.
  if (row > shown_)
    return fromQt(toQt(std::string_view(pending_).substr(cell->begin, cell->length)));
  return fromQt(r.text.sliced(cell->begin, cell->length));
}

void ListRows::setText(int row, int column, std::string_view text) {
  Row& r = rows_[row - 1];
  const int id = columns_[column].id;
  if (row > shown_) {
    // The new bytes go at the end of the buffer and the cell is repointed; the old bytes stay
    // there unused until the buffer is freed.
    const Cell cell{id, static_cast<int>(pending_.size()), static_cast<int>(text.size())};
    pending_.append(text);
    for (Cell& c : r.cells)
      if (c.column == id) {
        c = cell;
        return;
      }
    r.cells.append(cell);
    return;
  }
  // A shown row is written anew, which also drops the texts of deleted columns.
  const QString value = toQt(text);
  qsizetype size = value.size();
  for (const Cell& c : r.cells)
    if (c.column != id && live(c.column)) size += c.length;
  QString joined;
  joined.reserve(size);
  QVarLengthArray<Cell, 3> cells;
  auto add = [&](int col, QStringView part) {
    cells.append({col, static_cast<int>(joined.size()), static_cast<int>(part.size())});
    joined.append(part);
  };
  bool written = false;
  for (const Cell& c : r.cells) {
    if (c.column == id) {
      add(id, value);
      written = true;
    } else if (live(c.column)) {
      add(c.column, QStringView(r.text).sliced(c.begin, c.length));
    }
  }
  // A column not written before goes at the end of the string, so cells are not always in column
  // order.
  if (!written) add(id, value);
  r.text = std::move(joined);
  r.cells = cells;
  const QModelIndex at = index(row - 1, column);
  emit dataChanged(at, at, {Qt::DisplayRole});
}

void ListRows::showWaitingRows() {
  if (shown_ == rows()) return;
  // Each row's cells decoded straight into the one string of that row; UTF-8 never needs more
  // UTF-16 units than it has bytes. Stateless, as each cell is a text of its own.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  for (auto r = rows_.begin() + shown_; r != rows_.end(); ++r) {
    qsizetype bytes = 0;
    for (const Cell& c : r->cells)
      if (live(c.column)) bytes += c.length;
    QVarLengthArray<Cell, 3> cells;
    QString text;
    if (bytes > 0) {
      // Sized to the byte count as an upper bound, then truncated to what was written: for
      // example, "é" is 2 bytes but 1 unit.
      text.resize(bytes);
      QChar* const start = text.data();
      QChar* out = start;
      for (const Cell& c : r->cells) {
        if (!live(c.column)) continue;
        const std::string_view utf8 = std::string_view(pending_).substr(c.begin, c.length);
        QChar* const begin = out;
        if (utf8.find('\r') == std::string_view::npos) {
          out = decoder.appendToBuffer(out, QByteArrayView(utf8.data(), c.length));
        } else {
          const QString converted = toQt(utf8);
          out = std::copy(converted.cbegin(), converted.cend(), out);
        }
        cells.append({c.column, static_cast<int>(begin - start), static_cast<int>(out - begin)});
      }
      text.truncate(out - start);
    }
    r->text = std::move(text);
    r->cells = cells;
  }
  // Swapping with an empty string frees the buffer's memory, which clear() would keep.
  std::string().swap(pending_);
  // The rows are decoded before the insertion, so views that ask for data find the finished text.
  beginInsertRows({}, shown_, rows() - 1);
  shown_ = rows();
  endInsertRows();
}

}  // namespace kit
