// The task editor: the choosers filled at start-up, the three editor modes that the kind
// buttons switch between, and the reminder text box shown only for the remind action.
#include "app/handlers.h"
#include "app/ui/main_window_ids.h"
#include "runtime/datetime.h"
#include "runtime/texts.h"

using namespace main_window;

namespace {

// The part of the clock as the shown text, then the items "1" to `last` (no "0").
void FillNumberChooser(kit::ComboboxEx& chooser, int part, int last) {
  // For the hour at midnight the shown text is 0, while the items run from 1 to 24.
  chooser.setShownText(rt::toText(part));
  for (int i = 1; i <= last; ++i)
    chooser.addItemEx(rt::toText(i));
  chooser.update();
}

// Applies one restriction value to all six date and time choosers at once.
void SetDateTimeInput(int restriction) {
  for (auto chooser : {组合框_年, 组合框_月, 组合框_日, 组合框_点, 组合框_分, 组合框_秒})
    chooser->setInputRestriction(restriction);
}

void ShowDateRow(bool visible) {
  组合框_年->setVisible(visible);
  标签EX3->setVisible(visible);
  组合框_月->setVisible(visible);
  标签EX4->setVisible(visible);
  组合框_日->setVisible(visible);
  标签EX5->setVisible(visible);
}

}  // namespace

// The current year, shown, followed by the next 30 years: 31 items in all.
void FillYearChooser() {
  const int year = rt::DateTime::now().year();
  组合框_年->addItemEx(rt::toText(year));
  组合框_年->setShownText(rt::toText(year));
  for (int i = 1; i <= 30; ++i)
    组合框_年->addItemEx(rt::toText(year + i));
  组合框_年->update();
}

void FillMonthChooser() {
  FillNumberChooser(*组合框_月, rt::DateTime::now().month(), 12);
}
void FillDayChooser() {
  FillNumberChooser(*组合框_日, rt::DateTime::now().day(), 31);
}
void FillHourChooser() {
  FillNumberChooser(*组合框_点, rt::DateTime::now().hour(), 24);
}
void FillMinuteChooser() {
  FillNumberChooser(*组合框_分, rt::DateTime::now().minute(), 60);
}
void FillSecondChooser() {
  FillNumberChooser(*组合框_秒, rt::DateTime::now().second(), 60);
}

void FillActionChooser() {
  const auto actions = rt::split("关机|重启|睡眠|提醒", "|");
  for (int i = 1; i <= static_cast<int>(actions.size()); ++i)
    组合框_任务列表->addItemEx(actions[i - 1], i);
  组合框_任务列表->setCurrentItem(1);
  组合框_任务列表->update();
}

void ShowSingleTaskFields() {
  ShowDateRow(true);
  分组框EX1->setVisible(false);
  // Each mode selects exactly one of the three kind buttons; OnExecuteClick and OnTimerTick choose
  // the countdown kind from them.
  单选框EX1->setSelected(true);
  单选框EX2->setSelected(false);
  单选框_小时任务->setSelected(false);
  SetDateTimeInput(1);
}

void ShowWeeklyTaskFields() {
  ShowDateRow(false);
  分组框EX1->setVisible(true);
  单选框EX1->setSelected(false);
  单选框EX2->setSelected(true);
  单选框_小时任务->setSelected(false);
  SetDateTimeInput(1);
  // Entering the weekly mode clears all seven weekday boxes, so a new choice starts empty.
  for (auto box : {选择框_星期一, 选择框_二, 选择框_三, 选择框_四, 选择框_五, 选择框_六, 选择框_日})
    box->setCheckedState(false);
}

void ShowHourlyTaskFields() {
  ShowDateRow(false);
  分组框EX1->setVisible(false);
  单选框EX1->setSelected(false);
  单选框EX2->setSelected(false);
  单选框_小时任务->setSelected(true);
  SetDateTimeInput(0);
}

void OnActionChanged() {
  const int item = 组合框_任务列表->currentItem();
  // The text box appears when the current item is 4, where 提醒 was filled, or when itemText(item -
  // 1) is 提醒; every other action hides it.
  const bool remind = item == 4 || 组合框_任务列表->itemText(item - 1) == QStringLiteral("提醒");
  编辑框_内容->setVisible(remind);
  编辑框_内容->update();
}
