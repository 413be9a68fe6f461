// Tests of the task database layer against real SQLite files in a temporary folder: the change
// statements and their bound values, the number and key rules, the record set and its reads,
// and the faulty, read-only and locked files that must fail without being touched.
#include "app/task_database.h"
#include "app/task_values.h"
#include "support/immutable.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

#ifndef XH_MAKE_TASK_DB
#error "XH_MAKE_TASK_DB must name tools/make-task-db"
#endif

// The process's environment, passed unchanged to the tool that makeTaskDb starts.
extern char** environ;

namespace {

using testing_support::setImmutable;

namespace fs = std::filesystem;

// mkdtemp replaces the six X's in place inside the string's own buffer, which is why
// pattern.data() is passed and the same string is returned. A failure throws, so no test ever goes
// on in a folder it does not own.
std::string makeTempDir() {
  std::string pattern = (fs::temp_directory_path() / "task-db-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// Runs the tool that makes the empty task file, without a shell.
std::string makeTaskDb(const std::string& dir) {
  // The tool's path comes from the XH_MAKE_TASK_DB macro that the build defines. argv holds the
  // tool as argv[0], the folder as its only argument and the null that ends the list; the
  // const_cast is there only because posix_spawn takes char* const[].
  const std::string tool = XH_MAKE_TASK_DB;
  std::vector<char*> argv{const_cast<char*>(tool.c_str()), const_cast<char*>(dir.c_str()), nullptr};
  pid_t pid = 0;
  // With no file actions or attributes the child inherits this process's descriptors. No shell
  // parses the folder name, so blanks or quotes in it need no escaping.
  if (posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    throw std::runtime_error("cannot start " + tool);
  }
  int status = 0;
  // waitpid blocks until the tool ends. Death by a signal and a nonzero exit both throw. The
  // returned path only names where the tool is expected to write; later steps show whether the
  // file is there.
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(tool + " failed");
  return dir + "/XHdate.dll";
}

// A connection of the test's own: the other writer, and the view from outside the layer.
class Raw {
 public:
  // Opens read-write. A missing path can be created only when create is true; otherwise the
  // constructor throws with SQLite's message.
  explicit Raw(const std::string& path, bool create = false) {
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      throw std::runtime_error("cannot open " + path + ": " + sqlite3_errmsg(db_));
    }
  }
  ~Raw() { sqlite3_close(db_); }
  Raw(const Raw&) = delete;
  Raw& operator=(const Raw&) = delete;

  // exec hands back SQLite's result code, so a test can expect a failure without an exception.
  // mustExec turns any code other than SQLITE_OK into a throw that carries the SQL and SQLite's
  // message.
  int exec(const std::string& sql) {
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  }
  void mustExec(const std::string& sql) {
    if (exec(sql) != SQLITE_OK) throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
  }
  // The rows of a query, one line per row, the fields joined by ",".
  std::string rows(const std::string& sql) {
    // A failed prepare becomes the text "error: ..." so that a comparison prints it. A step that
    // is not SQLITE_ROW ends the loop and keeps the rows read so far. No rows give "". Example:
    // rows (1,'a') and (2,NULL) give "1,a\n2,NULL".
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      return std::string("error: ") + sqlite3_errmsg(db_);
    }
    std::string out;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      if (!out.empty()) out += "\n";
      for (int k = 0; k < sqlite3_column_count(stmt); ++k) {
        if (k) out += ",";
        const auto* text = sqlite3_column_text(stmt, k);
        out += text ? reinterpret_cast<const char*>(text) : "NULL";
      }
    }
    sqlite3_finalize(stmt);
    return out;
  }
  // Lets a test prepare and bind a statement of its own on this connection, past the layer's
  // checks.
  sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// Every task column in SQL's literal form: texts quoted, reals with a point, NULL as NULL.
constexpr const char* kDumpSql =
    "SELECT quote(id), quote(leixing), quote(name), quote(年), quote(月), quote(日), quote(点), "
    "quote(分), quote(秒), quote(任务), quote(星期), quote(内容) FROM renwu ORDER BY id";

// Seeds one row with id 1. SEED_ROW is that row as kDumpSql prints it. It is a macro so that cases
// can join more lines to it by literal concatenation, as in SEED_ROW "\n2,...".
constexpr const char* kSeedSql =
    "INSERT INTO renwu (id, leixing, name, 年, 月, 日, 点, 分, 秒, 任务, 星期, 内容) "
    "VALUES (1, 1, 'old', 2020, 1, 2, 3, 4, 5, 1, '1|2', 'old text')";
#define SEED_ROW "1,1,'old',2020,1,2,3,4,5,1,'1|2','old text'"
constexpr const char* kSeedRow = SEED_ROW;

// Values that every statement accepts. Every number text passes the number rule, and key "1"
// matches the seed row. The dumps show how they are stored: "05" as 5, "07" as 7, "0" as 0.
TaskValues baseValues() {
  TaskValues v;
  v.name = "闹钟";
  v.year = "2024";
  v.month = "05";
  v.day = "9";
  v.hour = "8";
  v.minute = "07";
  v.second = "0";
  v.action = "4";
  v.weekdays = "3|4";
  v.content = "起床";
  v.key = "1";
  return v;
}

// What a failed operation must leave behind: the file's bytes and the folder's names.
struct Snapshot {
  // bytes is empty when no regular file is at the path, whether it is missing or a folder. names
  // lists every entry in the folder, so a journal left behind, or a file made where there was
  // none, makes two snapshots differ.
  std::optional<std::string> bytes;
  std::set<std::string> names;
  bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const std::string& dir, const std::string& path) {
  Snapshot s;
  std::error_code ec;
  if (fs::is_regular_file(path, ec)) {
    std::ifstream in(path, std::ios::binary);
    s.bytes = std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The folder is read without an error_code, so a folder that cannot be read throws.
  for (const auto& entry : fs::directory_iterator(dir))
    s.names.insert(entry.path().filename());
  return s;
}

// Used only in failure messages. It prints the file's size, not its bytes.
std::string describe(const Snapshot& s) {
  std::ostringstream out;
  out << (s.bytes ? std::to_string(s.bytes->size()) + " bytes" : "no file") << ", names:";
  for (const auto& n : s.names)
    out << " " << n;
  return out.str();
}

class TaskDatabaseTest : public ::testing::Test {
 protected:
  // The tool runs once per suite. Each test copies its output, so one test's changes never reach
  // another.
  static void SetUpTestSuite() {
    templateDir_ = makeTempDir();
    templateFile_ = makeTaskDb(templateDir_);
  }
  static void TearDownTestSuite() { fs::remove_all(templateDir_); }

  // copy_file throws when path_ already exists. A test that calls SetUp again must therefore call
  // TearDown first, which removes the folder.
  void SetUp() override {
    dir_ = makeTempDir();
    path_ = dir_ + "/XHdate.dll";
    fs::copy_file(templateFile_, path_);
  }
  // The flag is cleared first because remove_all cannot unlink an immutable file, not even as
  // root.
  void TearDown() override {
    if (immutable_) setImmutable(path_, false);
    fs::remove_all(dir_);
  }

  // A file with a table of the test's own making, in place of the tool's.
  void replaceTable(const std::string& createSql) {
    // The Raw connection closes as the function returns, before the layer reads the file again.
    Raw raw(path_);
    raw.mustExec("DROP TABLE renwu");
    raw.mustExec(createSql);
  }
  // Each dump opens a new connection, so it sees only what another connection has committed.
  std::string dump() { return Raw(path_).rows(kDumpSql); }
  // OpenDatabase answers 1 on success. Here the file must already exist.
  void openDb() { ASSERT_EQ(db_.OpenDatabase(path_, false), 1) << path_; }

  static inline std::string templateDir_;
  static inline std::string templateFile_;
  std::string dir_;
  std::string path_;
  // Set only by ReadOnlyFile when it runs as root.
  bool immutable_ = false;
  // The fixture's connection, opened by openDb. The loops that rebuild the file per case open a
  // TaskDatabase of their own instead.
  TaskDatabase db_;
};

// change edits baseValues before the run. result is RunStatement's answer, 1 for success and 0 for
// failure.
struct StatementCase {
  const char* label;
  TaskStatement statement;
  void (*change)(TaskValues&);
  int result;
  const char* rowsAfter;  // the dump afterwards; the table starts with the one row SEED_ROW
};

// A worked case: InsertSingle on baseValues gives "2,1,'闹钟',2024,5,9,8,7,0,4,NULL,'起床'". The id is
// 2, after the seed row's 1; leixing is 1 for a single task; "05" becomes 5; 星期 stays NULL because
// the single insert binds no weekdays. The weekly insert binds no 年月日, so year "abc" is never
// checked there. The update cases show which columns each kind leaves alone.
TEST_F(TaskDatabaseTest, StatementsWriteTheirColumns) {
  const StatementCase cases[] = {
      {"insert single", TaskStatement::InsertSingle, [](TaskValues&) {}, 1,
       SEED_ROW "\n2,1,'闹钟',2024,5,9,8,7,0,4,NULL,'起床'"},
      {"insert weekly: 年月日 stay NULL, their texts unread", TaskStatement::InsertWeekly,
       [](TaskValues& v) { v.year = "abc"; }, 1,
       SEED_ROW "\n2,2,'闹钟',NULL,NULL,NULL,8,7,0,4,'3|4','起床'"},
      {"insert hourly", TaskStatement::InsertHourly, [](TaskValues&) {}, 1,
       SEED_ROW "\n2,3,'闹钟',2024,5,9,8,7,0,4,NULL,'起床'"},
      {"empty name and content are '' not NULL", TaskStatement::InsertSingle,
       [](TaskValues& v) { v.name = v.content = ""; }, 1,
       SEED_ROW "\n2,1,'',2024,5,9,8,7,0,4,NULL,''"},
      {"no weekday is ''", TaskStatement::InsertWeekly, [](TaskValues& v) { v.weekdays = ""; }, 1,
       SEED_ROW "\n2,2,'闹钟',NULL,NULL,NULL,8,7,0,4,'','起床'"},
      {"1.5 is a real, blanks around a number are ignored", TaskStatement::InsertSingle,
       [](TaskValues& v) {
         // "1.5" is stored as a real. The blanks around " 7 " are dropped and it is stored as the
         // integer 7.
         v.second = "1.5";
         v.minute = " 7 ";
       },
       1, SEED_ROW "\n2,1,'闹钟',2024,5,9,8,7,1.5,4,NULL,'起床'"},
      {"update single keeps 星期", TaskStatement::UpdateSingle, [](TaskValues&) {}, 1,
       "1,1,'闹钟',2024,5,9,8,7,0,4,'1|2','起床'"},
      {"update weekly keeps 年月日", TaskStatement::UpdateWeekly, [](TaskValues&) {}, 1,
       "1,2,'闹钟',2020,1,2,8,7,0,4,'3|4','起床'"},
      {"update hourly", TaskStatement::UpdateHourly, [](TaskValues&) {}, 1,
       "1,3,'闹钟',2024,5,9,8,7,0,4,'1|2','起床'"},
      {"update of no row succeeds", TaskStatement::UpdateSingle,
       [](TaskValues& v) { v.key = "99"; }, 1, SEED_ROW},
      {"delete", TaskStatement::Delete, [](TaskValues&) {}, 1, ""},
      {"delete binds the key alone", TaskStatement::Delete,
       [](TaskValues& v) {
         // Delete binds only the key, so a year that is no number and a name that is not UTF-8
         // both go unread.
         v.year = "abc";
         v.name = "\xff";
       },
       1, ""},
      {"delete of no row succeeds", TaskStatement::Delete, [](TaskValues& v) { v.key = "2"; }, 1,
       SEED_ROW},
      {"a letter in a number writes nothing", TaskStatement::InsertSingle,
       [](TaskValues& v) { v.year = "20a4"; }, 0, SEED_ROW},
      {"update weekly with a bad minute", TaskStatement::UpdateWeekly,
       [](TaskValues& v) { v.minute = "x"; }, 0, SEED_ROW},
      {"the column title as key", TaskStatement::UpdateSingle, [](TaskValues& v) { v.key = "序"; },
       0, SEED_ROW},
      {"not a change statement", TaskStatement::SelectAll, [](TaskValues&) {}, 0, SEED_ROW},
  };
  // Each case starts from a fresh copy of the template that holds only the seed row, and gets its
  // own TaskDatabase.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // TearDown comes first because SetUp's copy_file refuses an existing file.
    TearDown();
    SetUp();
    Raw(path_).mustExec(kSeedSql);
    TaskDatabase db;
    ASSERT_EQ(db.OpenDatabase(path_, false), 1);
    TaskValues v = baseValues();
    c.change(v);
    EXPECT_EQ(db.RunStatement(c.statement, v), c.result);
    EXPECT_EQ(dump(), c.rowsAfter);
  }
}

// Pointers to members break one number field at a time. dated lists the seven fields that the
// single and hourly statements bind; weekly lists the four that the weekly statements bind, since
// those leave 年月日 unbound.
TEST_F(TaskDatabaseTest, EveryNumberValueOfAStatementIsChecked) {
  using Field = std::string TaskValues::*;
  const Field dated[] = {&TaskValues::year,  &TaskValues::month,  &TaskValues::day,
                         &TaskValues::hour,  &TaskValues::minute, &TaskValues::second,
                         &TaskValues::action};
  const Field weekly[] = {&TaskValues::hour, &TaskValues::minute, &TaskValues::second,
                          &TaskValues::action};
  // Nothing is seeded, so the empty dump at the end shows that none of the failing inserts wrote a
  // row.
  openDb();
  for (TaskStatement st : {TaskStatement::InsertSingle, TaskStatement::InsertHourly,
                           TaskStatement::UpdateSingle, TaskStatement::UpdateHourly}) {
    for (Field f : dated) {
      TaskValues v = baseValues();
      v.*f = "x";
      EXPECT_EQ(db_.RunStatement(st, v), 0) << "statement " << static_cast<int>(st);
    }
  }
  for (TaskStatement st : {TaskStatement::InsertWeekly, TaskStatement::UpdateWeekly}) {
    for (Field f : weekly) {
      TaskValues v = baseValues();
      v.*f = "x";
      EXPECT_EQ(db_.RunStatement(st, v), 0) << "statement " << static_cast<int>(st);
    }
  }
  EXPECT_EQ(dump(), "");
}

// Untyped columns keep a value as it was bound, so the stored form shows the binding.
TEST_F(TaskDatabaseTest, NumberRule) {
  // Columns with no declared type have no affinity and keep each value as it was bound, so
  // typeof() shows whether the layer bound an integer or a real. Examples: "05" becomes integer 5;
  // "9223372036854775808", one past the int64 maximum, becomes a real. Blanks around a number are
  // allowed, but a tab or a newline is not. Full-width digits, hex, a comma and an exponent
  // without digits are all refused.
  replaceTable(
      "CREATE TABLE renwu (id INTEGER PRIMARY KEY, leixing, name, 年, 月, 日, 点, 分, "
      "秒, 任务, 星期, 内容)");
  struct Case {
    const char* text;
    const char* stored;  // quote() and typeof() of 年, or nullptr when it cannot be bound
  };
  const Case cases[] = {
      {"05", "5 integer"},
      {" 7 ", "7 integer"},
      {"   5", "5 integer"},
      {"+3", "3 integer"},
      {"-0", "0 integer"},
      {"-12", "-12 integer"},
      {"9223372036854775807", "9223372036854775807 integer"},
      {"-9223372036854775808", "-9223372036854775808 integer"},
      {"9223372036854775808", "9.2233720368547758078e+18 real"},
      {"-9223372036854775809", "-9.2233720368547758078e+18 real"},
      {"1.5", "1.5 real"},
      {"-1.25", "-1.25 real"},
      {"1e3", "1000.0 real"},
      {"1E+2", "100.0 real"},
      {"2e-1", "0.2 real"},
      {".5", "0.5 real"},
      {"5.", "5.0 real"},
      {"abc", nullptr},
      {"1 2", nullptr},
      {"１２", nullptr},
      {"   ", nullptr},
      {"", nullptr},
      {"1.2.3", nullptr},
      {".", nullptr},
      {"+", nullptr},
      {"-", nullptr},
      {"+-1", nullptr},
      {"1e", nullptr},
      {"1e+", nullptr},
      {"e3", nullptr},
      {"1e3.5", nullptr},
      {"0x10", nullptr},
      {"1,5", nullptr},
      {"inf", nullptr},
      {"nan", nullptr},
      {"\t5", nullptr},
      {"5\n", nullptr},
  };
  openDb();
  Raw raw(path_);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("year text \"") + c.text + "\"");
    // Emptying the table before each case leaves only this case's row to read, so "" means that
    // nothing was inserted.
    raw.mustExec("DELETE FROM renwu");
    TaskValues v = baseValues();
    v.year = c.text;
    EXPECT_EQ(db_.RunStatement(TaskStatement::InsertSingle, v), c.stored ? 1 : 0);
    EXPECT_EQ(raw.rows("SELECT quote(年) || ' ' || typeof(年) FROM renwu"),
              c.stored ? c.stored : "");
  }
}

