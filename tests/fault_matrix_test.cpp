// The fault matrix end to end: the task file removed while the program runs, a desktop folder
// that is missing or read-only, and hostile texts (the fuzz seed corpora, or a list of our own)
// typed into every typeable chooser before 执行, 新建 and 修改.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFileInfo>
#include <QLineEdit>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/handlers.h"
#include "app/task_database.h"
#include "support/program_fixture.h"
#include "support/task_db_helpers.h"

using namespace main_window;
using testing_support::clickLine;
using testing_support::describe;
using testing_support::editorState;
using testing_support::execSql;
using testing_support::fileState;
using testing_support::listLines;
using testing_support::pickAction;
using testing_support::ProgramTest;
using Lines = std::vector<std::string>;
using Shutdowns = std::vector<std::pair<int, bool>>;

namespace {

namespace fs = std::filesystem;

// The boxes as "title|text|buttons|countdown", input boxes marked.
constexpr const char* kAskNew =
    "input 宝宝，请给任务取个名称吧！|宝宝，请给任务取个名称吧！|提交|0";
constexpr const char* kAskChange = "input 宝宝，任务名称要修改吗！|宝宝，任务名称要修改吗！|提交|0";
constexpr const char* kSuccess = "提示：亲爱的，操作成功啦！|亲爱的，操作成功啦！|确定|5";
constexpr const char* kFailure = "提示：呜呜，操作失败了！|呜呜！为什么失败了|确定|15";
constexpr const char* kNoTime = "提示：呜呜，操作失败了！|呜呜！时间内容未填写|确定|5";
constexpr const char* kConfirm = "告警 :在次确认！|亲，你要删除任务记录吗！|确定,取消|0";

constexpr const char* kStartHint = "亲爱的，我等待你的差遣...";
constexpr const char* kSelectedHint = "亲爱的，我等待你的差遣......";
constexpr const char* kStarted = "任务执行中......";
constexpr const char* kStopped = "主淫！等待您最新的指示.....";
constexpr const char* kEnded = "亲爱的，时光都被你倒退了！\r\n\r\n请不要为难我好吗...";
constexpr const char* kRunning = "主淫！我在执行任务，请不要打搅我...\r\n\r\n倒计时： ";

constexpr std::int32_t kMinCount = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMaxCount = std::numeric_limits<std::int32_t>::max();

std::vector<QWidget*> editingControls() {
  return {&*组合框_点, &*组合框_分, &*组合框_秒, &*编辑框_内容, &*组合框_任务列表, &*分组框EX1,
          &*按钮_新建, &*按钮_修改, &*单选框EX1, &*单选框EX2,   &*单选框_小时任务};
}

bool allEnabled() {
  const auto controls = editingControls();
  return std::all_of(controls.begin(), controls.end(), [](QWidget* c) { return c->isEnabled(); });
}

// The boxes a click showed, in order, as "title|text|buttons|countdown".
struct Boxes {
  std::vector<std::string> list;
  bool operator==(const Boxes&) const = default;
};
void PrintTo(const Boxes& boxes, std::ostream* out) {
  if (boxes.list.empty()) *out << "no box";
  for (const std::string& box : boxes.list)
    *out << "\n    " << box;
}

// ---- The texts ----

std::vector<std::string> builtInTexts() {
  return {"abc",
          "1 2",
          "１２",
          "   ",
          "",
          "-0",
          "+5",
          "1e309",
          "-1e309",
          "9223372036854775808",
          "0x10",
          "1,5",
          "５",
          "\t3",
          "3\n",
          "nan",
          "inf",
          "٣",
          std::string(10000, '7'),
          "\xC3\x28\xFF\xFE\x35\x80",
          "'); DROP TABLE renwu; --"};
}

// Up to `most` seeds of a fuzz target, spread evenly over its files in name order.
std::vector<std::string> corpusTexts(const std::string& target, std::size_t most) {
  std::vector<fs::path> files;
  for (const std::string& name : {target + "_fuzz", target}) {
    const fs::path dir = fs::path(XH_SOURCE_DIR) / "tests/fuzz/corpus" / name;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) continue;
    for (const auto& entry : fs::directory_iterator(dir, ec))
      if (entry.is_regular_file()) files.push_back(entry.path());
    if (!files.empty()) break;
  }
  std::sort(files.begin(), files.end());
  std::vector<std::string> texts;
  const std::size_t n = files.size(), take = std::min(n, most);
  for (std::size_t k = 0; k < take; ++k) {
    std::ifstream in(files[k * n / take], std::ios::binary);
    texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return texts;
}

enum class Source { Corpus, BuiltIn };

// The corpus stands in for our own list where it has seeds; the list always runs by itself too.
std::vector<std::string> textsFrom(Source source) {
  std::vector<std::string> all;
  if (source == Source::BuiltIn) return builtInTexts();
  bool ownListIn = false;
  for (const auto& [target, most] : {std::pair<const char*, std::size_t>{"number_rule", 16},
                                     std::pair<const char*, std::size_t>{"date_parse", 8}}) {
    auto texts = corpusTexts(target, most);
    if (texts.empty() && !ownListIn) {
      texts = builtInTexts();
      ownListIn = true;
    }
    for (auto& t : texts)
      if (std::find(all.begin(), all.end(), t) == all.end()) all.push_back(std::move(t));
  }
  return all;
}

// A text as a failure message can show it.
std::string printable(const std::string& text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size() && i < 40; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c == 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  if (text.size() > 40) out += "...(" + std::to_string(text.size()) + " bytes)";
  return out + "\"";
}

bool typeableAscii(const std::string& text) {
  return !text.empty() && text.size() <= 24 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
}

// ---- Independent readings of what the program must make of a text ----

bool digit(char c) {
  return c >= '0' && c <= '9';
}

// The end of "sign? digits-with-at-most-one-point (at least one digit) ([eE] sign? digits)?"
// from `i`, or npos when no number starts there.
std::size_t numberEnd(const std::string& t, std::size_t i) {
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  int digits = 0, points = 0;
  for (; i < t.size() && (digit(t[i]) || (t[i] == '.' && points == 0)); ++i)
    t[i] == '.' ? ++points : ++digits;
  if (digits == 0) return std::string::npos;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    const std::size_t start = j;
    while (j < t.size() && digit(t[j]))
      ++j;
    if (j > start) i = j;
  }
  return i;
}

