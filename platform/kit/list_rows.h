// The kit list's rows: a table model of texts, with rows that can wait in a batch before the
// view sees them.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QVarLengthArray>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// Rows of texts under columns that come and go. A row keeps all its texts in one string, so a
// row costs one allocation; each cell names its column by an id that no later column reuses,
// so deleting a column touches no row: the cells of a deleted column just stop showing.
// Rows appended while batching wait, with their texts still UTF-8, until they are shown.
class ListRows : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : shown_;
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
  }
  Qt::ItemFlags flags(const QModelIndex&) const override {
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  }
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Rows count from 1 and include those still waiting; columns are 0-based places.
  int rows() const { return static_cast<int>(rows_.size()); }
  const QString& title(int column) const { return columns_[column].title; }
  void appendColumn(QString title);
  void removeColumns(int first, int last);
  void appendRow();
  void setBatching(bool on);
  void clear();
  std::string text(int row, int column) const;
  void setText(int row, int column, std::string_view text);

 private:
  // A span of the row's text, or of pending_ while the row waits.
  struct Cell {
    int column;
    int begin;
    int length;
  };
  struct Row {
    QString text;
    QVarLengthArray<Cell, 3> cells;
  };
  struct Column {
    int id;
    QString title;
  };

  static const Cell* find(const Row& row, int column);
  bool live(int column) const;
  void showWaitingRows();

  std::vector<Column> columns_;
  std::vector<Row> rows_;
  int shown_ = 0;
  int nextColumn_ = 0;
  bool batching_ = false;
  std::string pending_;
};

}  // namespace kit
