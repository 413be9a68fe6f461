// The main window's created and position-changed handlers and the list button: the window
// stays 320 × 465 with the list hidden, and the list button widens it to 450 and back.
#include "app/handlers.h"
#include "app/program.h"
#include "app/task_database.h"
#include "app/ui/main_window_ids.h"
#include "runtime/files.h"
#include "runtime/runtime.h"
#include "runtime/window.h"
#include "shell/shell.h"

using namespace main_window;

namespace {

constexpr const char* kListHidden = "任务列表》";
constexpr const char* kListShown = "关闭列表《";

void PlaceDesktopShortcut() {
  shell::Shell& shell = shell::current();
  const std::string desktop = shell.desktopFolder();
  // Without a desktop folder there is nowhere sensible to put it.
  if (desktop.empty()) return;
  if (rt::fileExists(desktop + "溪禾定时器.lnk")) return;
  shell.createShortcut(desktop + "溪禾定时器", rt::programDirectory() + "/" + rt::programFileName(),
                       "云屏溪禾电脑科技定时提醒软件", "", rt::programDirectory());
}

}  // namespace

void OnMainWindowCreated() {
  rt::window(MainWindow).setOuterWidth(320);
  PlaceDesktopShortcut();
  if (taskDatabase->OpenDatabase(rt::programPath("XHdate.dll"), false) == 0)
    标签_提示->setCaption("亲爱的，任务列表读取错误啦！从新打开试试！");
  FillYearChooser();
  FillMonthChooser();
  FillDayChooser();
  FillHourChooser();
  FillMinuteChooser();
  FillSecondChooser();
  FillActionChooser();
  LoadTaskList();
}

void OnMainWindowMoved() {
  rt::window(MainWindow).move(rt::kKeep, rt::kKeep, 320, 465);
  按钮_任务列表->setCaption(kListHidden);
}

void OnTaskListToggle() {
  if (按钮_任务列表->caption() == kListHidden) {
    LoadTaskList();
    按钮_任务列表->setCaption(kListShown);
    rt::window(MainWindow).setOuterWidth(450);
  } else {
    按钮_任务列表->setCaption(kListHidden);
    rt::window(MainWindow).setOuterWidth(320);
  }
}