// The number rule: the whole text, blanks around it aside, is such a number.
bool bindsAsNumber(const std::string& text, std::string* core = nullptr) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  const std::string t = text.substr(first, text.find_last_not_of(' ') - first + 1);
  if (numberEnd(t, 0) != t.size()) return false;
  if (core) *core = t;
  return true;
}

// To number: the number the text begins with (after blanks and tabs), else 0.
double leadingNumber(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
    ++i;
  const std::size_t end = numberEnd(text, i);
  if (end == std::string::npos) return 0;
  return std::strtod(text.substr(i, end - i).c_str(), nullptr);
}

// The hourly count, with the range's ends kept for what does not fit.
std::int32_t hourlyCount(const std::string& h, const std::string& m, const std::string& s) {
  const double v = (leadingNumber(h) * 3600 + leadingNumber(m) * 60) + leadingNumber(s);
  if (std::isnan(v)) return 0;
  if (v <= kMinCount) return kMinCount;
  if (v >= kMaxCount) return kMaxCount;
  return static_cast<std::int32_t>(std::trunc(v));
}

// One stored value with its SQLite type.
struct Stored {
  std::string type;
  std::int64_t integer = 0;
  double real = 0;
  std::string quoted;
};

Stored storedValue(const std::string& path, std::int64_t id, const std::string& column) {
  Stored out;
  out.type = "no row";
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    const std::string sql = "SELECT typeof(\"" + column + "\"), \"" + column + "\", quote(\"" +
                            column + "\") FROM renwu WHERE id = ?1";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
      sqlite3_bind_int64(stmt, 1, id);
      if (sqlite3_step(stmt) == SQLITE_ROW) {
        out.type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        out.integer = sqlite3_column_int64(stmt, 1);
        out.real = sqlite3_column_double(stmt, 1);
        out.quoted = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
      }
    } else {
      out.type = sqlite3_errmsg(db);
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return out;
}

