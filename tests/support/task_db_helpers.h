// Helpers for the task list and task edit tests: SQL run on the task file through a connection
// of the test's own, the table read back read-only, the file's bytes, a second writer holding
// a lock, and the list's lines as the user sees them.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/ui/main_window_ids.h"
#include "support/immutable.h"
#include "support/program_fixture.h"

namespace testing_support {

constexpr const char* kInsert =
    "INSERT INTO renwu (id, leixing, name, 年, 月, 日, 点, 分, 秒, 任务, 星期, 内容) VALUES ";

// Runs SQL on an existing file; "" on success, else SQLite's message.
inline std::string execSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string error;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    error = std::string("cannot open: ") + sqlite3_errmsg(db);
  } else {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
      error = message ? message : "error";
    sqlite3_free(message);
  }
  sqlite3_close(db);
  return error;
}

// Every task column of every row, by id, in SQL's literal form (texts quoted, reals with a
// point, NULL), one line a row; read by name, so any column order or extra columns will do.
inline std::string dumpTasks(const std::string& path) {
  static const char* const kSql =
      "SELECT quote(id), quote(leixing), quote(name), quote(年), quote(月), quote(日), "
      "quote(点), quote(分), quote(秒), quote(任务), quote(星期), quote(内容) FROM renwu "
      "ORDER BY id";
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    out = std::string("cannot open: ") + sqlite3_errmsg(db);
    sqlite3_close(db);
    return out;
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, kSql, -1, &stmt, nullptr) != SQLITE_OK) {
    out = std::string("error: ") + sqlite3_errmsg(db);
  } else {
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      if (!out.empty()) out += "\n";
      for (int k = 0; k < sqlite3_column_count(stmt); ++k) {
        if (k) out += ",";
        out += reinterpret_cast<const char*>(sqlite3_column_text(stmt, k));
      }
    }
    if (rc != SQLITE_DONE) out += std::string("\nerror: ") + sqlite3_errmsg(db);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return out;
}

// Every row's text of one column, by id, exactly as stored ("NULL" for NULL).
inline std::vector<std::string> columnTexts(const std::string& path, const std::string& column) {
  sqlite3* db = nullptr;
  std::vector<std::string> out;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    const std::string sql = "SELECT \"" + column + "\" FROM renwu ORDER BY id";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
      while (sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        out.emplace_back(text ? std::string(text, sqlite3_column_bytes(stmt, 0)) : "NULL");
      }
    } else {
      out.push_back(std::string("error: ") + sqlite3_errmsg(db));
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return out;
}

// What a failed change must leave as it was: the file's bytes and the names in its folder
// (no journal left behind, no file made where there was none).
struct FileState {
  std::optional<std::string> bytes;
  std::set<std::string> names;
  bool operator==(const FileState&) const = default;
};

inline FileState fileState(const std::string& path) {
  namespace fs = std::filesystem;
  FileState s;
  std::error_code ec;
  if (fs::is_regular_file(path, ec)) {
    std::ifstream in(path, std::ios::binary);
    s.bytes = std::string(std::istreambuf_iterator<char>(in), {});
  }
  for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
    s.names.insert(entry.path().filename().string());
  return s;
}

inline std::string describe(const FileState& s) {
  std::ostringstream out;
  out << (s.bytes ? std::to_string(s.bytes->size()) + " bytes" : "no file") << ", names:";
  for (const auto& n : s.names)
    out << " " << n;
  return out.str();
}

// Another process's connection: runs its SQL (a transaction it keeps open, holding its lock)
// and rolls back at release() or its end.
class OtherConnection {
 public:
  OtherConnection(const std::string& path, const char* sql) {
    ok_ = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
          sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~OtherConnection() { release(); }
  OtherConnection(const OtherConnection&) = delete;
  OtherConnection& operator=(const OtherConnection&) = delete;

  bool ok() const { return ok_; }
  std::string error() const { return db_ ? sqlite3_errmsg(db_) : "no connection"; }
  void release() {
    if (!db_) return;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
    db_ = nullptr;
  }

 private:
  sqlite3* db_ = nullptr;
  bool ok_ = false;
};

// The list's lines as "序|类型|标题" texts.
inline std::vector<std::string> listLines() {
  kit::SuperlistboxEx& list = *main_window::超级列表框EX1;
  std::vector<std::string> lines;
  for (int row = 1; row <= list.rowCount(); ++row)
    lines.push_back(list.cellText(row, 1) + "|" + list.cellText(row, 2) + "|" +
                    list.cellText(row, 3));
  return lines;
}

// The editor as the user sees it: the kind, the six choosers' texts, the weekday boxes Monday
// to Sunday, the action chooser, and the reminder text box with its text.
inline std::string editorState() {
  using namespace main_window;
  std::string s = 单选框EX1->selected()         ? "单次"
                  : 单选框EX2->selected()       ? "星期"
                  : 单选框_小时任务->selected() ? "小时"
                                                : "no kind";
  s += " [";
  const char* separator = "";
  for (auto chooser : {组合框_年, 组合框_月, 组合框_日, 组合框_点, 组合框_分, 组合框_秒}) {
    s += separator + chooser->shownText();
    separator = ",";
  }
  s += "] weekdays=";
  for (auto box : {选择框_星期一, 选择框_二, 选择框_三, 选择框_四, 选择框_五, 选择框_六, 选择框_日})
    s += box->checked() ? '1' : '0';
  s += " action=" + std::to_string(组合框_任务列表->currentItem()) + ":" +
       组合框_任务列表->shownText();
  s += 编辑框_内容->isVisible() ? " text shown:" : " text hidden:";
  return s + 编辑框_内容->content();
}

// A left click on line `row` (from 1) in the list's viewport, as the user selects a task.
inline void clickLine(int row) {
  kit::SuperlistboxEx& list = *main_window::超级列表框EX1;
  ASSERT_GE(row, 1);
  ASSERT_LE(row, list.rowCount());
  const QRect r = list.rowRect(row);
  ASSERT_TRUE(r.isValid()) << "line " << row << " is not laid out";
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, r.center());
}

// The program started on a task file made by the tool, with these rows in it.
class TaskProgramTest : public ProgramTest {
 protected:
  void startWithRows(const std::string& values) {
    makeTaskDatabase(programDir.path());
    if (!values.empty()) {
      ASSERT_EQ(execSql(dbPath(), kInsert + values), "");
    }
    start(false);
  }
};

}  // namespace testing_support