// The number rule's reals to the bit: the double nearest the text, an infinity beyond the
// largest and a zero below the smallest, each with the text's sign.
TEST(NumberRuleTest, RealsAreTheNearestDoubleWithTheSign) {
  using Limits = std::numeric_limits<double>;
  // Compared bit for bit through bit_cast. A plain == would call -0.0 equal to 0, and a sign that
  // was lost would go unseen.
  const struct {
    const char* text;
    double want;
  } cases[] = {
      {"1.5", 1.5},
      {"-0.25", -0.25},
      {"1e3", 1000},
      {"+2.5", 2.5},
      {"  3.  ", 3},
      {".5", 0.5},
      {"-.5E-1", -0.05},
      {"-0.0", -0.0},
      {"0e999999999999", 0},
      {"1e400", Limits::infinity()},
      {"-1e400", -Limits::infinity()},
      {"1e-400", 0},
      {"-1e-400", -0.0},
      {"1e-99999999999999999999", 0},
      {"1.7976931348623157e308", Limits::max()},
      {"1.797693134862315808e308", Limits::infinity()},  // halfway above the largest
      {"4.9e-324", Limits::denorm_min()},
      {"2.4703282292062327e-324", 0},  // below half the smallest
      {"1e-310", 1e-310},
      {"9223372036854775808", 9223372036854775808.0},
      {"-9223372036854775809", -9223372036854775808.0},
      {"99999999999999999999999", 1e23},
  };
  // Each text must be accepted and give a Real. Both integers past the int64 range land on 2^63
  // here, with the text's sign.
  for (const auto& c : cases) {
    BoundValue got;
    ASSERT_TRUE(bindNumber(c.text, got)) << '"' << c.text << '"';
    EXPECT_EQ(got.kind, BoundValue::Kind::Real) << '"' << c.text << '"';
    EXPECT_EQ(std::bit_cast<std::uint64_t>(got.real), std::bit_cast<std::uint64_t>(c.want))
        << '"' << c.text << "\": want " << c.want << ", got " << got.real;
  }
}

