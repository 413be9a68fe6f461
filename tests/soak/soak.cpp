// The soak program of the task database layer, in three modes. "changes" makes random adds,
// changes and deletes exactly as the program's handlers do and writes down every row that a
// reported success leaves behind; "writer" loops over transactions of its own until it is killed;
// "check" then compares the file with what was written down. scripts/soak.sh runs them.
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/task_database.h"

namespace {

// The writer's rows are named "writer GROUP VERSION ITEM/COUNT"; the changes run's never are.
constexpr std::string_view kWriterPrefix = "writer ";

// Every column of a row as quote() shows it, joined by ",".
constexpr const char* kDumpSql =
    "SELECT quote(id), quote(leixing), quote(name), quote(年), quote(月), quote(日), quote(点), "
    "quote(分), quote(秒), quote(任务), quote(星期), quote(内容), name FROM renwu ORDER BY id";

// A seeded 64-bit Mersenne Twister, so a run with the same seed makes the same choices, provided
// the same calls come in the same order. The pauses draw from it too, so adding a draw anywhere
// changes every later choice.
class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  // Both ends are inclusive: between(1, 100) yields 1..100, so chance(40) is true for the draws
  // 1..40, that is 40 times in 100.
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }
  bool chance(int percent) { return between(1, 100) <= percent; }
  template <typename T>
  const T& pick(const std::vector<T>& items) {
    // The vector must not be empty, since an empty one would give the range 0..-1.
    return items[static_cast<std::size_t>(between(0, static_cast<int>(items.size()) - 1))];
  }

 private:
  std::mt19937_64 engine_;
};

// Sleeps a random 0..maxMicroseconds, so changes of this process fall at varying points of the
// other process's transactions.
void pause(Random& random, int maxMicroseconds) {
  std::this_thread::sleep_for(std::chrono::microseconds(random.between(0, maxMicroseconds)));
}

// Builds the SQL text literal the way quote() shows text: single quotes around it and each inner
// quote doubled, so a'b becomes 'a''b'.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

// The columns leixing .. 内容 of one row, each as quote() shows it.
struct Row {
  std::string leixing, name, year, month, day, hour, minute, second, action, weekdays, content;
  // Gives the same line runCheck builds from kDumpSql (id first, then the columns in that order,
  // joined by ","), so the journal and the file can be compared as plain text.
  std::string dump(std::int64_t id) const {
    return std::to_string(id) + "," + leixing + "," + name + "," + year + "," + month + "," + day +
           "," + hour + "," + minute + "," + second + "," + action + "," + weekdays + "," + content;
  }
};

// A number as the editor may show it; every form binds as the same integer.
std::string numberText(Random& random, int value) {
  const std::string plain = std::to_string(value);
  // Draws 0..5, and three of the six draws give the plain digits. For 7, the forms are "07", " 7
  // ", "+7" and "7".
  switch (random.between(0, 5)) {
    case 0:
      return "0" + plain;
    case 1:
      return " " + plain + " ";
    case 2:
      return "+" + plain;
    default:
      return plain;
  }
}

// Names and contents are drawn from these. The expected row keeps them through quoted(), so any
// quote in them must come back doubled in quote()'s output for the check to match.
const std::vector<std::string> kTexts = {"闹钟",
                                         "起床",
                                         "",
                                         "'); DROP TABLE renwu; --",
                                         "a \"quoted\" 'word' ?1 :x",
                                         "😀 溪禾 👍🏽",
                                         "关机前记得保存",
                                         "x"};

// Visits the codes in the order 2..7 and then 1, keeping each with chance 40 and joining with "|".
// Keeping 3 and 1 gives "3|1"; keeping none gives an empty list.
std::string weekdayList(Random& random) {
  std::string list;
  for (const char* code : {"2", "3", "4", "5", "6", "7", "1"}) {
    if (!random.chance(40)) continue;
    if (!list.empty()) list += "|";
    list += code;
  }
  return list;
}

// Each tried change lands in exactly one of succeeded, commitFailed, refused, lockFailed or
// otherFailed. The last two fields count successes a second time, by what happened to them later.
struct Counts {
  int tried = 0, succeeded = 0, lockFailed = 0, refused = 0, otherFailed = 0;
  int commitFailed = 0;      // a statement that ran but whose commit the file refused
  int undoneByRollback = 0;  // reported successes that a later rollback took back
  int leftOpen = 0;          // reported successes in the transaction still open at the end
};

