// Every event handler of the program's windows, bound by name through the handler table, and
// the routines that several handlers share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Start-up and the main window's size.
void OnMainWindowCreated();
void OnMainWindowMoved();
void OnTaskListToggle();

// The task editor.
void FillYearChooser();
void FillMonthChooser();
void FillDayChooser();
void FillHourChooser();
void FillMinuteChooser();
void FillSecondChooser();
void FillActionChooser();
void ShowSingleTaskFields();
void ShowWeeklyTaskFields();
void ShowHourlyTaskFields();
void OnActionChanged();

// The countdown.
void OnExecuteClick();
void OnTimerTick();
// The codes of the checked weekday boxes, Monday to Saturday and then Sunday, joined by "|".
std::string BuildWeekdayList();
// 0天0小时0分1秒 for a count above 0.
std::string FormatRemainingTime(std::int32_t count);
// One step of the search for the next chosen weekday, on the countdown state.
void SearchWeeklyTarget(const std::vector<std::string>& items);

// The task list and its edits.
void LoadTaskList();
void FillTaskRows();
void OnTaskSelected();
void OnNewClick();
void OnModifyClick();
void OnDeleteClick();

// The reminder.
void OnReminderButtonClick();
void OnReminderCreated();
void OnReminderMoved();
void OnReminderClosing();
void OnMusicBoxClick();

// The update log, the about window and the home page.
void OnUpdateLogClick();
void OnUpdateLogMoved();
void OnAboutClick();
void OnAboutCloseClick();
void OnBannerClick();
void OnHomePageClick();