// What the number rule stores for a text it accepts: a whole number within 64 bits as that
// integer, any other number as the real it names (a whole-valued real may come back as an
// integer, by the column's affinity).
void expectStoredNumber(const std::string& text, const Stored& got) {
  std::string core;
  ASSERT_TRUE(bindsAsNumber(text, &core));
  const bool whole = core.find_first_of(".eE") == std::string::npos;
  if (whole) {
    const char* first = core.data() + (core.front() == '+' ? 1 : 0);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(first, core.data() + core.size(), value);
    if (ec == std::errc{} && end == core.data() + core.size()) {
      EXPECT_EQ(got.type, "integer") << got.quoted;
      EXPECT_EQ(got.integer, value) << got.quoted;
      return;
    }
  }
  const double value = std::strtod(core.c_str(), nullptr);
  EXPECT_TRUE(got.type == "real" || got.type == "integer") << got.type;
  EXPECT_EQ(got.real, value) << "stored " << got.quoted;
}

// ---- The fixture ----

class FaultMatrixTest : public testing_support::TaskProgramTest {
 protected:
  // A fresh program over the same directories.
  void restart() {
    rt::endProgram();
    StartProgram(programDir.path().toStdString());
    QApplication::processEvents();
  }
  // Clicks a button with fresh records of the boxes it shows; answers it did not need go.
  void press(QWidget& button) {
    boxes.clear();
    click(button);
    answers.clear();
  }
  Boxes shown() const {
    Boxes out;
    for (const kit::BoxInfo& b : boxes)
      out.list.push_back(testing_support::boxLine(b, false));
    return out;
  }
  static bool inTransaction() { return sqlite3_get_autocommit(taskDatabase->handle()) == 0; }
  std::set<std::string> programDirNames() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(programDir.path().toStdString()))
      names.insert(entry.path().filename().string());
    return names;
  }
};

// ---- The task file removed while the program runs ----