// The key rule is stricter than the number rule. It takes an optional '-', ASCII digits only and a
// value within int64, with no blanks, no '+', no point and no exponent. The ids 1, 7 and -3 are
// seeded fresh for each case. "007" deletes id 7. "-0" names id 0, which does not exist, so all
// three ids stay.
TEST_F(TaskDatabaseTest, KeyRule) {
  struct Case {
    const char* key;
    bool bindable;
    const char* idsAfterDelete;
  };
  const Case cases[] = {
      {"1", true, "-3,7"},
      {"007", true, "-3,1"},
      {"-3", true, "1,7"},
      {"-0", true, "-3,1,7"},
      {"99", true, "-3,1,7"},
      {"9223372036854775807", true, "-3,1,7"},
      {"-9223372036854775808", true, "-3,1,7"},
      {"序", false, nullptr},
      {"", false, nullptr},
      {" 1", false, nullptr},
      {"1 ", false, nullptr},
      {"+1", false, nullptr},
      {"1.0", false, nullptr},
      {"1a", false, nullptr},
      {"1e2", false, nullptr},
      {"--1", false, nullptr},
      {"-", false, nullptr},
      {"１", false, nullptr},
      {"9223372036854775808", false, nullptr},
  };
  openDb();
  Raw raw(path_);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("key \"") + c.key + "\"");
    raw.mustExec("DELETE FROM renwu");
    raw.mustExec("INSERT INTO renwu (id, name) VALUES (1, 'a'), (7, 'b'), (-3, 'c')");
    // A key that cannot be bound deletes nothing. matches is true exactly when the delete removed
    // a row, which is also when SelectById must count one.
    const std::string idsAfter = c.bindable ? c.idsAfterDelete : "-3,1,7";
    const bool matches = idsAfter != "-3,1,7";

    TaskRecordset rs;
    ASSERT_EQ(rs.OpenQuery(db_, TaskStatement::SelectAll), 1);
    // SelectAll was opened just before. After a key that cannot be bound, MoveFirst also gives 0,
    // so that earlier query is not left there to be read.
    EXPECT_EQ(rs.OpenQuery(db_, TaskStatement::SelectById, c.key), c.bindable ? 1 : 0);
    EXPECT_EQ(rs.MoveFirst(), c.bindable ? 1 : 0);
    EXPECT_EQ(rs.RecordCount(), matches ? 1 : 0);
    rs.CloseQuery();

    TaskValues v = baseValues();
    v.key = c.key;
    // A bindable key succeeds even when it matches no row, as "99" does. Only a key that cannot be
    // bound makes either statement give 0.
    EXPECT_EQ(db_.RunStatement(TaskStatement::UpdateWeekly, v), c.bindable ? 1 : 0);
    EXPECT_EQ(db_.RunStatement(TaskStatement::Delete, v), c.bindable ? 1 : 0);
    // The ordered subquery makes group_concat list the ids as "-3,1,7".
    EXPECT_EQ(raw.rows("SELECT group_concat(id) FROM (SELECT id FROM renwu ORDER BY id)"),
              idsAfter);
  }
}

