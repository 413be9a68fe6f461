// Adding, changing and deleting tasks: each reads the editor, runs one statement inside a
// transaction, and either commits and reloads the list or rolls back, with a box that says so.
#include "app/handlers.h"
#include "app/program.h"
#include "app/task_database.h"
#include "app/ui/main_window_ids.h"
#include "kit/boxes.h"
#include "runtime/runtime.h"
#include "runtime/texts.h"
#include "runtime/window.h"

using namespace main_window;

namespace {

QWidget* Owner() {
  return &rt::window(MainWindow);
}

void Box(const char* title, const char* text, int countdown) {
  kit::messageBox(title, text, {"确定"}, 1, Owner(), countdown);
}

// False, after its box, when a chooser the statements need is empty.
bool EditorIsFilled() {
  for (auto chooser : {组合框_年, 组合框_月, 组合框_日, 组合框_点, 组合框_分, 组合框_秒}) {
    if (chooser->shownText().empty()) {
      Box("提示：呜呜，操作失败了！", "呜呜！时间内容未填写", 5);
      return false;
    }
  }
  if (组合框_任务列表->shownText().empty()) {
    Box("提示：呜呜，操作失败了！", "呜呜！任务内容未填写", 5);
    return false;
  }
  return true;
}

std::string AskName(const char* question, std::string_view initial) {
  return kit::inputBox(question, question, {"提交"}, 1, initial, Owner(), 60, 30);
}

// The editor's values, read now; the statement follows the selected kind.
TaskValues EditorValues(std::string name) {
  TaskValues v;
  v.name = std::move(name);
  v.year = 组合框_年->shownText();
  v.month = 组合框_月->shownText();
  v.day = 组合框_日->shownText();
  v.hour = 组合框_点->shownText();
  v.minute = 组合框_分->shownText();
  v.second = 组合框_秒->shownText();
  v.action = rt::toText(组合框_任务列表->itemValue(组合框_任务列表->currentItem()));
  v.weekdays = BuildWeekdayList();
  v.content = 编辑框_内容->content();
  return v;
}

// One of three statements by the selected kind: single, weekly, hourly.
std::optional<TaskStatement> KindStatement(TaskStatement single, TaskStatement weekly,
                                           TaskStatement hourly) {
  if (单选框EX1->selected()) return single;
  if (单选框EX2->selected()) return weekly;
  if (单选框_小时任务->selected()) return hourly;
  return std::nullopt;
}

// A commit that the file refuses (another program reading it, a file made read-only) is a
// failure too: reporting success would lose the change when the program ends.
void RunChange(std::optional<TaskStatement> statement, const TaskValues& values) {
  taskDatabase->BeginTransaction();
  if (statement && taskDatabase->RunStatement(*statement, values) == 1 &&
      taskDatabase->CommitTransaction() == 1) {
    LoadTaskList();
    Box("提示：亲爱的，操作成功啦！", "亲爱的，操作成功啦！", 5);
  } else {
    taskDatabase->RollbackTransaction();
    Box("提示：呜呜，操作失败了！", "呜呜！为什么失败了", 15);
  }
}

std::string CurrentCell(int column) {
  return 超级列表框EX1->cellText(超级列表框EX1->currentRow(), column);
}

}  // namespace

void OnNewClick() {
  if (!EditorIsFilled()) return;
  std::string name = AskName("宝宝，请给任务取个名称吧！", "");
  RunChange(KindStatement(TaskStatement::InsertSingle, TaskStatement::InsertWeekly,
                          TaskStatement::InsertHourly),
            EditorValues(std::move(name)));
}

void OnModifyClick() {
  if (!EditorIsFilled()) return;
  std::string name = AskName("宝宝，任务名称要修改吗！", CurrentCell(3));
  TaskValues values = EditorValues(std::move(name));
  values.key = CurrentCell(1);
  RunChange(KindStatement(TaskStatement::UpdateSingle, TaskStatement::UpdateWeekly,
                          TaskStatement::UpdateHourly),
            values);
}

void OnDeleteClick() {
  if (超级列表框EX1->currentRow() == 0) return;
  if (kit::messageBox("告警 :在次确认！", "亲，你要删除任务记录吗！", {"确定", "取消"}, 1,
                      Owner()) != 1)
    return;
  TaskValues values;
  values.key = CurrentCell(1);
  RunChange(TaskStatement::Delete, values);
}