// The program keeps its connection to the removed file. Whatever SQLite then allows, every
// step ends in one of the outcomes the user can be shown, and no task file is made anew.
TEST_F(FaultMatrixTest, TheTaskFileRemovedWhileRunning) {
  startWithRows(
      "(1, 1, 'one', 2031, 7, 8, 9, 10, 11, 1, NULL, 'keep'),"
      "(2, 3, 'two', 2026, 12, 15, 1, 2, 3, 4, NULL, 'x')");
  openList();
  const Lines lines = {"1|单次|one", "2|小时|two"};
  ASSERT_EQ(listLines(), lines);
  clickLine(1);
  ASSERT_EQ(editorState(),
            "单次 [2031,7,8,9,10,11] weekdays=0000000 action=1:关机 text hidden:keep");

  ASSERT_TRUE(fs::remove(dbPath()));
  auto expectNothingMade = [&](const char* step) {
    EXPECT_EQ(programDirNames(), std::set<std::string>{})
        << "after " << step << ": the program directory must stay empty";
  };

  // The reload reads what it still can: the rows of the open file, or none; no message.
  press(*按钮_任务列表);
  press(*按钮_任务列表);
  EXPECT_EQ(shown(), Boxes{});
  const Lines now = listLines();
  EXPECT_TRUE(now == lines || now.empty()) << "reload gave " << now.size() << " lines";
  std::cout << "[ outcome  ] the reload after the removal shows " << now.size() << " lines\n";
  EXPECT_EQ(超级列表框EX1->columnCountEx(), 3);
  expectNothingMade("the reload");

  // Selecting a line fills the editor from the row, or empties it when the row cannot be read.
  if (!now.empty()) {
    标签_提示->setCaption("");
    boxes.clear();
    clickLine(2);
    const std::string selected = editorState();
    EXPECT_TRUE(selected == "小时 [2026,12,15,1,2,3] weekdays=0000000 action=4:提醒 text shown:x" ||
                selected == "小时 [,,,,,] weekdays=0000000 action=1:关机 text hidden:")
        << selected;
    std::cout << "[ outcome  ] selecting after the removal gives: " << selected << "\n";
    EXPECT_EQ(标签_提示->caption(), kSelectedHint);
    EXPECT_EQ(shown(), Boxes{});
    expectNothingMade("selecting a line");
  }

  // Each change either goes into the open file, and the list shows it at once, or fails with
  // the failure box and leaves the list as it was.
  struct Change {
    const char* label;
    kit::ButtonEx& button;
    std::deque<testing_support::BoxAnswer> answers;
    Boxes success, failure;
  } changes[] = {
      {"新建", *按钮_新建, {{1, "new"}}, {{kAskNew, kSuccess}}, {{kAskNew, kFailure}}},
      {"修改", *按钮_修改, {{1, "changed"}}, {{kAskChange, kSuccess}}, {{kAskChange, kFailure}}},
      {"删", *按钮_任务列表1, {{1, std::nullopt}}, {{kConfirm, kSuccess}}, {{kConfirm, kFailure}}},
  };
  for (Change& c : changes) {
    SCOPED_TRACE(c.label);
    const Lines before = listLines();
    if (!before.empty()) clickLine(1);
    click(*单选框_小时任务);
    answers = c.answers;
    press(c.button);
    const Boxes seen = shown();
    if (before.empty() && &c.button == &*按钮_任务列表1) {
      EXPECT_EQ(seen, Boxes{}) << "no line, nothing to delete";
      continue;
    }
    const bool succeeded = seen == c.success;
    EXPECT_TRUE(succeeded || seen == c.failure) << ::testing::PrintToString(seen);
    EXPECT_FALSE(inTransaction());
    if (succeeded) {
      std::cout << "[ outcome  ] " << c.label << " after the removal succeeded\n";
      EXPECT_NE(listLines(), before) << "a change that succeeded shows in the list";
    } else {
      std::cout << "[ outcome  ] " << c.label << " after the removal failed with the box\n";
      EXPECT_EQ(listLines(), before);
    }
    expectNothingMade(c.label);
  }

  // Nor does the end, when the connection is closed.
  rt::endProgram();
  expectNothingMade("the end of the program");
}

// ---- The desktop folder ----

class DesktopFaultTest : public FaultMatrixTest {
 protected:
  void TearDown() override {
    FaultMatrixTest::TearDown();
    if (immutable) testing_support::setImmutable(desktopDir.toStdString(), false);
  }
  // Start-up goes on as usual: no box, the usual hint, the choosers and the list filled.
  void expectUsualStart() {
    EXPECT_TRUE(mainWindow().isVisible());
    EXPECT_EQ(mainWindow().size(), QSize(320, 465));
    EXPECT_EQ(shown(), Boxes{});
    EXPECT_EQ(标签_提示->caption(), kStartHint);
    EXPECT_TRUE(taskDatabase->isOpen());
    EXPECT_EQ(组合框_年->itemCount(), 31);
    EXPECT_EQ(组合框_任务列表->shownText(), "关机");
    EXPECT_EQ(超级列表框EX1->columnCountEx(), 3);
  }
  bool immutable = false;
};

TEST_F(DesktopFaultTest, AMissingDesktopFolderGetsNoShortcutAndIsNotMade) {
  const QString gone = homeDir.path() + "/gone";
  fake->desktop = (gone + "/Desktop/").toStdString();
  start();
  expectUsualStart();
  EXPECT_EQ(fake->shortcuts.size(), 1u) << "the shortcut is tried";
  EXPECT_FALSE(QFileInfo::exists(gone)) << "no folder is made for it";

  restart();
  expectUsualStart();
  EXPECT_EQ(fake->shortcuts.size(), 2u) << "the next start tries again";
  EXPECT_FALSE(QFileInfo::exists(gone));
}

