// The task database layer over the SQLite C API: opening the task file, the change statements
// with their bound values, the transaction commands and the record set that reads the queries.
// Every failure ends as the result 0 (or an empty text); nothing is thrown or shown.
#include "app/task_database.h"

#include "app/task_values.h"
#include "runtime/files.h"

#include <sqlite3.h>

#include <array>
#include <cstdlib>

namespace {

bool bindAll(sqlite3_stmt* stmt, const BoundValue* params, int count) {
  for (int k = 0; k < count; ++k) {
    const BoundValue& p = params[k];
    int rc = SQLITE_OK;
    switch (p.kind) {
      case BoundValue::Kind::Integer:
        rc = sqlite3_bind_int64(stmt, k + 1, p.integer);
        break;
      case BoundValue::Kind::Real:
        rc = sqlite3_bind_double(stmt, k + 1, p.real);
        break;
      case BoundValue::Kind::Text:
        // A non-null pointer even for the empty text, so that it is stored as '' and not NULL.
        rc = sqlite3_bind_text64(stmt, k + 1, p.text.empty() ? "" : p.text.data(), p.text.size(),
                                 SQLITE_STATIC, SQLITE_UTF8);
        break;
    }
    if (rc != SQLITE_OK) return false;
  }
  return true;
}

// Insert statements for the single and hourly kinds differ only in the constant of leixing.
constexpr const char* kInsertSingle =
    "INSERT INTO renwu (\"leixing\", \"name\", \"年\", \"月\", \"日\", \"点\", \"分\", \"秒\", "
    "\"任务\", \"内容\") VALUES (1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";
constexpr const char* kInsertHourly =
    "INSERT INTO renwu (\"leixing\", \"name\", \"年\", \"月\", \"日\", \"点\", \"分\", \"秒\", "
    "\"任务\", \"内容\") VALUES (3, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";
constexpr const char* kInsertWeekly =
    "INSERT INTO renwu (\"leixing\", \"name\", \"点\", \"分\", \"秒\", \"任务\", \"星期\", "
    "\"内容\") VALUES (2, ?1, ?2, ?3, ?4, ?5, ?6, ?7)";
constexpr const char* kUpdateSingle =
    "UPDATE renwu SET \"leixing\" = 1, \"name\" = ?1, \"年\" = ?2, \"月\" = ?3, \"日\" = ?4, "
    "\"点\" = ?5, \"分\" = ?6, \"秒\" = ?7, \"任务\" = ?8, \"内容\" = ?9 WHERE \"id\" = ?10";
constexpr const char* kUpdateHourly =
    "UPDATE renwu SET \"leixing\" = 3, \"name\" = ?1, \"年\" = ?2, \"月\" = ?3, \"日\" = ?4, "
    "\"点\" = ?5, \"分\" = ?6, \"秒\" = ?7, \"任务\" = ?8, \"内容\" = ?9 WHERE \"id\" = ?10";
constexpr const char* kUpdateWeekly =
    "UPDATE renwu SET \"leixing\" = 2, \"name\" = ?1, \"点\" = ?2, \"分\" = ?3, \"秒\" = ?4, "
    "\"任务\" = ?5, \"星期\" = ?6, \"内容\" = ?7 WHERE \"id\" = ?8";
constexpr const char* kDelete = "DELETE FROM renwu WHERE \"id\" = ?1";
constexpr const char* kSelectAll = "select * from renwu";
constexpr const char* kSelectById = "select * from renwu where \"id\" = ?1";

bool equalsIgnoringAsciiCase(std::string_view a, const char* b) {
  size_t i = 0;
  for (; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (y == '\0') return false;
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return b[i] == '\0';
}

}  // namespace

TaskDatabase::~TaskDatabase() {
  // close_v2 puts the close off until a query that the record set still holds is finalized.
  if (db_) sqlite3_close_v2(db_);
}

int TaskDatabase::OpenDatabase(const std::string& file, bool create) {
  if (db_) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
  if (file.find('\0') != std::string::npos || !isValidUtf8(file)) return 0;
  // Without create the file must already be there, readable as an ordinary file, before
  // SQLite sees its name; READWRITE without CREATE also keeps a file that vanishes right after
  // the check from being made anew.
  if (!create && !rt::isReadableFile(file)) return 0;
  // One thread uses the connection: no mutex around each of its calls.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return 0;
  }
  // A double-quoted name that matches no column must be an error, not a string literal.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  db_ = db;
  return 1;
}

