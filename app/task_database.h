// The thin layer over the SQLite C API through which the handlers reach the table renwu:
// the connection TaskDatabase with its change operations and the record set TaskRecordset.
// No operation raises an error: each reports 1 for success and 0 for failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The statements that the program runs on renwu, by their number.
enum class TaskStatement {
  SelectAll = 1,     // "select * from renwu"
  SelectById = 2,    // every column of the rows whose id equals the key
  InsertSingle = 3,  // leixing 1, name, 年 月 日 点 分 秒, 任务, 内容
  InsertWeekly = 4,  // leixing 2, name, 点 分 秒, 任务, 星期, 内容
  InsertHourly = 5,  // as InsertSingle with leixing 3
  UpdateSingle = 6,  // as InsertSingle, for the row of the key
  UpdateWeekly = 7,
  UpdateHourly = 8,
  Delete = 9,  // the rows whose id equals the key
};

// The values of a statement, as texts from the editor; each statement binds the ones it names.
// The six date and time values and the action go in by the number rule, the key by the key rule.
struct TaskValues {
  std::string name;
  std::string year, month, day, hour, minute, second;
  std::string action;
  std::string weekdays;
  std::string content;
  std::string key;
};

class TaskDatabase {
 public:
  TaskDatabase() = default;
  ~TaskDatabase();
  TaskDatabase(const TaskDatabase&) = delete;
  TaskDatabase& operator=(const TaskDatabase&) = delete;

  // Opens an existing, readable file (create false); 1 when a connection is held afterwards.
  int OpenDatabase(const std::string& file, bool create);
  // One of the statements 3 to 9 with its values; 1 when SQLite ran it to its end.
  int RunStatement(TaskStatement statement, const TaskValues& values);
  int BeginTransaction();
  int CommitTransaction();
  int RollbackTransaction();

  bool isOpen() const { return db_ != nullptr; }
  sqlite3* handle() const { return db_; }

 private:
  int runCommand(const char* command);
  sqlite3* db_ = nullptr;
};

class TaskRecordset {
 public:
  TaskRecordset() = default;
  ~TaskRecordset();
  TaskRecordset(const TaskRecordset&) = delete;
  TaskRecordset& operator=(const TaskRecordset&) = delete;

  // Statement 1, or statement 2 with its key; ends the earlier query first. 1 when prepared.
  int OpenQuery(TaskDatabase& database, TaskStatement statement, std::string_view key = {});
  // Counts the rows and rewinds, so that the set stands before the first row.
  int MoveFirst();
  int RecordCount() const { return count_; }
  // 1 when a row is current afterwards.
  int MoveNext();
  // The column's text in the current row, the name compared ignoring ASCII case; "" for NULL,
  // a missing column, no current row or text that is not valid UTF-8.
  std::string ReadFieldText(std::string_view column) const;
  void CloseQuery();

 private:
  // The column of a name as the current query resolves it, -1 for none.
  int columnIndex(std::string_view column) const;

  struct Lookup {
    std::string name;
    int index;
  };
  static constexpr std::size_t kMaxLookups = 16;

  sqlite3_stmt* query_ = nullptr;
  int count_ = 0;
  bool onRow_ = false;
  bool pastEnd_ = false;
  // Names already looked up for the current query, so that a row's reads skip the column scan.
  mutable std::vector<Lookup> lookups_;
};
