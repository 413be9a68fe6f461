// The countdown: the execute button starts and stops it, and each tick of 时钟1 counts the
// remaining seconds down, searches the chosen weekdays of a weekly task for its next target,
// and carries out the action on the tick that leaves one second.
#include <cmath>
#include <limits>

#include "app/countdown.h"
#include "app/handlers.h"
#include "app/ui/main_window_ids.h"
#include "app/ui/other_window_ids.h"
#include "kit/boxes.h"
#include "runtime/runtime.h"
#include "runtime/texts.h"
#include "runtime/window.h"
#include "shell/shell.h"

using namespace main_window;

namespace {

constexpr std::int32_t kMinCount = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMaxCount = std::numeric_limits<std::int32_t>::max();

// A count that does not fit keeps the nearest end of the range: the low 32 bits could turn a
// target far in the past into a positive count.
std::int32_t ToCount(double seconds) {
  // NaN compares false with both bounds, so it needs its own case; it counts as 0, which ends the
  // countdown on the first tick.
  if (std::isnan(seconds)) return 0;
  if (seconds <= kMinCount) return kMinCount;
  if (seconds >= kMaxCount) return kMaxCount;
  return static_cast<std::int32_t>(std::trunc(seconds));
}

// At the lowest count it stays put instead of subtracting, so the signed value never overflows;
// every other count drops by one.
std::int32_t Decremented(std::int32_t count) {
  return count == kMinCount ? count : count - 1;
}

// The controls that a start disables and a stop enables, in this order.
void SetEditingDisabled(bool disabled) {
  // A comma fold over the parameter pack calls setDisabled on every listed control, left to right.
  const auto each = [disabled](const auto&... control) { (control->setDisabled(disabled), ...); };
  each(组合框_点, 组合框_分, 组合框_秒, 编辑框_内容, 组合框_任务列表, 分组框EX1, 按钮_新建,
       按钮_修改, 单选框EX1, 单选框EX2, 单选框_小时任务);
}

double ChooserNumber(const rt::Control<kit::ComboboxEx>& chooser) {
  return rt::toNumber(chooser->shownText());
}

void StartSingle() {
  auto part = [](const rt::Control<kit::ComboboxEx>& c) { return rt::toInteger(ChooserNumber(c)); };
  Countdown.TargetTime = rt::DateTime::make(part(组合框_年), part(组合框_月), part(组合框_日),
                                            part(组合框_点), part(组合框_分), part(组合框_秒));
  // A target already past gives a count of 0 or below, so the first tick ends the countdown with
  // the reversed-time message.
  Countdown.RemainingSeconds = rt::diffSeconds(Countdown.TargetTime, rt::DateTime::now());
}

void StartHourly() {
  const double h = ChooserNumber(组合框_点), m = ChooserNumber(组合框_分),
               s = ChooserNumber(组合框_秒);
  // Here the three choosers are a length of time from now, not a clock time: 1, 30 and 0 give 5400
  // seconds.
  Countdown.RemainingSeconds = ToCount((h * 3600 + m * 60) + s);
}

void StartWeekly() {
  Countdown.WeekdayList = BuildWeekdayList();
  const rt::DateTime now = rt::DateTime::now();
  // Today's date joined with the chosen time as <year>年<month>月<day>日<h>时<m>分<s>秒, the form handed
  // to rt::DateTime::parse.
  const std::string text = rt::toText(now.year()) + "年" + rt::toText(now.month()) + "月" +
                           rt::toText(now.day()) + "日" + 组合框_点->shownText() + "时" +
                           组合框_分->shownText() + "分" + 组合框_秒->shownText() + "秒";
  Countdown.TaskTimeToday = rt::DateTime::parse(text);
  // A count of 0 makes the first tick search, starting with today.
  Countdown.RemainingSeconds = 0;
  Countdown.SearchDay = now;
}

void Stop() {
  时钟1->setPeriod(0);
  SetEditingDisabled(false);
  // The caption 执行 is what OnExecuteClick reads as a stopped countdown.
  按钮_执行->setCaption("执行");
  标签_提示->setCaption("主淫！等待您最新的指示.....");
}

const char* WeekdayName(const std::string& code) {
  static const char* const kNames[] = {"星期日", "星期一", "星期二", "星期三",
                                       "星期四", "星期五", "星期六"};
  // Codes '1' to '7' map Sunday to Saturday; any other text gives the empty name. The names are
  // static, so the pointer kept in RunningWeekdayName stays valid.
  return code.size() == 1 && code[0] >= '1' && code[0] <= '7' ? kNames[code[0] - '1'] : "";
}

void CarryOutAction() {
  const bool force = 选择框_强制执行->checked();
  if (组合框_任务列表->shownText() == "关机") shell::current().shutDown(1, force);
  if (组合框_任务列表->shownText() == "重启") shell::current().shutDown(2, force);
  if (组合框_任务列表->shownText() == "睡眠") shell::current().shutDown(4, force);
  if (组合框_任务列表->shownText() == "提醒")
    rt::loadWindow(reminder_window::ReminderWindow, MainWindow, false);
}

// True when the step ended the countdown.
bool SingleOrHourlyStep() {
  // From a count of 3: the next tick leaves 2 and shows it, the next leaves 1 and carries out the
  // action, and the third reaches 0 and stops the clock with the reversed-time message.
  Countdown.RemainingSeconds = Decremented(Countdown.RemainingSeconds);
  if (Countdown.RemainingSeconds <= 0) {
    标签_提示->setCaption("亲爱的，时光都被你倒退了！\r\n\r\n请不要为难我好吗...");
    按钮_执行->setCaption("执行");
    时钟1->setPeriod(0);
    return true;
  }
  // Switches from the 10 ms start period to one tick per second once a positive count is known.
  时钟1->setPeriod(1000);
  const std::string remaining = FormatRemainingTime(Countdown.RemainingSeconds);
  if (Countdown.RemainingSeconds == 1) {
    CarryOutAction();
    标签_提示->setCaption("主淫！等待您最新的指示...");
  }
  标签_提示->setCaption("主淫！我在执行任务，请不要打搅我...\r\n\r\n倒计时： " + remaining);
  return false;
}

void WeeklyStep() {
  标签_提示->setCaption("主淫！我正在计算时间中...");
  Countdown.RemainingSeconds = Decremented(Countdown.RemainingSeconds);
  const auto items = rt::split(Countdown.WeekdayList, "|");
  // While the count is at or below zero each tick searches one day, and the return leaves the
  // period unchanged: right after a start, with the 10 ms period, a day is tried every 10 ms until
  // a target lies ahead.
  if (Countdown.RemainingSeconds <= 0) SearchWeeklyTarget(items);
  if (Countdown.RemainingSeconds <= 0) return;
  时钟1->setPeriod(1000);
  const std::string remaining = FormatRemainingTime(Countdown.RemainingSeconds);
  if (Countdown.RemainingSeconds == 1) {
    CarryOutAction();
    标签_提示->setCaption("主淫！等待您最新的指示.....");
  }
  标签_提示->setCaption(std::string("主淫！我正在执行[") + Countdown.RunningWeekdayName +
                        "]任务，请不要打搅我...\r\n\r\n倒计时： " + remaining);
}

}  // namespace