// These texts look like SQL, hold parameter markers, control characters, four-byte UTF-8 and code
// points at the edges of the valid ranges, and one holds a NUL; the explicit length 10 keeps that
// NUL in. Each text goes into name, 内容 and 星期 at once, and the rows read back in insert order.
TEST_F(TaskDatabaseTest, TextsRoundTripExactly) {
  const std::string texts[] = {
      "'); DROP TABLE renwu; --",
      "a \"quoted\" 'word' ?1 :x @y $z",
      "line 1\nline 2\r\n\ttabbed",
      "😀 emoji 👍🏽 and 溪禾",
      "\\waw.mp3",
      std::string("nul\0inside", 10),
      "\xed\x9f\xbf \xee\x80\x80 \xf4\x8f\xbf\xbf",  // U+D7FF, U+E000, U+10FFFF
      "",
  };
  openDb();
  for (const auto& t : texts) {
    TaskValues v = baseValues();
    v.name = v.content = v.weekdays = t;
    EXPECT_EQ(db_.RunStatement(TaskStatement::InsertWeekly, v), 1);
  }
  TaskRecordset rs;
  ASSERT_EQ(rs.OpenQuery(db_, TaskStatement::SelectAll), 1);
  for (const auto& t : texts) {
    ASSERT_EQ(rs.MoveNext(), 1);
    EXPECT_EQ(rs.ReadFieldText("name"), t);
    EXPECT_EQ(rs.ReadFieldText("星期"), t);
    EXPECT_EQ(rs.ReadFieldText("内容"), t);
  }
  EXPECT_EQ(rs.MoveNext(), 0);
  rs.CloseQuery();
  // The empty text must be stored as '' of type text, not as NULL, in exactly one row.
  EXPECT_EQ(Raw(path_).rows("SELECT count(*), typeof(name) FROM renwu WHERE name = ''"), "1,text");
}

// Every value reaches SQLite as a parameter, and the commands go out as the program sends them.
TEST_F(TaskDatabaseTest, StatementTextsHoldNoValues) {
  openDb();
  std::vector<std::string> sent;
  // With SQLITE_TRACE_STMT, x is each statement's SQL before its parameters are expanded. A value
  // written into the text would show in it; a bound one shows only as a placeholder.
  sqlite3_trace_v2(
      db_.handle(), SQLITE_TRACE_STMT,
      [](unsigned, void* ctx, void*, void* x) {
        static_cast<std::vector<std::string>*>(ctx)->emplace_back(static_cast<const char*>(x));
        return 0;
      },
      &sent);
  TaskValues v = baseValues();
  v.name = "zzname";
  v.content = "zzcontent";
  v.weekdays = "zzweek";
  v.year = "1999";
  v.key = "4242";
  EXPECT_EQ(db_.BeginTransaction(), 1);
  // Statements 3 to 9 are the change statements. Inside one transaction each of them succeeds on
  // these values.
  for (int s = 3; s <= 9; ++s)
    EXPECT_EQ(db_.RunStatement(static_cast<TaskStatement>(s), v), 1);
  EXPECT_EQ(db_.CommitTransaction(), 1);
  EXPECT_EQ(db_.BeginTransaction(), 1);
  EXPECT_EQ(db_.RollbackTransaction(), 1);
  TaskRecordset rs;
  ASSERT_EQ(rs.OpenQuery(db_, TaskStatement::SelectAll), 1);
  rs.MoveFirst();
  ASSERT_EQ(rs.OpenQuery(db_, TaskStatement::SelectById, "4242"), 1);
  rs.MoveFirst();
  rs.CloseQuery();
  sqlite3_trace_v2(db_.handle(), 0, nullptr, nullptr);

  // The texts are compared exactly, including the trailing blank after each transaction command.
  for (const char* exact : {"BEGIN TRANSACTION ", "COMMIT TRANSACTION ", "ROLLBACK TRANSACTION ",
                            "select * from renwu"}) {
    EXPECT_NE(std::find(sent.begin(), sent.end(), exact), sent.end()) << "not sent: " << exact;
  }
  for (const auto& sql : sent) {
    // "zz" covers the three texts. "1999" and "4242" are the year and the key; "05" and "闹钟" come
    // from baseValues. None of them may appear in any text that was sent.
    for (const char* value : {"zz", "1999", "4242", "05", "闹钟"}) {
      EXPECT_EQ(sql.find(value), std::string::npos) << value << " spliced into: " << sql;
    }
  }
}

