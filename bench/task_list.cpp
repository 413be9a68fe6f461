// LoadTaskList at 100 to 50,000 rows, and one add through "新建" with its reload at 10,000
// rows. The program runs on the offscreen platform in a temporary program directory whose
// XHdate.dll, made by tools/make-task-db, is filled with the rows first. The floor beside them:
// the same rows read straight through SQLite into a minimal model, shown by a plain Qt view.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/handlers.h"
#include "app/program.h"
#include "app/ui/main_window_ids.h"
#include "gui_steps.h"
#include "kit/boxes.h"
#include "recording_shell.h"
#include "runtime/runtime.h"

using namespace main_window;
using Clock = std::chrono::steady_clock;

namespace {

std::string DatabaseFile(const QTemporaryDir& dir) {
  return (dir.path() + "/XHdate.dll").toStdString();
}

// The three kinds in turn, as a user's list would hold them.
bool MakeDatabase(const QTemporaryDir& dir, int rows) {
  if (!MakeTaskDatabase(dir)) return false;
  sqlite3* db = nullptr;
  if (sqlite3_open(DatabaseFile(dir).c_str(), &db) != SQLITE_OK) return false;
  sqlite3_stmt* insert = nullptr;
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_prepare_v2(db,
                     "INSERT INTO renwu (leixing, name, 年, 月, 日, 点, 分, 秒, 任务, 星期, 内容) "
                     "VALUES (?, ?, 2030, 6, 15, 8, 30, 0, 1, ?, ?)",
                     -1, &insert, nullptr);
  for (int i = 1; i <= rows; ++i) {
    const std::string name = "任务 " + std::to_string(i);
    sqlite3_bind_int(insert, 1, i % 3 + 1);
    sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, "2|4|6", -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 4, "该休息了", -1, SQLITE_STATIC);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  const bool ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

// The program as started last; a benchmark with another row count starts it anew.
struct Started {
  int rows = -1;
  std::unique_ptr<QTemporaryDir> dir;
} started;

bool StartWithRows(int rows) {
  if (started.rows == rows) return true;
  if (started.rows >= 0) rt::endProgram();
  started.rows = -1;
  // The new directory first: the old one is the current directory until the program restarts.
  auto dir = std::make_unique<QTemporaryDir>();
  if (!dir->isValid() || !MakeDatabase(*dir, rows)) return false;
  StartProgram(dir->path().toStdString());
  started.dir = std::move(dir);
  rt::processPendingEvents();
  Click(*按钮_任务列表);  // the list shown, as the user looks at it
  rt::processPendingEvents();
  started.rows = rows;
  return true;
}

void BM_LoadTaskList(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  if (!StartWithRows(rows)) return state.SkipWithError("cannot make the task database");
  for (auto _ : state)
    LoadTaskList();
  state.counters["rows"] = 超级列表框EX1->rowCount();
  state.SetComplexityN(rows);
}
BENCHMARK(BM_LoadTaskList)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Three texts a row and nothing else.
class MinimalModel : public QAbstractTableModel {
 public:
  using Row = std::array<QString, 3>;
  void reset(std::vector<Row> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
  }
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 3; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole) return {};
    return rows_[index.row()][index.column()];
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    static const char* titles[] = {"序", "类型", "标题"};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return QString::fromUtf8(titles[section]);
  }

 private:
  std::vector<Row> rows_;
};

QString ColumnText(sqlite3_stmt* query, int column) {
  return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(query, column)),
                           sqlite3_column_bytes(query, column));
}

// The floor: the key, the kind and the name of every row of the same task file read in one
// pass, converted once, and shown at once by a QTreeView of the list's size and font.
void BM_PlainViewFloor(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  if (!StartWithRows(rows)) return state.SkipWithError("cannot make the task database");
  sqlite3* db = nullptr;
  sqlite3_open(DatabaseFile(*started.dir).c_str(), &db);
  QWidget window;
  window.resize(450, 465);
  QTreeView view(&window);
  MinimalModel model;
  view.setRootIsDecorated(false);
  view.setUniformRowHeights(true);
  view.setFont(超级列表框EX1->font());
  view.setModel(&model);
  view.setGeometry(超级列表框EX1->geometry());
  window.show();
  static const QString kinds[] = {QString(), QStringLiteral("单次"), QStringLiteral("星期"),
                                  QStringLiteral("小时")};
  for (auto _ : state) {
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, "select * from renwu", -1, &query, nullptr);
    std::vector<MinimalModel::Row> texts;
    while (sqlite3_step(query) == SQLITE_ROW) {
      const int kind = sqlite3_column_int(query, 1);
      texts.push_back(
          {ColumnText(query, 0), kinds[kind >= 1 && kind <= 3 ? kind : 0], ColumnText(query, 2)});
    }
    sqlite3_finalize(query);
    model.reset(std::move(texts));
    view.repaint();
  }
  sqlite3_close(db);
  state.counters["rows"] = model.rowCount({});
  state.SetComplexityN(rows);
}
BENCHMARK(BM_PlainViewFloor)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// From "提交" in the name box to the success box shown: the insert, its commit and the reload.
// The added row is removed behind the program's back after each add, so each add meets
// 10,000 rows.
void BM_AddWithReload(benchmark::State& state) {
  constexpr int kRows = 10000;
  if (!StartWithRows(kRows)) return state.SkipWithError("cannot make the task database");
  Clock::time_point submitted, reported;
  kit::setBoxObserver([&](QDialog& box, const kit::BoxInfo& info) {
    if (info.input) {
      box.findChild<QLineEdit*>(QStringLiteral("field"))->setText(QStringLiteral("基准任务"));
      submitted = Clock::now();
    } else {
      reported = Clock::now();
    }
    Click(*box.findChild<QPushButton*>(QStringLiteral("button1")));
  });
  sqlite3* db = nullptr;
  sqlite3_open(DatabaseFile(*started.dir).c_str(), &db);
  const std::string trim = "DELETE FROM renwu WHERE id > " + std::to_string(kRows);
  for (auto _ : state) {
    Click(*按钮_新建);
    state.SetIterationTime(std::chrono::duration<double>(reported - submitted).count());
    sqlite3_exec(db, trim.c_str(), nullptr, nullptr, nullptr);
  }
  sqlite3_close(db);
  kit::setBoxObserver({});
  state.counters["rows"] = 超级列表框EX1->rowCount();
}
BENCHMARK(BM_AddWithReload)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  bench::RecordingShell shell;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (started.rows >= 0) rt::endProgram();
  return 0;
}