std::string BuildWeekdayList() {
  // Codes follow WeekdayName, Sunday being "1": with Monday and Sunday checked the list is "2|1".
  const std::pair<rt::Control<kit::ChoiceboxEx>, const char*> boxes[] = {
      {选择框_星期一, "2"}, {选择框_二, "3"}, {选择框_三, "4"}, {选择框_四, "5"},
      {选择框_五, "6"},     {选择框_六, "7"}, {选择框_日, "1"}};
  std::string list;
  for (const auto& [box, code] : boxes) {
    if (!box->checked()) continue;
    if (!list.empty()) list += "|";
    list += code;
  }
  return list;
}

std::string FormatRemainingTime(std::int32_t count) {
  // Days, then hours, minutes and seconds by integer division and remainder: 90061 gives
  // 1天1小时1分1秒.
  return rt::toText(count / 86400) + "天" + rt::toText(count % 86400 / 3600) + "小时" +
         rt::toText(count % 3600 / 60) + "分" + rt::toText(count % 60) + "秒";
}

void SearchWeeklyTarget(const std::vector<std::string>& items) {
  if (items.empty()) return;
  const std::string weekday = rt::toText(Countdown.SearchDay.weekday());
  for (const std::string& item : items) {
    if (item != weekday) continue;
    // The search day's date at the task's time of day; a time of day that did not parse stays
    // the invalid date, which lies in the past on every day.
    const rt::DateTime& time = Countdown.TaskTimeToday;
    const rt::DateTime& day = Countdown.SearchDay;
    Countdown.TargetTime = time == rt::DateTime::invalid()
                               ? time
                               : rt::DateTime::make(day.year(), day.month(), day.day(), time.hour(),
                                                    time.minute(), time.second());
    Countdown.RunningWeekdayName = WeekdayName(item);
    Countdown.RemainingSeconds = rt::diffSeconds(Countdown.TargetTime, rt::DateTime::now());
    // A target not ahead moves the search to the next day; the count stays at or below zero, so
    // the next tick searches again.
    if (Countdown.RemainingSeconds <= 0) Countdown.SearchDay = Countdown.SearchDay.addDays(1);
    return;
  }
  Countdown.SearchDay = Countdown.SearchDay.addDays(1);
}

void OnExecuteClick() {
  // An empty action is refused before anything else, even before a running countdown could be
  // stopped.
  if (组合框_任务列表->shownText().empty()) {
    kit::messageBox("提示：亲爱的，您还未下达任务呢！", "亲爱的，您还未下达任务呢！", {"确定"}, 1,
                    &rt::window(MainWindow), 10);
    return;
  }
  // Any caption other than 执行 means a countdown runs, and the click stops it.
  if (按钮_执行->caption() != "执行") return Stop();
  // Empty date fields end the click without a message, in every mode, including those that hide
  // the date row.
  if (组合框_年->shownText().empty() || 组合框_月->shownText().empty() ||
      组合框_日->shownText().empty())
    return;
  // Empty time fields become 0 so that the start routines read numbers.
  for (auto chooser : {组合框_点, 组合框_分, 组合框_秒})
    if (chooser->shownText().empty()) chooser->setShownText("0");
  // A 10 ms period brings the first tick almost at once; the steps then set 1000.
  时钟1->setPeriod(10);
  SetEditingDisabled(true);
  按钮_执行->setCaption("停止");
  标签_提示->setCaption("任务执行中......");
  if (单选框EX1->selected()) StartSingle();
  if (单选框_小时任务->selected()) StartHourly();
  if (单选框EX2->selected()) StartWeekly();
}

void OnTimerTick() {
  if (单选框EX1->selected() || 单选框_小时任务->selected()) {
    if (SingleOrHourlyStep()) return;
  }
  if (单选框EX2->selected()) WeeklyStep();
}