// Names a statement in the LOST lines; any value not listed gives "?".
const char* statementName(TaskStatement s) {
  switch (s) {
    case TaskStatement::InsertSingle:
      return "InsertSingle";
    case TaskStatement::InsertWeekly:
      return "InsertWeekly";
    case TaskStatement::InsertHourly:
      return "InsertHourly";
    case TaskStatement::UpdateSingle:
      return "UpdateSingle";
    case TaskStatement::UpdateWeekly:
      return "UpdateWeekly";
    case TaskStatement::UpdateHourly:
      return "UpdateHourly";
    case TaskStatement::Delete:
      return "Delete";
    default:
      return "?";
  }
}

// Returns 2 when the file cannot be opened or the journal cannot be written, 1 when some reported
// success did not last, and 0 otherwise.
int runChanges(const std::string& path, const std::string& journal, int count, std::uint64_t seed,
               int badPercent) {
  Random random(seed);
  TaskDatabase db;
  if (db.OpenDatabase(path, false) != 1) {
    std::cerr << "soak: cannot open " << path << "\n";
    return 2;
  }
  // Keyed by id, it holds the rows the file should contain after each reported success, and it is
  // written out to the journal in ascending id.
  std::map<std::int64_t, Row> expected;
  Counts n;
  std::vector<std::string> pending;  // reported successes not yet committed
  std::vector<std::string> lost;     // reported successes that are not in the file
  int otherShown = 0;
  for (int k = 0; k < count; ++k) {
    ++n.tried;
    TaskValues v;
    v.name = random.pick(kTexts);
    const int year = random.between(2000, 2099), month = random.between(1, 12),
              day = random.between(1, 28), hour = random.between(0, 23),
              minute = random.between(0, 59), second = random.between(0, 59),
              action = random.between(1, 4);
    v.year = numberText(random, year);
    v.month = numberText(random, month);
    v.day = numberText(random, day);
    v.hour = numberText(random, hour);
    v.minute = numberText(random, minute);
    v.second = numberText(random, second);
    v.action = numberText(random, action);
    v.weekdays = weekdayList(random);
    v.content = random.pick(kTexts);
    // Rebuilt each round, so updates and deletes only aim at rows this run believes are there.
    std::vector<std::int64_t> ids;
    for (const auto& [id, row] : expected)
      ids.push_back(id);
    const int kind = random.between(0, 2);  // single, weekly, hourly
    // With no expected rows, what is 0 and an insert is chosen, so pick(ids) never sees an empty
    // vector. Otherwise 0..44 inserts (45 in 100), 45..74 updates and 75..99 deletes.
    const int what = ids.empty() ? 0 : random.between(0, 99);
    TaskStatement statement;
    std::int64_t id = 0;
    if (what < 45) {
      statement = kind == 0   ? TaskStatement::InsertSingle
                  : kind == 1 ? TaskStatement::InsertWeekly
                              : TaskStatement::InsertHourly;
    } else {
      id = random.pick(ids);
      v.key = std::to_string(id);
      statement = what >= 75  ? TaskStatement::Delete
                  : kind == 0 ? TaskStatement::UpdateSingle
                  : kind == 1 ? TaskStatement::UpdateWeekly
                              : TaskStatement::UpdateHourly;
    }
    // Now and then a value that the number rule refuses, as a user may type one.
    const bool badValue = statement != TaskStatement::Delete && random.chance(badPercent);
    // Only the minute is spoiled. The expectation below still uses the good integer, but a refused
    // change never reaches it.
    if (badValue) v.minute = "3O";

    // As the handlers do it: the begin's result is not looked at; a change counts as done when
    // its statement ran and its commit was taken, and is rolled back otherwise.
    db.BeginTransaction();
    const bool ran = db.RunStatement(statement, v) == 1;
    // Read at once, because the commit or rollback that follows would replace the code. It is used
    // only when the statement itself failed.
    const int runError = sqlite3_errcode(db.handle());
    // The commit is tried only when the statement ran.
    if (ran && db.CommitTransaction() == 1) {
      ++n.succeeded;
      const bool insert = statement == TaskStatement::InsertSingle ||
                          statement == TaskStatement::InsertWeekly ||
                          statement == TaskStatement::InsertHourly;
      if (insert) {
        // For an insert, the key is the connection's last insert rowid, since v.key was left
        // unset.
        id = sqlite3_last_insert_rowid(db.handle());
        // A connection never gives a new row the key of a row that is there: the earlier one
        // that a reported success added under this key is gone.
        if (expected.count(id)) {
          lost.push_back("row " + std::to_string(id) +
                         ", added by a reported success, is gone: change " + std::to_string(k) +
                         " inserted a new row under its key");
        }
      }
      if (statement == TaskStatement::Delete) {
        expected.erase(id);
      } else {
        // operator[] makes a fresh row for an insert. For an update, it keeps whatever this branch
        // does not overwrite.
        Row& row = expected[id];
        // A new row starts with NULL date and weekday columns. A weekly insert then fills only the
        // weekdays, and a single or hourly one only the date. An update keeps the other kind's
        // earlier values: a weekly update of a row first added as single keeps its year, month and
        // day.
        if (insert) row.year = row.month = row.day = row.weekdays = "NULL";
        row.name = quoted(v.name);
        // The plain integers are recorded, not v's text, since every form binds as the same
        // number; "+7" is expected as 7.
        row.hour = std::to_string(hour);
        row.minute = std::to_string(minute);
        row.second = std::to_string(second);
        row.action = std::to_string(action);
        row.content = quoted(v.content);
        const bool weekly =
            statement == TaskStatement::InsertWeekly || statement == TaskStatement::UpdateWeekly;
        const bool hourly =
            statement == TaskStatement::InsertHourly || statement == TaskStatement::UpdateHourly;
        row.leixing = weekly ? "2" : hourly ? "3" : "1";
        if (weekly) {
          row.weekdays = quoted(v.weekdays);
        } else {
          row.year = std::to_string(year);
          row.month = std::to_string(month);
          row.day = std::to_string(day);
        }
      }
      // After a reported commit, the connection is still inside an outer transaction when
      // autocommit is off. The success then lives only in that transaction and is held in pending
      // until the transaction ends.
      if (!sqlite3_get_autocommit(db.handle()))
        pending.push_back("change " + std::to_string(k) + " (" + statementName(statement) +
                          " of row " + std::to_string(id) + "), reported done");
    } else {
      // When the statement ran, the error belongs to the commit; otherwise it is the code saved
      // right after the statement.
      const int error = ran ? sqlite3_errcode(db.handle()) : runError;
      const std::string reason = badValue ? "a refused value" : sqlite3_errmsg(db.handle());
      // The order matters: a failed commit is counted first, then a refused value, and only then
      // is the error code looked at. So a bad value is never counted as a lock failure.
      if (ran) {
        ++n.commitFailed;
      } else if (badValue) {
        ++n.refused;
      } else if (error == SQLITE_BUSY || error == SQLITE_LOCKED) {
        ++n.lockFailed;
      } else {
        ++n.otherFailed;
        // At most five of these errors are printed, so a run that keeps failing does not flood
        // stderr.
        if (otherShown++ < 5)
          std::cerr << "change " << k << ": " << sqlite3_errmsg(db.handle()) << "\n";
      }
      db.RollbackTransaction();
      // Autocommit back on means the rollback ended the outer transaction, taking every pending
      // success with it. If it is still off, the pending ones stay pending.
      if (sqlite3_get_autocommit(db.handle())) {
        n.undoneByRollback += static_cast<int>(pending.size());
        for (const std::string& change : pending)
          lost.push_back(change + ", was taken back by the rollback after change " +
                         std::to_string(k) + ", which failed for " + reason);
        pending.clear();
      }
    }
    pause(random, 3000);
  }
  // A transaction still open here ends when db closes, so its pending successes are counted as
  // lost.
  if (!sqlite3_get_autocommit(db.handle())) {
    n.leftOpen = static_cast<int>(pending.size());
    for (const std::string& change : pending)
      lost.push_back(change +
                     ", is in the transaction left open at the end, which closing "
                     "the connection rolls back");
  }

  // The journal is written even when something was lost. Rows a rollback took back stay in
  // expected, so the check also reports them as missing.
  std::ofstream out(journal, std::ios::trunc);
  for (const auto& [id, row] : expected)
    out << row.dump(id) << "\n";
  out.close();
  // Tested after close(), so a failure while flushing counts as well.
  if (!out) {
    std::cerr << "soak: cannot write " << journal << "\n";
    return 2;
  }
  std::cout << "changes tried: " << n.tried << "\n"
            << "succeeded: " << n.succeeded << "\n"
            << "failed because the other process held the lock: " << n.lockFailed << "\n"
            << "refused for a value the number rule does not take: " << n.refused << "\n"
            << "failed otherwise: " << n.otherFailed << "\n"
            << "failed because the commit was refused: " << n.commitFailed << "\n"
            << "successes a later rollback took back: " << n.undoneByRollback << "\n"
            << "successes left in a transaction open at the end: " << n.leftOpen << "\n"
            << "rows expected: " << expected.size() << "\n";
  for (const std::string& change : lost)
    std::cout << "LOST: " << change << "\n";
  return lost.empty() ? 0 : 1;
}