TEST_F(DesktopFaultTest, AReadOnlyDesktopFolderGetsNoShortcut) {
  QDir().mkpath(desktopDir);
  // Root writes through the mode bits; only the immutable flag stops it.
  immutable = testing_support::setImmutable(desktopDir.toStdString(), true);
  if (!immutable)
    GTEST_SKIP() << "the immutable flag cannot be set here (needs root on ext4 or alike)";
  start();
  expectUsualStart();
  EXPECT_EQ(fake->shortcuts.size(), 1u) << "the shortcut is tried";
  EXPECT_EQ(QDir(desktopDir).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
            QStringList{});

  restart();
  expectUsualStart();
  EXPECT_EQ(fake->shortcuts.size(), 2u) << "the next start tries again";
  EXPECT_EQ(QDir(desktopDir).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
            QStringList{});
}

// A link of the shortcut's name is there, whatever it points to: left alone, and nothing is
// written where it points.
TEST_F(DesktopFaultTest, ADanglingLinkOfTheShortcutsNameIsLeftAlone) {
  QDir().mkpath(desktopDir);
  const QString link = desktopDir + QStringLiteral("溪禾定时器.lnk");
  const QString target = homeDir.path() + QStringLiteral("/planted.lnk");
  ASSERT_TRUE(QFile::link(target, link));
  start();
  expectUsualStart();
  EXPECT_TRUE(fake->shortcuts.empty()) << "a shortcut was written over the link";
  EXPECT_FALSE(QFileInfo::exists(target)) << "a file appeared where the link points";
  EXPECT_EQ(QFileInfo(link).symLinkTarget(), target);
}

// ---- Hostile chooser texts ----

struct Chooser {
  rt::Control<kit::ComboboxEx> control;
  const char* column;
  std::int64_t baseline;
  bool date;  // hidden in the hourly mode; an empty one stops 执行 before it starts
};

// The hourly editor: a two-second countdown of 2026-12-15, so that a chooser text that reads
// as 0 in the hour or minute leaves the one count at which the action runs.
const Chooser kChoosers[] = {
    {组合框_年, "年", 2026, true}, {组合框_月, "月", 12, true}, {组合框_日, "日", 15, true},
    {组合框_点, "点", 0, false},   {组合框_分, "分", 0, false}, {组合框_秒, "秒", 2, false},
};
constexpr const char* kSeed = "(1, 3, 'hourly', 2026, 12, 15, 0, 0, 2, 1, NULL, '')";

void PrintTo(Source source, std::ostream* out) {
  *out << (source == Source::Corpus ? "Corpus" : "BuiltIn");
}

class ChooserTextTest : public FaultMatrixTest, public ::testing::WithParamInterface<Source> {
 protected:
  void SetUp() override {
    FaultMatrixTest::SetUp();
    texts = textsFrom(GetParam());
    ASSERT_FALSE(texts.empty());
    setClock(rt::DateTime::make(2026, 12, 15, 8, 5, 9));
  }

  static void resetEditor() {
    for (const Chooser& c : kChoosers)
      c.control->setShownText(std::to_string(c.baseline));
  }

  // Puts the text into the chooser as typing leaves it; some by real keystrokes, which must
  // end in the same shown text.
  static void put(const Chooser& c, const std::string& text, bool typed) {
    ASSERT_EQ(c.control->inputRestriction(), 0) << c.column << " is pick-only";
    if (!typed) return c.control->setShownText(text);
    QLineEdit* edit = c.control->lineEdit();
    edit->clear();
    QTest::keyClicks(edit, QString::fromStdString(text));
    ASSERT_EQ(c.control->shownText(), text) << "typing reaches the shown text";
  }

