// The update-log window ("G"), the modal about window ("关于"), and the two links to the
// maker's home page: the banner and the about window's "主页".
#include "app/handlers.h"
#include "app/ui/main_window_ids.h"
#include "app/ui/other_window_ids.h"
#include "runtime/runtime.h"
#include "runtime/window.h"
#include "shell/shell.h"

namespace {

constexpr const char* kHomePageCommand =
    "C:\\Program Files\\Internet Explorer\\iexplore.exe http://www.example.com/";

}  // namespace

void OnUpdateLogClick() {
  rt::loadWindow(update_log_window::UpdateLogWindow, main_window::MainWindow, false);
}

void OnUpdateLogMoved() {
  const rt::Window& window = rt::window(update_log_window::UpdateLogWindow);
  rt::moveControl(*update_log_window::标签EX1, rt::kKeep, rt::kKeep, window.outerWidth() - 10,
                  window.outerHeight() - 10);
}

void OnAboutClick() {
  rt::loadWindow(about_window::AboutWindow, main_window::MainWindow, true);
}

void OnAboutCloseClick() {
  rt::destroyWindow(about_window::AboutWindow);
}

void OnBannerClick() {
  shell::current().startProgram(kHomePageCommand);
}

void OnHomePageClick() {
  shell::current().startProgram(kHomePageCommand);
}