// The writer's row of one group.
struct WriterRow {
  std::int64_t id;
  std::uint32_t group, version;
  int item, items;
};

// "writer 17 3 2/4" gives group 17, version 3, item 2 and items 4. The item number stops at "/". A
// name without the prefix or the slash gives false.
bool parseWriterName(const std::string& name, WriterRow& row) {
  if (!name.starts_with(kWriterPrefix)) return false;
  std::istringstream in(name.substr(kWriterPrefix.size()));
  char slash = 0;
  return static_cast<bool>(in >> row.group >> row.version >> row.item >> slash >> row.items) &&
         slash == '/';
}

// Every writer row has the same fixed date, time and action, and its content repeats the name. The
// key carries the row id that updates and deletes aim at.
TaskValues writerValues(const WriterRow& row) {
  TaskValues v;
  v.name = std::string(kWriterPrefix) + std::to_string(row.group) + " " +
           std::to_string(row.version) + " " + std::to_string(row.item) + "/" +
           std::to_string(row.items);
  v.year = "2030";
  v.month = "6";
  v.day = "15";
  v.hour = v.minute = v.second = "1";
  v.action = "4";
  v.content = v.name;
  v.key = std::to_string(row.id);
  return v;
}

// Transactions of several statements with pauses between them, so that a kill lands inside one.
int runWriter(const std::string& path, std::uint64_t seed) {
  // Once the file is open, this never returns; the process ends only when something kills it.
  Random random(seed);
  TaskDatabase db;
  if (db.OpenDatabase(path, false) != 1) return 2;
  for (;;) {
    db.BeginTransaction();
    std::map<std::uint32_t, std::vector<WriterRow>> groups;
    TaskRecordset rs;
    // The existing writer rows are read inside the transaction just begun. Only rows with a
    // parsable name and a non-empty id are grouped.
    if (rs.OpenQuery(db, TaskStatement::SelectAll) == 1 && rs.MoveFirst() == 1) {
      while (rs.MoveNext() == 1) {
        WriterRow row{};
        const std::string id = rs.ReadFieldText("id");
        if (parseWriterName(rs.ReadFieldText("name"), row) && !id.empty()) {
          row.id = std::stoll(id);
          groups[row.group].push_back(row);
        }
      }
    }
    rs.CloseQuery();
    bool ok = true;
    // With fewer than three groups, a new group is always added. Otherwise inserting, updating and
    // deleting a whole group each come one time in three.
    const int what = groups.size() < 3 ? 0 : random.between(0, 2);
    if (what == 0) {
      // A new group gets a random number 1..2^30, version 1 and 2..4 items, inserted one by one
      // with pauses between them.
      WriterRow row{0, static_cast<std::uint32_t>(random.between(1, 1 << 30)), 1, 0,
                    random.between(2, 4)};
      for (row.item = 1; ok && row.item <= row.items; ++row.item) {
        ok = db.RunStatement(TaskStatement::InsertSingle, writerValues(row)) == 1;
        pause(random, 1500);
      }
    } else {
      // A random group is chosen by stepping that many places from the first.
      auto group = groups.begin();
      std::advance(group, random.between(0, static_cast<int>(groups.size()) - 1));
      // The row is taken by value, so ++version changes only the copy written back. Every row of
      // the group gets the same new version when the transaction commits.
      for (WriterRow row : group->second) {
        if (!ok) break;
        ++row.version;
        ok = db.RunStatement(what == 1 ? TaskStatement::UpdateSingle : TaskStatement::Delete,
                             writerValues(row)) == 1;
        pause(random, 1500);
      }
    }
    // Any failed statement or refused commit rolls the whole transaction back, so a group is
    // written whole or not at all.
    if (!ok || db.CommitTransaction() != 1) db.RollbackTransaction();
    std::this_thread::sleep_for(std::chrono::milliseconds(random.between(2, 8)));
  }
}