TEST_F(TaskDatabaseTest, TextThatIsNotUtf8IsNotBound) {
  // Byte sequences that are not valid UTF-8, each tried in every text field of an insert and an
  // update.
  const char* bad[] = {"\xff",     "ok\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80",
                       "\xe4\xb8", "\x80"};
  Raw(path_).mustExec(kSeedSql);
  openDb();
  for (const char* b : bad) {
    SCOPED_TRACE(testing::PrintToString(std::string(b)));
    for (auto field : {&TaskValues::name, &TaskValues::content}) {
      TaskValues v = baseValues();
      v.*field = b;
      EXPECT_EQ(db_.RunStatement(TaskStatement::InsertSingle, v), 0);
      EXPECT_EQ(db_.RunStatement(TaskStatement::UpdateHourly, v), 0);
    }
    TaskValues v = baseValues();
    v.weekdays = b;
    EXPECT_EQ(db_.RunStatement(TaskStatement::InsertWeekly, v), 0);
    EXPECT_EQ(db_.RunStatement(TaskStatement::UpdateWeekly, v), 0);
  }
  // The unchanged dump shows that the refused updates left the seed row as it was.
  EXPECT_EQ(dump(), kSeedRow);
}

TEST_F(TaskDatabaseTest, StoredTextThatIsNotUtf8ReadsEmpty) {
  {
    Raw raw(path_);
    sqlite3_stmt* stmt = nullptr;
    // Binding through the raw connection stores bytes that the layer itself would refuse.
    ASSERT_EQ(sqlite3_prepare_v2(raw.handle(),
                                 "INSERT INTO renwu (id, name, 内容) VALUES (1, ?1, 'fine')", -1,
                                 &stmt, nullptr),
              SQLITE_OK);
    sqlite3_bind_text(stmt, 1, "bad \xff\xfe", -1, SQLITE_STATIC);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
    sqlite3_finalize(stmt);
  }
  openDb();
  TaskRecordset rs;
  ASSERT_EQ(rs.OpenQuery(db_, TaskStatement::SelectAll), 1);
  ASSERT_EQ(rs.MoveNext(), 1);
  // The field whose stored text is not UTF-8 reads as "", while the row's other fields still read
  // normally.
  EXPECT_EQ(rs.ReadFieldText("name"), "");
  EXPECT_EQ(rs.ReadFieldText("内容"), "fine");
}

TEST_F(TaskDatabaseTest, ReadFieldTextFindsColumnsByName) {
  {
    Raw raw(path_);
    raw.mustExec(kSeedSql);
    raw.mustExec("INSERT INTO renwu (id, leixing, name, 秒) VALUES (2, 2, 'second', 1.5)");
  }
  openDb();
  TaskRecordset rs;
  ASSERT_EQ(rs.OpenQuery(db_, TaskStatement::SelectAll), 1);
  EXPECT_EQ(rs.ReadFieldText("name"), "") << "before the first row";
  ASSERT_EQ(rs.MoveNext(), 1);
  // Column names match regardless of ASCII letter case ("NAME", "LeiXing"), but a trailing blank,
  // an unknown name and the empty name all read "".
  const std::pair<const char*, const char*> first[] = {
      {"NAME", "old"}, {"Name", "old"}, {"ID", "1"},   {"年", "2020"}, {"LeiXing", "1"},
      {"星期", "1|2"}, {"nosuch", ""},  {"name ", ""}, {"", ""},       {"name", "old"},
  };
  for (const auto& [column, text] : first)
    EXPECT_EQ(rs.ReadFieldText(column), text) << column;
  ASSERT_EQ(rs.MoveNext(), 1);
  // The second row's NULL columns read "", and the real 1.5 reads "1.5".
  const std::pair<const char*, const char*> second[] = {
      {"NAME", "second"}, {"id", "2"}, {"秒", "1.5"}, {"年", ""}, {"星期", ""}, {"nosuch", ""},
  };
  for (const auto& [column, text] : second)
    EXPECT_EQ(rs.ReadFieldText(column), text) << column;
  EXPECT_EQ(rs.MoveNext(), 0);
  EXPECT_EQ(rs.ReadFieldText("name"), "") << "past the last row";
}

// A rewound query that SQLite prepares anew after a change of the table finds its new columns.
TEST_F(TaskDatabaseTest, ReadsFollowAChangedTable) {
  Raw(path_).mustExec(kSeedSql);
  openDb();
  TaskRecordset rs;
  ASSERT_EQ(rs.OpenQuery(db_, TaskStatement::SelectAll), 1);
  ASSERT_EQ(rs.MoveNext(), 1);
  EXPECT_EQ(rs.ReadFieldText("name"), "old");
  EXPECT_EQ(rs.ReadFieldText("内容"), "old text");
  // MoveFirst resets the statement. After the table is replaced, SQLite prepares it again on the
  // next step, with name and 内容 in new positions. The reads that follow show that column positions
  // found before the change are not reused.
  ASSERT_EQ(rs.MoveFirst(), 1);
  replaceTable("CREATE TABLE renwu (内容, id INTEGER PRIMARY KEY, name)");
  Raw(path_).mustExec("INSERT INTO renwu VALUES ('new text', 1, 'new')");
  ASSERT_EQ(rs.MoveNext(), 1);
  EXPECT_EQ(rs.ReadFieldText("name"), "new");
  EXPECT_EQ(rs.ReadFieldText("内容"), "new text");
}

