// Adding, changing and deleting tasks end to end: the real buttons, the name box and the other
// boxes answered as a user would, the rows checked in the task file itself, and the boxes for
// empty choosers, texts that are no numbers, hostile names, and files that cannot take a change.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QLineEdit>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/handlers.h"
#include "app/task_database.h"
#include "kit/modal.h"
#include "support/program_fixture.h"
#include "support/task_db_helpers.h"

using namespace main_window;
using testing_support::clickLine;
using testing_support::columnTexts;
using testing_support::describe;
using testing_support::dumpTasks;
using testing_support::editorState;
using testing_support::execSql;
using testing_support::fileState;
using testing_support::kInsert;
using testing_support::listLines;
using testing_support::pickAction;
using testing_support::ProgramTest;
using Lines = std::vector<std::string>;
using Texts = std::vector<std::string>;

namespace {

// The boxes as "title|text|buttons|default|countdown", input boxes marked.
constexpr const char* kAskNew =
    "input 宝宝，请给任务取个名称吧！|宝宝，请给任务取个名称吧！|提交|1|0";
constexpr const char* kAskChange =
    "input 宝宝，任务名称要修改吗！|宝宝，任务名称要修改吗！|提交|1|0";
constexpr const char* kSuccess = "提示：亲爱的，操作成功啦！|亲爱的，操作成功啦！|确定|1|5";
constexpr const char* kFailure = "提示：呜呜，操作失败了！|呜呜！为什么失败了|确定|1|15";
constexpr const char* kNoTime = "提示：呜呜，操作失败了！|呜呜！时间内容未填写|确定|1|5";
constexpr const char* kNoAction = "提示：呜呜，操作失败了！|呜呜！任务内容未填写|确定|1|5";
constexpr const char* kConfirm = "告警 :在次确认！|亲，你要删除任务记录吗！|确定,取消|1|0";

// Notes, as each box appears, what stands behind it: the text its field offers, the list's
// lines and current line, and whether the main window owns it.
class BoxSpy : public QObject {
 public:
  struct Seen {
    std::optional<std::string> field;
    Lines lines;
    int currentRow = 0;
    bool ownedByMainWindow = false;
  };
  BoxSpy() { qApp->installEventFilter(this); }
  ~BoxSpy() override { qApp->removeEventFilter(this); }
  std::vector<Seen> seen;
  // Runs while an input box is open, as another handler may.
  std::function<void()> onInput;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    auto* box = qobject_cast<QDialog*>(watched);
    if (!box) return false;
    Seen s;
    if (auto* field = box->findChild<QLineEdit*>(QStringLiteral("field")))
      s.field = field->text().toStdString();
    s.lines = listLines();
    s.currentRow = 超级列表框EX1->currentRow();
    s.ownedByMainWindow =
        box->windowHandle() &&
        box->windowHandle()->transientParent() == rt::window(MainWindow).windowHandle() &&
        kit::isBlocked(&rt::window(MainWindow));
    seen.push_back(s);
    if (s.field && onInput) onInput();
    return false;
  }
};

// Types as a user does, one character at a time; a line break is the Return key.
void typeInto(QWidget& widget, const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const qsizetype n = text.at(i).isHighSurrogate() ? 2 : 1;
    const QString unit = text.mid(i, n);
    i += n - 1;
    if (unit == QStringLiteral("\n")) {
      QTest::keyClick(&widget, Qt::Key_Return);
    } else {
      QTest::sendKeyEvent(QTest::Click, &widget, Qt::Key_unknown, unit, Qt::NoModifier);
    }
  }
}

// Replaces a typeable chooser's text by keyboard.
void typeChooser(kit::ComboboxEx& chooser, const std::string& text) {
  ASSERT_EQ(chooser.inputRestriction(), 0) << chooser.objectName().toStdString() << " is pick-only";
  QLineEdit* edit = chooser.lineEdit();
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Backspace);
  typeInto(*edit, QString::fromStdString(text));
  ASSERT_EQ(chooser.shownText(), text);
}