// Uses plain SQLite without create, so a missing file fails the open. Returns 2 for that, 1 when
// any problem is found, and 0 otherwise.
int runCheck(const std::string& path, const std::string& journal) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    std::cerr << "soak: cannot open " << path << ": " << sqlite3_errmsg(db) << "\n";
    return 2;
  }
  std::vector<std::string> problems;
  std::string integrity;
  sqlite3_stmt* stmt = nullptr;
  // Joins every integrity_check row with "; ". Only a single row reading "ok" passes.
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK) {
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      if (!integrity.empty()) integrity += "; ";
      integrity += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
  } else {
    integrity = sqlite3_errmsg(db);
  }
  sqlite3_finalize(stmt);
  std::cout << "integrity_check: " << integrity << "\n";
  if (integrity != "ok") problems.push_back("integrity_check gave \"" + integrity + "\"");

  // Keyed by quote(id)'s text, which for an integer id is the same text std::to_string gives in
  // the journal.
  std::map<std::string, std::string> actual;  // id -> dump, the changes run's rows
  std::map<std::uint32_t, std::vector<WriterRow>> groups;
  if (sqlite3_prepare_v2(db, kDumpSql, -1, &stmt, nullptr) != SQLITE_OK) {
    problems.push_back(std::string("cannot read renwu: ") + sqlite3_errmsg(db));
  } else {
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      std::string line;
      // The first 12 columns are joined as Row::dump joins them. Column 12 is the raw name, used
      // only to tell the writer's rows apart.
      for (int k = 0; k < 12; ++k) {
        if (k) line += ",";
        line += reinterpret_cast<const char*>(sqlite3_column_text(stmt, k));
      }
      const auto* name = sqlite3_column_text(stmt, 12);
      WriterRow row{};
      // Writer rows are not compared with the journal; they are gathered by group for the torn
      // check below.
      if (name && parseWriterName(reinterpret_cast<const char*>(name), row)) {
        row.id = sqlite3_column_int64(stmt, 0);
        groups[row.group].push_back(row);
      } else {
        actual[reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))] = line;
      }
    }
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);

  // A missing or empty journal gives no lines, so any row of the changes run counts as one that
  // should not be there.
  std::ifstream in(journal);
  std::string want;
  int expectedRows = 0;
  std::set<std::string> seen;
  while (std::getline(in, want)) {
    ++expectedRows;
    // The id is the text before the first comma of the journal line.
    const std::string id = want.substr(0, want.find(','));
    seen.insert(id);
    const auto found = actual.find(id);
    if (found == actual.end()) {
      problems.push_back("row " + id + " is missing; expected " + want);
    } else if (found->second != want) {
      problems.push_back("row " + id + " differs; expected " + want + ", got " + found->second);
    }
  }
  // Rows in the file that the journal does not name.
  for (const auto& [id, line] : actual) {
    if (!seen.count(id)) problems.push_back("row " + id + " should not be there: " + line);
  }
  // Each writer transaction wrote a whole group or none of it.
  for (const auto& [group, rows] : groups) {
    std::set<int> items;
    bool same = true;
    for (const WriterRow& row : rows) {
      items.insert(row.item);
      same = same && row.version == rows.front().version && row.items == rows.front().items;
    }
    // A group is whole when all of its rows share one version and one item count, and that count
    // equals both the number of rows and the number of distinct item numbers. For items 3, that
    // means three rows with three different item numbers.
    if (!same || static_cast<int>(items.size()) != rows.front().items ||
        static_cast<int>(rows.size()) != rows.front().items) {
      problems.push_back("writer group " + std::to_string(group) +
                         " is torn: " + std::to_string(rows.size()) + " rows of " +
                         std::to_string(rows.front().items));
    }
  }
  std::cout << "rows expected: " << expectedRows << ", found: " << actual.size()
            << "; writer groups: " << groups.size() << "\n";
  for (const std::string& line : problems)
    std::cout << "LOST OR WRONG: " << line << "\n";
  std::cout << (problems.empty() ? "nothing lost\n" : "the check failed\n");
  return problems.empty() ? 0 : 1;
}

// Returns 2, the same code a failed open gives.
int usage() {
  std::cerr << "usage: soak changes DB JOURNAL COUNT SEED [BAD_PERCENT] | soak writer DB SEED | "
               "soak check DB "
               "JOURNAL\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // The program name is left out, so args[0] is the mode.
  const std::vector<std::string> args(argv + 1, argv + argc);
  if ((args.size() == 5 || args.size() == 6) && args[0] == "changes") {
    // BAD_PERCENT defaults to 5. A number argument that is not a number makes std::stoi or
    // std::stoull throw.
    return runChanges(args[1], args[2], std::stoi(args[3]), std::stoull(args[4]),
                      args.size() == 6 ? std::stoi(args[5]) : 5);
  }
  if (args.size() == 3 && args[0] == "writer") return runWriter(args[1], std::stoull(args[2]));
  if (args.size() == 3 && args[0] == "check") return runCheck(args[1], args[2]);
  return usage();
}