TEST_F(TaskDatabaseTest, RecordSetOrder) {
  Raw(path_).mustExec("INSERT INTO renwu (id, name) VALUES (1, 'a'), (2, 'b'), (3, 'c')");
  openDb();
  TaskRecordset rs;
  // Without a query both moves give 0, and OpenQuery refuses a change statement.
  EXPECT_EQ(rs.MoveFirst(), 0) << "no query";
  EXPECT_EQ(rs.MoveNext(), 0);
  EXPECT_EQ(rs.OpenQuery(db_, TaskStatement::InsertSingle), 0) << "not a query";

  ASSERT_EQ(rs.OpenQuery(db_, TaskStatement::SelectAll), 1);
  // RecordCount stays 0 until MoveFirst counts the rows. MoveFirst then leaves the position before
  // the first row, so the next MoveNext reads "a".
  EXPECT_EQ(rs.RecordCount(), 0) << "counted only by MoveFirst";
  EXPECT_EQ(rs.MoveFirst(), 1);
  EXPECT_EQ(rs.RecordCount(), 3);
  for (const char* name : {"a", "b", "c"}) {
    ASSERT_EQ(rs.MoveNext(), 1);
    EXPECT_EQ(rs.ReadFieldText("name"), name);
  }
  EXPECT_EQ(rs.MoveNext(), 0);
  EXPECT_EQ(rs.MoveNext(), 0) << "stays past the end, does not start over";
  EXPECT_EQ(rs.ReadFieldText("name"), "");

  EXPECT_EQ(rs.MoveFirst(), 1) << "rewinds";
  EXPECT_EQ(rs.RecordCount(), 3);
  ASSERT_EQ(rs.MoveNext(), 1);
  ASSERT_EQ(rs.MoveNext(), 1);
  EXPECT_EQ(rs.MoveFirst(), 1) << "rewinds from the middle";
  EXPECT_EQ(rs.RecordCount(), 3);
  ASSERT_EQ(rs.MoveNext(), 1);
  EXPECT_EQ(rs.ReadFieldText("name"), "a");

  // A new query drops the old count and position. Nothing can be read until the next move.
  ASSERT_EQ(rs.OpenQuery(db_, TaskStatement::SelectById, "2"), 1);
  EXPECT_EQ(rs.RecordCount(), 0) << "the earlier count ends with its query";
  EXPECT_EQ(rs.ReadFieldText("name"), "");
  EXPECT_EQ(rs.MoveFirst(), 1);
  EXPECT_EQ(rs.RecordCount(), 1);
  ASSERT_EQ(rs.MoveNext(), 1);
  EXPECT_EQ(rs.ReadFieldText("name"), "b");
  EXPECT_EQ(rs.MoveNext(), 0);

  // After CloseQuery every move gives 0 and every field reads "".
  rs.CloseQuery();
  EXPECT_EQ(rs.RecordCount(), 0);
  EXPECT_EQ(rs.MoveFirst(), 0);
  EXPECT_EQ(rs.MoveNext(), 0);
  EXPECT_EQ(rs.ReadFieldText("name"), "");
}

TEST_F(TaskDatabaseTest, NotOpenDatabase) {
  Raw(path_).mustExec("INSERT INTO renwu (id, name) VALUES (1, 'a'), (2, 'b')");
  openDb();
  // A TaskDatabase that was never opened refuses all nine statements and all three transaction
  // calls.
  TaskDatabase closed;
  const TaskValues v = baseValues();
  for (int s = 1; s <= 9; ++s) {
    EXPECT_EQ(closed.RunStatement(static_cast<TaskStatement>(s), v), 0) << "statement " << s;
  }
  EXPECT_EQ(closed.BeginTransaction(), 0);
  EXPECT_EQ(closed.CommitTransaction(), 0);
  EXPECT_EQ(closed.RollbackTransaction(), 0);

  TaskRecordset rs;
  EXPECT_EQ(rs.OpenQuery(closed, TaskStatement::SelectAll), 0);
  EXPECT_EQ(rs.MoveFirst(), 0);
  // A query already held stays as it was.
  ASSERT_EQ(rs.OpenQuery(db_, TaskStatement::SelectAll), 1);
  ASSERT_EQ(rs.MoveFirst(), 1);
  ASSERT_EQ(rs.MoveNext(), 1);
  EXPECT_EQ(rs.OpenQuery(closed, TaskStatement::SelectById, "1"), 0);
  // The count of 2 and the position on row "a" come from the held query, which the failed
  // OpenQuery left in place.
  EXPECT_EQ(rs.RecordCount(), 2);
  EXPECT_EQ(rs.ReadFieldText("name"), "a");
  EXPECT_EQ(rs.MoveNext(), 1);
  EXPECT_EQ(rs.ReadFieldText("name"), "b");
}

TEST_F(TaskDatabaseTest, Transactions) {
  Raw(path_).mustExec(kSeedSql);
  openDb();
  const TaskValues v = baseValues();
  // Commit and rollback fail when no transaction is open, and a second Begin fails while one is.
  EXPECT_EQ(db_.CommitTransaction(), 0) << "none open";
  EXPECT_EQ(db_.RollbackTransaction(), 0) << "none open";
  EXPECT_EQ(db_.BeginTransaction(), 1);
  EXPECT_EQ(db_.BeginTransaction(), 0) << "no nesting";
  EXPECT_EQ(db_.RunStatement(TaskStatement::Delete, v), 1);
  EXPECT_EQ(db_.RunStatement(TaskStatement::InsertSingle, v), 1);
  EXPECT_EQ(db_.RollbackTransaction(), 1);
  EXPECT_EQ(dump(), kSeedRow);

  EXPECT_EQ(db_.BeginTransaction(), 1);
  EXPECT_EQ(db_.RunStatement(TaskStatement::Delete, v), 1);
  EXPECT_EQ(db_.RunStatement(TaskStatement::InsertSingle, v), 1);
  EXPECT_EQ(dump(), kSeedRow) << "not visible before the commit";
  EXPECT_EQ(db_.CommitTransaction(), 1);
  // The insert after deleting the only row gets id 1 again, as the expected row shows.
  EXPECT_EQ(dump(), "1,1,'闹钟',2024,5,9,8,7,0,4,NULL,'起床'");
}