int TaskDatabase::RunStatement(TaskStatement statement, const TaskValues& values) {
  if (!db_) return 0;
  std::array<BoundValue, 10> params;
  int count = 0;
  bool ok = true;
  const char* sql = nullptr;
  auto text = [&](std::string_view v) { ok = ok && bindText(v, params[count++]); };
  auto number = [&](std::string_view v) { ok = ok && bindNumber(v, params[count++]); };
  auto key = [&] { ok = ok && bindKey(values.key, params[count++]); };
  auto datedTask = [&] {
    text(values.name);
    number(values.year);
    number(values.month);
    number(values.day);
    number(values.hour);
    number(values.minute);
    number(values.second);
    number(values.action);
    text(values.content);
  };
  auto weeklyTask = [&] {
    text(values.name);
    number(values.hour);
    number(values.minute);
    number(values.second);
    number(values.action);
    text(values.weekdays);
    text(values.content);
  };

  switch (statement) {
    case TaskStatement::InsertSingle:
      sql = kInsertSingle;
      datedTask();
      break;
    case TaskStatement::InsertHourly:
      sql = kInsertHourly;
      datedTask();
      break;
    case TaskStatement::InsertWeekly:
      sql = kInsertWeekly;
      weeklyTask();
      break;
    case TaskStatement::UpdateSingle:
      sql = kUpdateSingle;
      datedTask();
      key();
      break;
    case TaskStatement::UpdateHourly:
      sql = kUpdateHourly;
      datedTask();
      key();
      break;
    case TaskStatement::UpdateWeekly:
      sql = kUpdateWeekly;
      weeklyTask();
      key();
      break;
    case TaskStatement::Delete:
      sql = kDelete;
      key();
      break;
    default:
      return 0;
  }
  if (!ok) return 0;

  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK || !stmt) {
    sqlite3_finalize(stmt);
    return 0;
  }
  int rc = bindAll(stmt, params.data(), count) ? SQLITE_ROW : SQLITE_ERROR;
  while (rc == SQLITE_ROW)
    rc = sqlite3_step(stmt);
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? 1 : 0;
}

int TaskDatabase::BeginTransaction() {
  return runCommand("BEGIN TRANSACTION ");
}
int TaskDatabase::CommitTransaction() {
  return runCommand("COMMIT TRANSACTION ");
}
int TaskDatabase::RollbackTransaction() {
  return runCommand("ROLLBACK TRANSACTION ");
}

int TaskDatabase::runCommand(const char* command) {
  if (!db_) return 0;
  return sqlite3_exec(db_, command, nullptr, nullptr, nullptr) == SQLITE_OK ? 1 : 0;
}

TaskRecordset::~TaskRecordset() {
  CloseQuery();
}

int TaskRecordset::OpenQuery(TaskDatabase& database, TaskStatement statement,
                             std::string_view key) {
  if (!database.isOpen()) return 0;
  CloseQuery();
  const char* sql = nullptr;
  BoundValue keyBoundValue;
  if (statement == TaskStatement::SelectAll) {
    sql = kSelectAll;
  } else if (statement == TaskStatement::SelectById) {
    if (!bindKey(key, keyBoundValue)) return 0;
    sql = kSelectById;
  } else {
    return 0;
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(database.handle(), sql, -1, &stmt, nullptr) != SQLITE_OK || !stmt ||
      (statement == TaskStatement::SelectById && !bindAll(stmt, &keyBoundValue, 1))) {
    sqlite3_finalize(stmt);
    return 0;
  }
  query_ = stmt;
  return 1;
}

int TaskRecordset::MoveFirst() {
  onRow_ = false;
  pastEnd_ = false;
  if (!query_) return 0;
  sqlite3_reset(query_);
  int rows = 0;
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(query_)) == SQLITE_ROW)
    ++rows;
  sqlite3_reset(query_);
  count_ = rc == SQLITE_DONE ? rows : 0;
  return rc == SQLITE_DONE ? 1 : 0;
}

int TaskRecordset::MoveNext() {
  // Past the end it stays there: SQLite would rewind by itself and start over.
  if (!query_ || pastEnd_) return 0;
  // The first step after a rewind may prepare the query anew when the schema has changed,
  // and with it the columns that the remembered names point to.
  if (!onRow_) lookups_.clear();
  onRow_ = sqlite3_step(query_) == SQLITE_ROW;
  pastEnd_ = !onRow_;
  return onRow_ ? 1 : 0;
}

int TaskRecordset::columnIndex(std::string_view column) const {
  for (const Lookup& l : lookups_) {
    if (l.name == column) return l.index;
  }
  int index = -1;
  const int columns = sqlite3_column_count(query_);
  for (int k = 0; k < columns; ++k) {
    const char* name = sqlite3_column_name(query_, k);
    if (name && equalsIgnoringAsciiCase(column, name)) {
      index = k;
      break;
    }
  }
  // The program reads a handful of names per row; a bound keeps odd callers from growing it.
  if (lookups_.size() < kMaxLookups) lookups_.push_back({std::string(column), index});
  return index;
}

std::string TaskRecordset::ReadFieldText(std::string_view column) const {
  if (!query_ || !onRow_) return {};
  const int index = columnIndex(column);
  if (index < 0 || sqlite3_column_type(query_, index) == SQLITE_NULL) return {};
  const unsigned char* text = sqlite3_column_text(query_, index);
  if (!text) return {};
  const size_t size = static_cast<size_t>(sqlite3_column_bytes(query_, index));
  if (!isValidUtf8(std::string_view(reinterpret_cast<const char*>(text), size))) return {};
  return std::string(reinterpret_cast<const char*>(text), size);
}

void TaskRecordset::CloseQuery() {
  if (query_) sqlite3_finalize(query_);
  query_ = nullptr;
  count_ = 0;
  onRow_ = false;
  pastEnd_ = false;
  lookups_.clear();
}
