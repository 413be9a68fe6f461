/*
 * Brings the program up: StartProgram registers the compiled resources, hands the run time the
 * handler table, the four window layouts and the program directory, sets the program font, creates
 * the two database objects and registers their destroying routine for exit, then loads the main
 * window or ends with a fatal error. ProgramEntry runs those steps, then the message loop, and
 * returns 0 whatever happens in it.
 */
#include "app/program.h"

#include <QString>

#include "app/countdown.h"
#include "app/handlers.h"
#include "app/task_database.h"
#include "app/ui/main_window_ids.h"
#include "kit/style.h"
#include "runtime/runtime.h"

TaskDatabase* taskDatabase = nullptr;
TaskRecordset* taskRecordset = nullptr;

namespace {

// Each entry pairs the name by which a window's event refers to a handler with that handler.
rt::HandlerTable handlerTable() {
  return {
      {"OnMainWindowCreated", OnMainWindowCreated},
      {"OnMainWindowMoved", OnMainWindowMoved},
      {"OnTaskListToggle", OnTaskListToggle},
      {"ShowSingleTaskFields", ShowSingleTaskFields},
      {"ShowWeeklyTaskFields", ShowWeeklyTaskFields},
      {"ShowHourlyTaskFields", ShowHourlyTaskFields},
      {"OnActionChanged", OnActionChanged},
      {"OnExecuteClick", OnExecuteClick},
      {"OnTimerTick", OnTimerTick},
      {"OnTaskSelected", OnTaskSelected},
      {"OnNewClick", OnNewClick},
      {"OnModifyClick", OnModifyClick},
      {"OnDeleteClick", OnDeleteClick},
      {"OnReminderButtonClick", OnReminderButtonClick},
      {"OnReminderCreated", OnReminderCreated},
      {"OnReminderMoved", OnReminderMoved},
      {"OnReminderClosing", OnReminderClosing},
      {"OnMusicBoxClick", OnMusicBoxClick},
      {"OnUpdateLogClick", OnUpdateLogClick},
      {"OnUpdateLogMoved", OnUpdateLogMoved},
      {"OnAboutClick", OnAboutClick},
      {"OnAboutCloseClick", OnAboutCloseClick},
      {"OnBannerClick", OnBannerClick},
      {"OnHomePageClick", OnHomePageClick},
  };
}

}  // namespace

// Outside any namespace, as the resource initialiser is declared at file scope.
static void initResources() {
  Q_INIT_RESOURCE(resources);
}

void CreateDatabaseObjects() {
  taskDatabase = new TaskDatabase();
  taskRecordset = new TaskRecordset();
}

// The connection goes first: its close_v2 waits until the record set's query is finalized when the
// record set is deleted next.
void DestroyDatabaseObjects() {
  delete taskDatabase;
  taskDatabase = nullptr;
  delete taskRecordset;
  taskRecordset = nullptr;
  Countdown.WeekdayList.clear();
  // shrink_to_fit asks the cleared list to release its storage as well.
  Countdown.WeekdayList.shrink_to_fit();
}

void StartProgram(const std::string& programDirectory) {
  // Resources are registered before initialise reads the :/ layout and font paths.
  initResources();
  rt::initialise(
      {handlerTable(),
       {QStringLiteral(":/layouts/main.json"), QStringLiteral(":/layouts/reminder.json"),
        QStringLiteral(":/layouts/update_log.json"), QStringLiteral(":/layouts/about.json")},
       programDirectory});
  kit::useProgramFont(QStringLiteral(":/fonts/xh-zenhei.ttf"));
  CreateDatabaseObjects();
  rt::addExitRoutine(DestroyDatabaseObjects);
  if (!rt::loadWindow(main_window::MainWindow, std::nullopt, false))
    rt::fatalError("载入启动窗口失败");
}

int ProgramEntry() {
  StartProgram();
  rt::runMessageLoop();
  return 0;
}