// Column order, extra columns, other letter case and no declared types change nothing.
TEST_F(TaskDatabaseTest, OtherTableLayout) {
  // The same record set first reads the usual layout, so that no column it found there sticks.
  Raw(path_).mustExec(kSeedSql);
  // Declared outside the block so that it outlives the connection named usual and is then reused
  // on the new layout.
  TaskRecordset rs;
  {
    TaskDatabase usual;
    ASSERT_EQ(usual.OpenDatabase(path_, false), 1);
    ASSERT_EQ(rs.OpenQuery(usual, TaskStatement::SelectAll), 1);
    ASSERT_EQ(rs.MoveNext(), 1);
    EXPECT_EQ(rs.ReadFieldText("name"), "old");
    EXPECT_EQ(rs.ReadFieldText("年"), "2020");
    rs.CloseQuery();
  }
  // The task columns come in reverse order, name is spelled NAME, and there are extra columns with
  // defaults; no task column declares a type.
  replaceTable(
      "CREATE TABLE renwu (extra1 TEXT DEFAULT 'x', 内容, 星期, 任务, 秒, 分, 点, 日, 月, "
      "年, NAME, leixing, id INTEGER PRIMARY KEY, extra2 REAL)");
  openDb();
  TaskValues v = baseValues();
  v.second = "1.5";
  // InsertSingle and InsertHourly make ids 1 and 2. UpdateWeekly on key 1 sets leixing 2 and the
  // name 周 and keeps that row's 年月日. Deleting key 2 then leaves one row, in which extra1 has its
  // default 'x' and extra2 is NULL, so it reads "".
  EXPECT_EQ(db_.RunStatement(TaskStatement::InsertSingle, v), 1);
  EXPECT_EQ(db_.RunStatement(TaskStatement::InsertHourly, v), 1);
  v.name = "周";
  EXPECT_EQ(db_.RunStatement(TaskStatement::UpdateWeekly, v), 1);
  v.key = "2";
  EXPECT_EQ(db_.RunStatement(TaskStatement::Delete, v), 1);

  ASSERT_EQ(rs.OpenQuery(db_, TaskStatement::SelectAll), 1);
  ASSERT_EQ(rs.MoveFirst(), 1);
  EXPECT_EQ(rs.RecordCount(), 1);
  ASSERT_EQ(rs.MoveNext(), 1);
  const std::pair<const char*, const char*> expected[] = {
      {"id", "1"},     {"leixing", "2"}, {"name", "周"},  {"年", "2024"}, {"月", "5"},
      {"日", "9"},     {"点", "8"},      {"分", "7"},     {"秒", "1.5"},  {"任务", "4"},
      {"星期", "3|4"}, {"内容", "起床"}, {"EXTRA1", "x"}, {"extra2", ""},
  };
  for (const auto& [column, text] : expected)
    EXPECT_EQ(rs.ReadFieldText(column), text) << column;
  rs.CloseQuery();
  // Even without declared types, 月 is stored as an integer and 秒 as a real, as they were bound.
  EXPECT_EQ(Raw(path_).rows("SELECT typeof(月), typeof(秒) FROM renwu"), "integer,real");
}

TEST_F(TaskDatabaseTest, MissingColumnFailsItsStatements) {
  // With no id column, InsertWeekly still works because it never names id. The statements that
  // select by id fail.
  replaceTable("CREATE TABLE renwu (leixing, name, 年, 月, 日, 点, 分, 秒, 任务, 星期, 内容)");
  openDb();
  TaskValues v = baseValues();
  EXPECT_EQ(db_.RunStatement(TaskStatement::InsertWeekly, v), 1);
  // Without a column id, "id" in the condition is an error, never the text 'id'.
  EXPECT_EQ(db_.RunStatement(TaskStatement::UpdateSingle, v), 0);
  EXPECT_EQ(db_.RunStatement(TaskStatement::Delete, v), 0);
  TaskRecordset rs;
  EXPECT_EQ(rs.OpenQuery(db_, TaskStatement::SelectById, "1"), 0);
  // The fixture's connection stays open while the table is replaced. The new table lacks 年月日 and
  // 星期, which fails the statements that write them.
  replaceTable(
      "CREATE TABLE renwu (id INTEGER PRIMARY KEY, leixing, name, 点, 分, 秒, 任务, 内容)");
  EXPECT_EQ(db_.RunStatement(TaskStatement::InsertSingle, v), 0) << "no 年";
  EXPECT_EQ(db_.RunStatement(TaskStatement::InsertWeekly, v), 0) << "no 星期";
  // The row from the earlier InsertWeekly went with the dropped table, so a count of 0 shows that
  // neither failing insert wrote anything.
  EXPECT_EQ(Raw(path_).rows("SELECT count(*) FROM renwu"), "0");
}

// What a file that cannot take a change must show: the open, the query, and every change 0.
struct FaultExpectation {
  // open is expected from OpenDatabase and also from BeginTransaction and RollbackTransaction.
  // query is expected from both OpenQuery and MoveFirst.
  int open;
  int query;     // OpenQuery of statement 1
  int rows = 0;  // its RecordCount when prepared
};

// The order of calls is: open, count the rows of SelectAll, begin, try every change statement 3 to
// 9 (each must give 0), roll back. SQLite's BEGIN is deferred and takes no lock, so the
// transaction calls follow the open's result even on a locked or read-only file.
void expectChangesFail(const std::string& path, const FaultExpectation& e) {
  TaskDatabase db;
  EXPECT_EQ(db.OpenDatabase(path, false), e.open);
  TaskRecordset rs;
  EXPECT_EQ(rs.OpenQuery(db, TaskStatement::SelectAll), e.query);
  EXPECT_EQ(rs.MoveFirst(), e.query);
  EXPECT_EQ(rs.RecordCount(), e.query ? e.rows : 0);
  // MoveNext succeeds only when a query was opened and holds at least one row.
  EXPECT_EQ(rs.MoveNext(), e.query && e.rows ? 1 : 0);
  rs.CloseQuery();
  const TaskValues v = baseValues();
  EXPECT_EQ(db.BeginTransaction(), e.open);
  for (int s = 3; s <= 9; ++s) {
    EXPECT_EQ(db.RunStatement(static_cast<TaskStatement>(s), v), 0) << "statement " << s;
  }
  EXPECT_EQ(db.RollbackTransaction(), e.open);
}