  // Runs `check` for every text in every chooser, with the other choosers at their baseline.
  template <typename Check>
  void forEveryTextInEveryChooser(Check check) {
    for (std::size_t t = 0; t < texts.size(); ++t) {
      for (std::size_t k = 0; k < std::size(kChoosers); ++k) {
        const Chooser& c = kChoosers[k];
        const bool typed = typeableAscii(texts[t]) && (t + k) % 4 == 0;
        SCOPED_TRACE(std::string(c.column) + " " + (typed ? "typed " : "set ") +
                     printable(texts[t]));
        resetEditor();
        put(c, texts[t], typed);
        if (::testing::Test::HasFatalFailure()) return;
        check(c, c.control->shownText());
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
  }

  // The row as the editor should have written it: the baseline, the text's number in its own
  // chooser's column.
  void expectRow(std::int64_t id, const Chooser& changed, const std::string& text,
                 const std::string& name) {
    const std::string path = dbPath();
    EXPECT_EQ(storedValue(path, id, "leixing").quoted, "3");
    EXPECT_EQ(storedValue(path, id, "name").quoted, "'" + name + "'");
    EXPECT_EQ(storedValue(path, id, "任务").quoted, "1");
    for (const Chooser& c : kChoosers) {
      SCOPED_TRACE(c.column);
      const Stored got = storedValue(path, id, c.column);
      if (&c == &changed) {
        expectStoredNumber(text, got);
      } else {
        EXPECT_EQ(got.type, "integer");
        EXPECT_EQ(got.integer, c.baseline);
      }
    }
  }

  std::vector<std::string> texts;
};

// 执行 either does nothing (an empty date chooser) or starts; the first tick counts down by
// one and acts only when that leaves exactly 1, ends at 0 or below, and shows the count else.
TEST_P(ChooserTextTest, ExecuteActsOnlyOnACountOfOne) {
  start();
  click(*单选框_小时任务);
  int acted = 0, ended = 0, counting = 0, refused = 0;
  forEveryTextInEveryChooser([&](const Chooser& c, const std::string& shownText) {
    boxes.clear();
    fake->shutDowns.clear();
    标签_提示->setCaption("");
    click(*按钮_执行);
    EXPECT_EQ(shown(), Boxes{});
    if (c.date && shownText.empty()) {
      ++refused;
      EXPECT_EQ(按钮_执行->caption(), "执行");
      EXPECT_EQ(时钟1->period(), 0);
      EXPECT_EQ(标签_提示->caption(), "");
      EXPECT_TRUE(allEnabled());
      return;
    }
    ASSERT_EQ(按钮_执行->caption(), "停止");
    EXPECT_EQ(时钟1->period(), 10);
    EXPECT_EQ(标签_提示->caption(), kStarted);
    if (shownText.empty()) {
      EXPECT_EQ(c.control->shownText(), "0") << "an empty time reads 0";
    }
    const std::int32_t expected =
        hourlyCount(组合框_点->shownText(), 组合框_分->shownText(), 组合框_秒->shownText());
    EXPECT_EQ(Countdown.RemainingSeconds, expected);
    const std::int32_t started = Countdown.RemainingSeconds;

    时钟1->fire();
    const std::int32_t left = Countdown.RemainingSeconds;
    EXPECT_EQ(left, started == kMinCount ? kMinCount : started - 1);
    if (left == 1) {
      ++acted;
      EXPECT_EQ(fake->shutDowns, (Shutdowns{{1, false}}));
    } else {
      EXPECT_EQ(fake->shutDowns, Shutdowns{}) << "acted on a count of " << left;
    }
    if (left <= 0) {
      ++ended;
      EXPECT_EQ(按钮_执行->caption(), "执行");
      EXPECT_EQ(时钟1->period(), 0);
      EXPECT_EQ(标签_提示->caption(), kEnded);
      // Ended by itself, the editor stays disabled until a start and a stop.
      EXPECT_FALSE(组合框_点->isEnabled());
      click(*按钮_执行);
      ASSERT_EQ(按钮_执行->caption(), "停止");
    } else {
      counting += left != 1;
      EXPECT_EQ(按钮_执行->caption(), "停止");
      EXPECT_EQ(时钟1->period(), 1000);
      EXPECT_EQ(标签_提示->caption(), kRunning + FormatRemainingTime(left));
    }
    click(*按钮_执行);
    ASSERT_EQ(按钮_执行->caption(), "执行");
    EXPECT_EQ(时钟1->period(), 0);
    EXPECT_EQ(标签_提示->caption(), kStopped);
    ASSERT_TRUE(allEnabled());
  });
  std::cout << "[ outcome  ] " << texts.size() << " texts: " << refused << " not started, " << acted
            << " acted at 1, " << ended << " ended at the first tick, " << counting
            << " counting\n";
  // The baseline acts in every chooser whose text leaves the count at two.
  EXPECT_GT(acted, 0);
  EXPECT_GT(ended, 0);
}

// 新建 either stores the text's number by the number rule, with the success box, or shows the
// failure box and writes nothing; an empty chooser stops it before the name is asked.
TEST_P(ChooserTextTest, NewStoresTheNumberOrFailsWritingNothing) {
  startWithRows(kSeed);
  click(*单选框_小时任务);
  int stored = 0, failed = 0;
  forEveryTextInEveryChooser([&](const Chooser& c, const std::string& shownText) {
    const auto before = fileState(dbPath());
    answers = {{1, "名"}};
    press(*按钮_新建);
    EXPECT_FALSE(inTransaction());
    if (shownText.empty()) {
      EXPECT_EQ(shown(), Boxes{{kNoTime}});
    } else if (bindsAsNumber(shownText)) {
      ++stored;
      ASSERT_EQ(shown(), (Boxes{{kAskNew, kSuccess}}));
      expectRow(2, c, shownText, "名");
      ASSERT_EQ(execSql(dbPath(), "DELETE FROM renwu WHERE id > 1"), "");
      return;
    } else {
      ++failed;
      EXPECT_EQ(shown(), (Boxes{{kAskNew, kFailure}}));
    }
    const auto after = fileState(dbPath());
    EXPECT_TRUE(after == before) << "before: " << describe(before)
                                 << "; after: " << describe(after);
  });
  std::cout << "[ outcome  ] " << texts.size() << " texts: " << stored << " stored, " << failed
            << " failed\n";
  EXPECT_GT(stored, 0);
  EXPECT_GT(failed, 0);
}

// 修改 on the selected row: the same outcomes, the row rewritten or left as it was.
TEST_P(ChooserTextTest, ChangeStoresTheNumberOrFailsWritingNothing) {
  startWithRows(kSeed);
  openList();
  int stored = 0, failed = 0;
  for (std::size_t t = 0; t < texts.size(); ++t) {
    for (const Chooser& c : kChoosers) {
      SCOPED_TRACE(std::string(c.column) + " " + printable(texts[t]));
      clickLine(1);
      ASSERT_TRUE(单选框_小时任务->selected());
      resetEditor();
      put(c, texts[t], typeableAscii(texts[t]) && t % 3 == 0);
      const std::string shownText = c.control->shownText();
      const auto before = fileState(dbPath());
      const Lines lines = listLines();
      answers = {{1, "改"}};
      press(*按钮_修改);
      EXPECT_FALSE(inTransaction());
      if (!shownText.empty() && bindsAsNumber(shownText)) {
        ++stored;
        ASSERT_EQ(shown(), (Boxes{{kAskChange, kSuccess}}));
        expectRow(1, c, shownText, "改");
        EXPECT_EQ(listLines(), Lines{"1|小时|改"});
        EXPECT_EQ(超级列表框EX1->currentRow(), 0);
        continue;
      }
      if (shownText.empty()) {
        EXPECT_EQ(shown(), Boxes{{kNoTime}});
      } else {
        ++failed;
        EXPECT_EQ(shown(), (Boxes{{kAskChange, kFailure}}));
      }
      const auto after = fileState(dbPath());
      EXPECT_TRUE(after == before)
          << "before: " << describe(before) << "; after: " << describe(after);
      EXPECT_EQ(listLines(), lines);
      EXPECT_EQ(超级列表框EX1->currentRow(), 1) << "a failure leaves the current line";
    }
  }
  std::cout << "[ outcome  ] " << texts.size() << " texts: " << stored << " stored, " << failed
            << " failed\n";
  EXPECT_GT(stored, 0);
  EXPECT_GT(failed, 0);
}

INSTANTIATE_TEST_SUITE_P(Texts, ChooserTextTest, ::testing::Values(Source::Corpus, Source::BuiltIn),
                         [](const ::testing::TestParamInfo<Source>& info) {
                           return info.param == Source::Corpus ? "Corpus" : "BuiltIn";
                         });

}  // namespace
