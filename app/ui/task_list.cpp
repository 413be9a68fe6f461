// The task list: rebuilt from the table renwu with its three columns, and a click on a line
// copies that task back into the editor in its mode.
#include "app/handlers.h"
#include "app/program.h"
#include "app/task_database.h"
#include "app/ui/main_window_ids.h"
#include "app/weekdays.h"
#include "runtime/runtime.h"
#include "runtime/texts.h"

using namespace main_window;

namespace {

// A rebuild that a handler starts while another rebuild processes pending events waits for
// that one to end; otherwise the outer rebuild's later deletions would eat the inner's columns.
bool rebuilding = false;
// Set by a LoadTaskList call made while a rebuild is running; it makes the running loop rebuild
// once more.
bool rebuildWanted = false;

// Deletes the columns, adds the three titled ones, empties the rows, then opens SelectAll.
// FillTaskRows reads that query and also closes it.
void RebuildTaskList() {
  kit::SuperlistboxEx& list = *超级列表框EX1;
  const auto titles = rt::split("序|类型|标题", "|");
  const int columns = list.columnCountEx();
  for (int i = 1; i <= columns; ++i) {
    // Pending events run here, between column deletions. A handler can call LoadTaskList at this
    // point; the guard in LoadTaskList turns that call into a later full rebuild.
    rt::processPendingEvents();
    list.deleteColumn(i - 1);
  }
  for (const auto& title : titles)
    list.insertColumn(30, title);
  list.setColumnWidthEx(1, 20);
  list.setColumnWidthEx(3, 50);
  list.refresh();
  list.deleteAllRows();
  taskRecordset->OpenQuery(*taskDatabase, TaskStatement::SelectAll);
  taskRecordset->MoveFirst();
  FillTaskRows();
}

// Only ever checks: the boxes were cleared before.
void CheckWeekdayBoxes(const std::string& weekdays) {
  // Ordered by code, so code c is boxes[c - 1]: code 1 (Sunday) is 选择框_日 and code 7 is 选择框_六. For
  // example, "2|4" checks 选择框_星期一 and 选择框_三.
  static const rt::Control<kit::ChoiceboxEx> boxes[] = {
      选择框_日, 选择框_星期一, 选择框_二, 选择框_三, 选择框_四, 选择框_五, 选择框_六};
  const auto codes = WeekdayCodesIn(weekdays);
  for (int code = 1; code <= 7; ++code)
    if (codes[code]) boxes[code - 1]->setCheckedState(true);
}

// Looks up the id in column 1 of the current row. The query is left open so the caller can read
// its fields; each branch of OnTaskSelected closes it afterwards.
void LookUpCurrentTask() {
  taskRecordset->OpenQuery(*taskDatabase, TaskStatement::SelectById,
                           超级列表框EX1->cellText(超级列表框EX1->currentRow(), 1));
  taskRecordset->MoveFirst();
  taskRecordset->MoveNext();
}

// Selects the first chooser item, counted from 1, whose value equals the number in field "任务",
// then runs OnActionChanged as a user's choice would. With no match, the chooser keeps its current
// item.
void SelectTaskAction() {
  const auto action = rt::toInteger(rt::toNumber(taskRecordset->ReadFieldText("任务")));
  const int items = 组合框_任务列表->itemCount();
  for (int j = 1; j <= items; ++j) {
    if (组合框_任务列表->itemValue(j) == action) {
      组合框_任务列表->setCurrentItem(j);
      OnActionChanged();
      break;
    }
  }
}

// Pairs choosers with column names in order. The column iterator is advanced once per chooser and
// never checked, so the second list must be at least as long as the first.
void ShowFields(std::initializer_list<rt::Control<kit::ComboboxEx>> choosers,
                std::initializer_list<const char*> columns) {
  auto column = columns.begin();
  for (auto chooser : choosers)
    chooser->setShownText(taskRecordset->ReadFieldText(*column++));
}

std::string CurrentKindText() {
  return 超级列表框EX1->cellText(超级列表框EX1->currentRow(), 2);
}

}  // namespace

void LoadTaskList() {
  if (rebuilding) {
    rebuildWanted = true;
    return;
  }
  rebuilding = true;
  // Requests that arrive during a rebuild only set rebuildWanted, so any number of them collapse
  // into one more full rebuild.
  do {
    rebuildWanted = false;
    RebuildTaskList();
  } while (rebuildWanted);
  rebuilding = false;
}

void FillTaskRows() {
  kit::SuperlistboxEx& list = *超级列表框EX1;
  const int rows = taskRecordset->RecordCount();
  // Declared outside the loop, so a leixing other than "1" to "3" shows the previous row's word,
  // or an empty text on the first row.
  std::string kind;
  list.beginRowBatch();
  for (int i = 1; i <= rows; ++i) {
    taskRecordset->MoveNext();
    list.insertRow();
    list.setCellText(i, 1, taskRecordset->ReadFieldText("id"));
    // Read once for the three tests: the row cannot change between them.
    const std::string leixing = taskRecordset->ReadFieldText("leixing");
    if (leixing == "1") kind = "单次";
    if (leixing == "2") kind = "星期";
    if (leixing == "3") kind = "小时";
    list.setCellText(i, 2, kind);
    list.setCellText(i, 3, taskRecordset->ReadFieldText("name"));
  }
  list.endRowBatch();
  list.refresh();
  list.repaint();
  // The SelectAll query opened by RebuildTaskList is closed here.
  taskRecordset->CloseQuery();
}

// The word in column 2 chooses the mode. The three tests are separate ifs, each reading the cell
// again.
void OnTaskSelected() {
  if (CurrentKindText() == "单次") {
    LookUpCurrentTask();
    ShowSingleTaskFields();
    ShowFields({组合框_年, 组合框_月, 组合框_日, 组合框_点, 组合框_分, 组合框_秒},
               {"年", "月", "日", "点", "分", "秒"});
    SelectTaskAction();
    编辑框_内容->setContent(taskRecordset->ReadFieldText("内容"));
    taskRecordset->CloseQuery();
  }
  if (CurrentKindText() == "星期") {
    // All seven boxes are cleared first, because CheckWeekdayBoxes only ever sets boxes and never
    // clears them.
    for (auto box :
         {选择框_星期一, 选择框_二, 选择框_三, 选择框_四, 选择框_五, 选择框_六, 选择框_日})
      box->setCheckedState(false);
    LookUpCurrentTask();
    ShowWeeklyTaskFields();
    CheckWeekdayBoxes(taskRecordset->ReadFieldText("星期"));
    ShowFields({组合框_点, 组合框_分, 组合框_秒}, {"点", "分", "秒"});
    SelectTaskAction();
    编辑框_内容->setContent(taskRecordset->ReadFieldText("内容"));
    taskRecordset->CloseQuery();
  }
  if (CurrentKindText() == "小时") {
    ShowHourlyTaskFields();
    LookUpCurrentTask();
    ShowFields({组合框_年, 组合框_月, 组合框_日, 组合框_点, 组合框_分, 组合框_秒},
               {"年", "月", "日", "点", "分", "秒"});
    SelectTaskAction();
    编辑框_内容->setContent(taskRecordset->ReadFieldText("内容"));
    taskRecordset->CloseQuery();
  }
  // Set whatever the kind, including when no branch matched.
  标签_提示->setCaption("亲爱的，我等待你的差遣......");
}