TEST_F(TaskDatabaseTest, FaultyFiles) {
  struct Case {
    const char* label;
    void (*make)(const std::string& path);
    FaultExpectation expect;
  };
  const Case cases[] = {
      {"missing file", [](const std::string& path) { fs::remove(path); }, {0, 0}},
      {"folder by that name",
       [](const std::string& path) {
         fs::remove(path);
         fs::create_directory(path);
       },
       {0, 0}},
      {"empty file", [](const std::string& path) { fs::resize_file(path, 0); }, {1, 0}},
      {"not an SQLite file",
       [](const std::string& path) {
         std::ofstream out(path, std::ios::binary | std::ios::trunc);
         // 200 lines of 31 bytes make a 6200-byte file, well past SQLite's 100-byte header.
         for (int k = 0; k < 200; ++k)
           out << "this is no database, only text\n";
       },
       {1, 0}},
      {"no table renwu",
       [](const std::string& path) {
         Raw raw(path);
         raw.mustExec("DROP TABLE renwu");
         raw.mustExec("CREATE TABLE other (id INTEGER PRIMARY KEY)");
       },
       {1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // TearDown then SetUp, so that each case starts from a fresh copy, as in
    // StatementsWriteTheirColumns.
    TearDown();
    SetUp();
    c.make(path_);
    const Snapshot before = snapshot(dir_, path_);
    expectChangesFail(path_, c.expect);
    const Snapshot after = snapshot(dir_, path_);
    EXPECT_TRUE(after == before) << "before: " << describe(before)
                                 << "; after: " << describe(after);
  }
}

TEST_F(TaskDatabaseTest, ReadOnlyFile) {
  Raw(path_).mustExec(kSeedSql);
  // Root writes through mode bits, so there only the immutable flag makes the file read-only.
  if (geteuid() == 0) {
    // When setImmutable reports failure, the test is skipped rather than run on a file that root
    // could still write.
    if (!setImmutable(path_, true)) GTEST_SKIP() << "cannot set the immutable flag as root";
    immutable_ = true;
  } else {
    // Read-only mode bits keep a non-root process from writing, while TearDown can still remove
    // the file, because removing it needs write access only to the folder.
    fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  const Snapshot before = snapshot(dir_, path_);
  // The file opens and its seed row reads, but every change fails.
  expectChangesFail(path_, {1, 1, 1});
  const Snapshot after = snapshot(dir_, path_);
  EXPECT_TRUE(after == before) << "before: " << describe(before) << "; after: " << describe(after);
}

TEST_F(TaskDatabaseTest, FileLockedByAnotherWriter) {
  Raw(path_).mustExec(kSeedSql);
  const Snapshot before = snapshot(dir_, path_);
  struct Case {
    const char* begin;
    FaultExpectation expect;
  };
  // A reserved lock still lets readers in; an exclusive one keeps them out as well.
  for (const Case& c : {Case{"BEGIN IMMEDIATE", {1, 1, 1}}, Case{"BEGIN EXCLUSIVE", {1, 0}}}) {
    SCOPED_TRACE(c.begin);
    {
      Raw other(path_);
      other.mustExec(c.begin);
      other.mustExec("INSERT INTO renwu (name) VALUES ('other')");
      expectChangesFail(path_, c.expect);
      // After the other writer rolls back, the snapshot must match the first one, so neither
      // connection left a change or a journal.
      other.mustExec("ROLLBACK");
    }
    const Snapshot after = snapshot(dir_, path_);
    EXPECT_TRUE(after == before) << "before: " << describe(before)
                                 << "; after: " << describe(after);
  }

  // A query prepared before the lock was taken cannot count its rows.
  openDb();
  TaskRecordset rs;
  ASSERT_EQ(rs.OpenQuery(db_, TaskStatement::SelectAll), 1);
  ASSERT_EQ(rs.MoveFirst(), 1);
  ASSERT_EQ(rs.RecordCount(), 1);
  // The exclusive lock is taken after this connection prepared and counted its query. Recounting
  // then fails, and the count is reset to 0.
  Raw other(path_);
  other.mustExec("BEGIN EXCLUSIVE");
  EXPECT_EQ(rs.MoveFirst(), 0);
  EXPECT_EQ(rs.RecordCount(), 0);
  EXPECT_EQ(rs.MoveNext(), 0);
  other.mustExec("ROLLBACK");
}

// How many descriptors of this process are open on the file.
int openDescriptors(const std::string& path) {
  // Each entry in /proc/self/fd is a link to the file that descriptor has open. canonical resolves
  // the path the same way, so the two compare. read_symlink takes an error_code because a
  // descriptor can close while the folder is being read.
  const fs::path target = fs::canonical(path);
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (fs::read_symlink(entry.path(), ec) == target) ++count;
  }
  return count;
}

TEST_F(TaskDatabaseTest, ClosingReleasesTheFile) {
  Raw(path_).mustExec(kSeedSql);
  auto db = std::make_unique<TaskDatabase>();
  auto rs = std::make_unique<TaskRecordset>();
  ASSERT_EQ(db->OpenDatabase(path_, false), 1);
  ASSERT_EQ(rs->OpenQuery(*db, TaskStatement::SelectAll), 1);
  ASSERT_EQ(rs->MoveNext(), 1);
  rs->CloseQuery();
  // Opening again on an object that is already open closes the first connection even when the new
  // open fails. The count of 0 below shows this, and no file is made at the missing path.
  ASSERT_EQ(db->OpenDatabase(dir_ + "/missing.dll", false), 0) << "a failed open leaves none";
  EXPECT_FALSE(db->isOpen());
  EXPECT_FALSE(fs::exists(dir_ + "/missing.dll"));
  EXPECT_EQ(openDescriptors(path_), 0) << "the first connection is closed";

  ASSERT_EQ(db->OpenDatabase(path_, false), 1);
  ASSERT_EQ(rs->OpenQuery(*db, TaskStatement::SelectAll), 1);
  ASSERT_EQ(rs->MoveNext(), 1);
  // The program's exit order: the connection goes first, the record set with its query after.
  db.reset();
  // The record set still reads its row after the TaskDatabase that made it is gone.
  EXPECT_EQ(rs->ReadFieldText("name"), "old") << "the query outlives the connection";
  rs.reset();
  EXPECT_EQ(openDescriptors(path_), 0) << "the file is still open";
  Raw other(path_);
  // BEGIN EXCLUSIVE succeeds only when no other connection holds a lock on the file.
  EXPECT_EQ(other.exec("BEGIN EXCLUSIVE"), SQLITE_OK) << "the file is still locked";
  other.exec("ROLLBACK");
}

}  // namespace