class TaskEditsTest : public testing_support::TaskProgramTest {
 protected:
  // Clicks a button with fresh records of the boxes it shows.
  void press(QWidget& button) {
    boxes.clear();
    spy.seen.clear();
    click(button);
    EXPECT_TRUE(answers.empty()) << answers.size() << " answers left over";
    answers.clear();
  }
  Texts shown() const {
    Texts out;
    for (const kit::BoxInfo& b : boxes)
      out.push_back(testing_support::boxLine(b, true));
    return out;
  }
  std::string dump() { return dumpTasks(dbPath()); }
  // Every change must end its transaction, with a commit or a rollback, before it returns.
  static bool inTransaction() { return sqlite3_get_autocommit(taskDatabase->handle()) == 0; }

  BoxSpy spy;
};

// The table made by the tool, and one of the test's own with its columns in another order,
// in other letter case, without declared types and with further columns.
struct TableShape {
  const char* label;
  const char* createSql;  // nullptr: the tool's table
};
void PrintTo(const TableShape& shape, std::ostream* out) {
  *out << shape.label;
}

class TaskEditsRoundTrip : public TaskEditsTest, public ::testing::WithParamInterface<TableShape> {
 protected:
  void makeTable() {
    if (!GetParam().createSql) return testing_support::makeTaskDatabase(programDir.path());
    sqlite3* db = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2(dbPath().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
        SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, GetParam().createSql, nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
};

TEST_P(TaskEditsRoundTrip, AddSelectChangeAndDeleteThroughTheButtons) {
  setClock(rt::DateTime::make(2026, 12, 15, 8, 5, 9));
  makeTable();
  start(false);
  openList();
  ASSERT_EQ(listLines(), Lines{});

  // A single task that reminds, its name submitted.
  pickAction(4);
  typeInto(*编辑框_内容, QStringLiteral("喝水"));
  answers = {{1, "起床"}};
  press(*按钮_新建);
  EXPECT_EQ(shown(), (Texts{kAskNew, kSuccess}));
  ASSERT_EQ(spy.seen.size(), 2u);
  EXPECT_EQ(spy.seen[0].field, "");
  EXPECT_EQ(spy.seen[1].lines, Lines{"1|单次|起床"}) << "the list shows the new row behind the box";
  EXPECT_EQ(dump(), "1,1,'起床',2026,12,15,8,5,9,4,NULL,'喝水'");

  // A weekly one on Tuesday and Sunday, the name box submitted empty, added while line 1 is
  // current; the hidden reminder text goes in all the same.
  clickLine(1);
  click(*单选框EX2);
  click(*选择框_二);
  click(*选择框_日);
  pickAction(1);
  answers = {{1, ""}};
  press(*按钮_新建);
  EXPECT_EQ(shown(), (Texts{kAskNew, kSuccess}));
  ASSERT_EQ(spy.seen.size(), 2u);
  EXPECT_EQ(spy.seen[1].lines, (Lines{"1|单次|起床", "2|星期|"}));
  EXPECT_EQ(spy.seen[1].currentRow, 0) << "no line is current behind the success box";

  // An hourly one, typed in, its name box closed by the frame with a name in the field.
  click(*单选框_小时任务);
  typeChooser(*组合框_点, "1");
  typeChooser(*组合框_分, "30");
  typeChooser(*组合框_秒, "0");
  answers = {{0, "每小时"}};
  press(*按钮_新建);
  EXPECT_EQ(shown(), (Texts{kAskNew, kSuccess}));
  for (const BoxSpy::Seen& s : spy.seen)
    EXPECT_TRUE(s.ownedByMainWindow);
  EXPECT_EQ(dump(),
            "1,1,'起床',2026,12,15,8,5,9,4,NULL,'喝水'\n"
            "2,2,'',NULL,NULL,NULL,8,5,9,1,'3|1','喝水'\n"
            "3,3,'每小时',2026,12,15,1,30,0,1,NULL,'喝水'");
  EXPECT_EQ(listLines(), (Lines{"1|单次|起床", "2|星期|", "3|小时|每小时"}));
  EXPECT_EQ(超级列表框EX1->currentRow(), 0);

  // Each line back in the editor, in its mode.
  clickLine(3);
  EXPECT_EQ(editorState(),
            "小时 [2026,12,15,1,30,0] weekdays=0100001 action=1:关机 text hidden:喝水");
  click(*单选框EX2);
  click(*选择框_三);
  clickLine(2);
  EXPECT_EQ(editorState(),
            "星期 [2026,12,15,8,5,9] weekdays=0100001 action=1:关机 text hidden:喝水");
  clickLine(1);
  EXPECT_EQ(editorState(),
            "单次 [2026,12,15,8,5,9] weekdays=0100001 action=4:提醒 text shown:喝水");
  EXPECT_EQ(标签_提示->caption(), "亲爱的，我等待你的差遣......");

  // Line 1 becomes an hourly task at 23 o'clock; its name box, offering the name, is closed
  // untouched and the change goes through.
  click(*单选框_小时任务);
  typeChooser(*组合框_点, "23");
  answers = {{0, std::nullopt}};
  press(*按钮_修改);
  EXPECT_EQ(shown(), (Texts{kAskChange, kSuccess}));
  ASSERT_EQ(spy.seen.size(), 2u);
  EXPECT_EQ(spy.seen[0].field, "起床");
  EXPECT_EQ(spy.seen[1].lines, (Lines{"1|小时|起床", "2|星期|", "3|小时|每小时"}));
  EXPECT_EQ(spy.seen[1].currentRow, 0);
  const std::string changed =
      "1,3,'起床',2026,12,15,23,5,9,4,NULL,'喝水'\n"
      "2,2,'',NULL,NULL,NULL,8,5,9,1,'3|1','喝水'\n"
      "3,3,'每小时',2026,12,15,1,30,0,1,NULL,'喝水'";
  EXPECT_EQ(dump(), changed);

  // No line is current after the change, so "删" does nothing at all.
  press(*按钮_任务列表1);
  EXPECT_EQ(shown(), Texts{});
  EXPECT_EQ(dump(), changed);

  // Line 2 renamed: the offered name typed over, the box closed by its frame.
  clickLine(2);
  answers = {{0, "周二周日"}};
  press(*按钮_修改);
  EXPECT_EQ(shown(), (Texts{kAskChange, kSuccess}));
  EXPECT_EQ(columnTexts(dbPath(), "name"), (Texts{"起床", "周二周日", "每小时"}));
  EXPECT_EQ(columnTexts(dbPath(), "星期"), (Texts{"NULL", "3|1", "NULL"}));

  // Line 3 is kept after "取消" and after the confirmation is closed, and goes after "确定".
  clickLine(3);
  const std::string before = dump();
  for (int answer : {2, 0}) {
    SCOPED_TRACE("confirmation answered with " + std::to_string(answer));
    answers = {{answer, std::nullopt}};
    press(*按钮_任务列表1);
    EXPECT_EQ(shown(), Texts{kConfirm});
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(超级列表框EX1->currentRow(), 3);
  }
  answers = {{1, std::nullopt}};
  press(*按钮_任务列表1);
  EXPECT_EQ(shown(), (Texts{kConfirm, kSuccess}));
  ASSERT_EQ(spy.seen.size(), 2u);
  EXPECT_EQ(spy.seen[1].lines, (Lines{"1|小时|起床", "2|星期|周二周日"}));
  EXPECT_EQ(spy.seen[1].currentRow, 0);
  EXPECT_EQ(dump(),
            "1,3,'起床',2026,12,15,23,5,9,4,NULL,'喝水'\n"
            "2,2,'周二周日',NULL,NULL,NULL,8,5,9,1,'3|1','喝水'");
  if (GetParam().createSql) {
    EXPECT_EQ(columnTexts(dbPath(), "extra"), (Texts{"x", "x"}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tables, TaskEditsRoundTrip,
    ::testing::Values(TableShape{"MadeByTheTool", nullptr},
                      TableShape{
                          "ReorderedUntypedAndExtraColumns",
                          "CREATE TABLE renwu (内容, extra TEXT DEFAULT 'x', 星期, NAME, 秒, "
                          "分, 点, 日, 月, 年, ID INTEGER PRIMARY KEY, LeiXing, 任务, more)"}),
    [](const ::testing::TestParamInfo<TableShape>& info) { return info.param.label; });

TEST_F(TaskEditsTest, WithNoLineCurrentChangeFailsAndDeleteDoesNothing) {
  startWithRows("(1, 1, 'one', 2031, 7, 8, 9, 10, 11, 1, NULL, '')");
  openList();
  const auto before = fileState(dbPath());

  press(*按钮_修改);
  EXPECT_EQ(shown(), (Texts{kAskChange, kFailure}));
  ASSERT_EQ(spy.seen.size(), 2u);
  EXPECT_EQ(spy.seen[0].field, "标题") << "the column title stands in for the name";
  EXPECT_FALSE(inTransaction());
  EXPECT_EQ(listLines(), Lines{"1|单次|one"});
  EXPECT_TRUE(fileState(dbPath()) == before);

  press(*按钮_任务列表1);
  EXPECT_EQ(shown(), Texts{});
  EXPECT_TRUE(spy.seen.empty()) << "not even the confirmation";
  EXPECT_TRUE(fileState(dbPath()) == before);
}

// Every one of the six choosers is needed, the hidden ones too, and then the action; an empty
// one stops the add or change before the name is asked.
TEST_F(TaskEditsTest, AnEmptyChooserStopsTheAddOrChangeBeforeTheName) {
  startWithRows(
      "(1, 1, 'no year', NULL, 12, 15, 8, 5, 9, 1, NULL, ''),"
      "(2, 1, 'no month', 2026, NULL, 15, 8, 5, 9, 1, NULL, ''),"
      "(3, 1, 'no day', 2026, 12, NULL, 8, 5, 9, 1, NULL, ''),"
      "(4, 1, 'no hour', 2026, 12, 15, NULL, 5, 9, 1, NULL, ''),"
      "(5, 1, 'no minute', 2026, 12, 15, 8, NULL, 9, 1, NULL, ''),"
      "(6, 1, 'no second', 2026, 12, 15, 8, 5, NULL, 1, NULL, ''),"
      "(7, 3, 'hourly without a date', NULL, NULL, NULL, 8, 5, 9, 1, NULL, ''),"
      "(8, 1, 'complete', 2026, 12, 15, 8, 5, 9, 1, NULL, '')");
  openList();
  const std::string before = dump();
  const rt::Control<kit::ComboboxEx> choosers[] = {组合框_年, 组合框_月, 组合框_日,
                                                   组合框_点, 组合框_分, 组合框_秒};

  // Until the first mode change every chooser is typeable: each one emptied by keyboard.
  for (auto chooser : choosers) {
    SCOPED_TRACE(chooser->objectName().toStdString());
    const std::string text = chooser->shownText();
    typeChooser(*chooser, "");
    press(*按钮_新建);
    EXPECT_EQ(shown(), Texts{kNoTime});
    typeChooser(*chooser, text);
  }

  // A selected task without one of them leaves that chooser empty.
  for (int line = 1; line <= 6; ++line) {
    SCOPED_TRACE(listLines()[line - 1]);
    clickLine(line);
    ASSERT_EQ(choosers[line - 1]->shownText(), "");
    for (kit::ButtonEx* button : {&*按钮_新建, &*按钮_修改}) {
      press(*button);
      EXPECT_EQ(shown(), Texts{kNoTime}) << button->caption();
    }
  }

  // The weekly kind hides the year, month and day, and still needs them.
  clickLine(7);
  click(*单选框EX2);
  ASSERT_FALSE(组合框_年->isVisible());
  for (kit::ButtonEx* button : {&*按钮_新建, &*按钮_修改}) {
    press(*button);
    EXPECT_EQ(shown(), Texts{kNoTime}) << "weekly, " << button->caption();
  }

  // Nothing the user does empties the pick-only action chooser; its text is written here.
  clickLine(8);
  组合框_任务列表->setShownText("");
  for (kit::ButtonEx* button : {&*按钮_新建, &*按钮_修改}) {
    press(*button);
    EXPECT_EQ(shown(), Texts{kNoAction}) << button->caption();
  }
  // The times come first.
  clickLine(1);
  组合框_任务列表->setShownText("");
  press(*按钮_新建);
  EXPECT_EQ(shown(), Texts{kNoTime});

  EXPECT_EQ(dump(), before);
  EXPECT_EQ(listLines().size(), 8u);
}

// In the hourly mode all six choosers are typeable; a text that is no number fails the add or
// change and writes nothing, while numbers in other forms go in as numbers.
TEST_F(TaskEditsTest, ATypedChooserTextThatIsNoNumberFails) {
  startWithRows("(1, 3, 'hourly', 2026, 12, 15, 8, 5, 9, 1, NULL, '')");
  openList();
  const std::string before = dump();
  struct Case {
    rt::Control<kit::ComboboxEx> chooser;
    const char* text;
  } cases[] = {{组合框_点, "abc"}, {组合框_分, "1 2"}, {组合框_秒, "１２"},
               {组合框_点, "   "}, {组合框_分, "5分"}, {组合框_秒, "1.2.3"}};
  for (const Case& c : cases) {
    for (kit::ButtonEx* button : {&*按钮_新建, &*按钮_修改}) {
      SCOPED_TRACE(c.chooser->objectName().toStdString() + " \"" + c.text + "\", " +
                   button->caption());
      clickLine(1);
      ASSERT_TRUE(单选框_小时任务->selected());
      typeChooser(*c.chooser, c.text);
      press(*button);
      EXPECT_EQ(shown(), (Texts{button == &*按钮_新建 ? kAskNew : kAskChange, kFailure}));
      EXPECT_EQ(dump(), before);
      EXPECT_EQ(listLines(), Lines{"1|小时|hourly"});
      EXPECT_EQ(超级列表框EX1->currentRow(), 1) << "a failure leaves the current line";
      EXPECT_FALSE(inTransaction());
    }
  }

  clickLine(1);
  typeChooser(*组合框_点, "05");
  typeChooser(*组合框_分, " 7 ");
  typeChooser(*组合框_秒, "1.5");
  answers = {{1, "数"}};
  press(*按钮_新建);
  EXPECT_EQ(shown(), (Texts{kAskNew, kSuccess}));
  EXPECT_EQ(dump(), before + "\n2,3,'数',2026,12,15,5,7,1.5,1,NULL,''");
  clickLine(2);
  EXPECT_EQ(editorState(), "小时 [2026,12,15,5,7,1.5] weekdays=0000000 action=1:关机 text hidden:");

  clickLine(1);
  typeChooser(*组合框_点, "+06");
  press(*按钮_修改);
  EXPECT_EQ(shown(), (Texts{kAskChange, kSuccess}));
  EXPECT_EQ(columnTexts(dbPath(), "点"), (Texts{"6", "5"}));
}

// Other handlers may run while the name box is open; the editor is read once it has closed.
TEST_F(TaskEditsTest, TheEditorIsReadWhenTheNameBoxHasClosed) {
  startWithRows("(1, 3, 'hourly', 2026, 12, 15, 8, 5, 9, 1, NULL, 'old')");
  openList();
  clickLine(1);
  spy.onInput = [] {
    组合框_点->setShownText("21");
    编辑框_内容->setContent("changed");
  };
  press(*按钮_修改);
  EXPECT_EQ(shown(), (Texts{kAskChange, kSuccess}));
  EXPECT_EQ(dump(), "1,3,'hourly',2026,12,15,21,5,9,1,NULL,'changed'");

  clickLine(1);
  spy.onInput = [] { 组合框_秒->setShownText("33"); };
  answers = {{0, ""}};  // closed with its field emptied: an empty name
  press(*按钮_新建);
  EXPECT_EQ(shown(), (Texts{kAskNew, kSuccess}));
  EXPECT_EQ(dump(),
            "1,3,'hourly',2026,12,15,21,5,9,1,NULL,'changed'\n"
            "2,3,'',2026,12,15,21,5,33,1,NULL,'changed'");
  EXPECT_EQ(listLines(), (Lines{"1|小时|hourly", "2|小时|"}));
}

TEST_F(TaskEditsTest, NamesAndRemindersAreStoredAndReadBackExactly) {
  startWithRows("");
  openList();
  const std::string name = "'); DROP TABLE renwu; --";
  const std::string content = "a \"b\" 'c'\n第二行 😀\n'); DROP TABLE renwu; --";
  pickAction(4);
  typeInto(*编辑框_内容, QString::fromStdString(content));
  ASSERT_EQ(编辑框_内容->content(), content);
  answers = {{1, name}};
  press(*按钮_新建);
  EXPECT_EQ(shown(), (Texts{kAskNew, kSuccess}));
  EXPECT_EQ(columnTexts(dbPath(), "name"), Texts{name});
  EXPECT_EQ(columnTexts(dbPath(), "内容"), Texts{content});
  EXPECT_EQ(listLines(), Lines{"1|单次|" + name});

  编辑框_内容->setContent("");
  clickLine(1);
  EXPECT_EQ(编辑框_内容->content(), content);

  const std::string other = "\"双\" 'single' `tick` \\ 😀 %s ?1";
  answers = {{1, other}};
  press(*按钮_修改);
  EXPECT_EQ(shown(), (Texts{kAskChange, kSuccess}));
  ASSERT_EQ(spy.seen.size(), 2u);
  EXPECT_EQ(spy.seen[0].field, name) << "the change offers the name as stored";
  EXPECT_EQ(columnTexts(dbPath(), "name"), Texts{other});
  EXPECT_EQ(columnTexts(dbPath(), "内容"), Texts{content});
  EXPECT_EQ(listLines(), Lines{"1|单次|" + other});
}

// A file that cannot take a change: the list shows what can be read, every add and change
// ends with the failure box, a delete after its confirmation too, and the file stays as it was.
class TaskFileFaultTest : public TaskEditsTest {
 protected:
  static constexpr const char* kSeed = "(1, 1, 'one', 2031, 7, 8, 9, 10, 11, 1, NULL, '')";

  // A failed test must not leave an immutable file that its folder's removal cannot delete.
  void TearDown() override {
    TaskEditsTest::TearDown();
    testing_support::setImmutable(dbPath(), false);
  }

  void makeSeededFile() {
    testing_support::makeTaskDatabase(programDir.path());
    ASSERT_EQ(execSql(dbPath(), kInsert + std::string(kSeed)), "");
  }

  void expectEveryChangeFails(bool opens, const Lines& lines) {
    const auto before = fileState(dbPath());
    start(false);
    EXPECT_EQ(标签_提示->caption(),
              opens ? "亲爱的，我等待你的差遣..." : "亲爱的，任务列表读取错误啦！从新打开试试！");
    openList();
    EXPECT_EQ(超级列表框EX1->columnCountEx(), 3);
    EXPECT_EQ(listLines(), lines);
    EXPECT_EQ(shown(), Texts{}) << "no message for a list that cannot be read";

    press(*按钮_新建);
    EXPECT_EQ(shown(), (Texts{kAskNew, kFailure}));
    if (!lines.empty()) clickLine(1);
    press(*按钮_修改);
    EXPECT_EQ(shown(), (Texts{kAskChange, kFailure}));
    press(*按钮_任务列表1);
    // Without a line there is nothing to delete and nothing is asked.
    EXPECT_EQ(shown(), lines.empty() ? Texts{} : (Texts{kConfirm, kFailure}));
    EXPECT_EQ(listLines(), lines);

    const auto after = fileState(dbPath());
    EXPECT_TRUE(after == before) << "before: " << describe(before)
                                 << "; after: " << describe(after);
    rt::endProgram();
  }
};

TEST_F(TaskFileFaultTest, MissingEmptyForeignOrWithoutTheTable) {
  struct Case {
    const char* label;
    void (*make)(const std::string& path);
    bool opens;
  } cases[] = {
      {"missing", [](const std::string&) {}, false},
      {"empty", [](const std::string& path) { std::ofstream(path, std::ios::binary); }, true},
      {"not an SQLite file",
       [](const std::string& path) {
         std::ofstream out(path, std::ios::binary);
         for (int k = 0; k < 200; ++k)
           out << "this is no database, only text\n";
       },
       true},
      {"without the table renwu",
       [](const std::string& path) {
         testing_support::makeTaskDatabase(
             QString::fromStdString(std::filesystem::path(path).parent_path().string()));
         ASSERT_EQ(
             execSql(path, kInsert + std::string(kSeed) +
                               "; DROP TABLE renwu; CREATE TABLE other (id INTEGER PRIMARY KEY)"),
             "");
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove(dbPath());
    c.make(dbPath());
    expectEveryChangeFails(c.opens, {});
  }
}

TEST_F(TaskFileFaultTest, ReadOnly) {
  makeSeededFile();
  // Root writes through the mode bits; only the immutable flag stops it.
  if (!testing_support::setImmutable(dbPath(), true))
    GTEST_SKIP() << "the immutable flag cannot be set here (needs root on ext4 or alike)";
  expectEveryChangeFails(true, {"1|单次|one"});
}

// Another process holding a write transaction: the changes fail at once, the list cannot be
// read meanwhile, and the file is as it was when the lock is gone.
TEST_F(TaskEditsTest, AFileLockedByAnotherWriterFailsEveryChange) {
  startWithRows("(1, 1, 'one', 2031, 7, 8, 9, 10, 11, 1, NULL, 'text')");
  openList();
  clickLine(1);
  const auto before = fileState(dbPath());
  testing_support::OtherConnection other(
      dbPath(), "BEGIN EXCLUSIVE; INSERT INTO renwu (name) VALUES ('other')");
  ASSERT_TRUE(other.ok()) << other.error();
  // A busy timeout would make every change wait for the lock before it fails.
  {
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(taskDatabase->handle(), "PRAGMA busy_timeout", -1, &stmt, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 0);
    sqlite3_finalize(stmt);
  }

  answers = {{1, "new"}};
  press(*按钮_新建);
  EXPECT_EQ(shown(), (Texts{kAskNew, kFailure}));
  press(*按钮_修改);
  EXPECT_EQ(shown(), (Texts{kAskChange, kFailure}));
  press(*按钮_任务列表1);
  EXPECT_EQ(shown(), (Texts{kConfirm, kFailure}));
  EXPECT_FALSE(inTransaction());
  EXPECT_EQ(listLines(), Lines{"1|单次|one"});
  EXPECT_EQ(超级列表框EX1->currentRow(), 1);

  // The row cannot be read either: the editor gets empty texts in the line's mode.
  clickLine(1);
  EXPECT_EQ(editorState(), "单次 [,,,,,] weekdays=0000000 action=1:关机 text hidden:");
  // Nor the list: its three columns and no lines, without a message.
  click(*按钮_任务列表);
  press(*按钮_任务列表);
  EXPECT_EQ(超级列表框EX1->columnCountEx(), 3);
  EXPECT_EQ(listLines(), Lines{});
  EXPECT_EQ(shown(), Texts{});

  other.release();
  const auto after = fileState(dbPath());
  EXPECT_TRUE(after == before) << "before: " << describe(before) << "; after: " << describe(after);
  click(*按钮_任务列表);
  click(*按钮_任务列表);
  EXPECT_EQ(listLines(), Lines{"1|单次|one"});
}

// Another process reading the file holds a shared lock: the insert runs, but the commit cannot
// take the file. Nothing is stored, so the user must see the failure box, and the transaction
// must not stay open, locking everyone else out until a later commit, or lost at the end.
TEST_F(TaskEditsTest, ACommitThatCannotTakeTheFileFails) {
  startWithRows("(1, 1, 'one', 2031, 7, 8, 9, 10, 11, 1, NULL, 'text')");
  openList();
  const auto before = fileState(dbPath());
  testing_support::OtherConnection reader(dbPath(), "BEGIN; SELECT count(*) FROM renwu");
  ASSERT_TRUE(reader.ok()) << reader.error();

  answers = {{1, "new"}};
  press(*按钮_新建);
  EXPECT_EQ(shown(), (Texts{kAskNew, kFailure}));
  EXPECT_FALSE(inTransaction());
  EXPECT_EQ(listLines(), Lines{"1|单次|one"});

  reader.release();
  const auto after = fileState(dbPath());
  EXPECT_TRUE(after == before) << "before: " << describe(before) << "; after: " << describe(after);
}

}  // namespace
