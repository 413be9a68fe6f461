// Starts the program as a user would and writes a PNG of every window it shows: the main
// window narrow and with its list, in each editor mode, the reminder, the update log and the
// about window. Used by scripts/screenshot.sh.
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "app/program.h"
#include "app/ui/main_window_ids.h"
#include "app/ui/other_window_ids.h"
#include "runtime/runtime.h"
#include "runtime/window.h"

namespace {

QString outDir;

// Prints a notice and returns instead of failing when the window isn't loaded, so the remaining
// shots still run; processEvents lets pending layout and paint finish before the grab.
void save(rt::WindowId id, const char* name) {
  if (!rt::isLoaded(id)) {
    std::printf("no window for %s\n", name);
    return;
  }
  QApplication::processEvents();
  rt::Window& w = rt::window(id);
  const QString file = outDir + "/" + name + ".png";
  w.grab().save(file);
  std::printf("%s (%dx%d)\n", qPrintable(file), w.width(), w.height());
}

// Clicks the widget's centre and then processes events, so the click's effects are visible to the
// next step.
void click(QWidget& w) {
  QTest::mouseClick(&w, Qt::LeftButton, {}, w.rect().center());
  QApplication::processEvents();
}

// item counts from 1: pickAction(4) opens the popup and clicks model row index 3.
void pickAction(int item) {
  kit::ComboboxEx& c = *main_window::组合框_任务列表;
  c.showPopup();
  QAbstractItemView* view = c.view();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                    view->visualRect(view->model()->index(item - 1, 0)).center());
  QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
  // Exits with status 2 unless exactly two arguments are given.
  if (argc != 3) {
    std::fprintf(stderr, "usage: xhtimer-screenshots PROGRAM_DIR OUT_DIR\n");
    return 2;
  }
  outDir = QString::fromLocal8Bit(argv[2]);
  QDir().mkpath(outDir);
  StartProgram(argv[1]);
  using namespace main_window;
  save(MainWindow, "main");
  click(*按钮_任务列表);
  save(MainWindow, "main-list");
  // The selected-row shot is taken only when the list has rows.
  if (超级列表框EX1->rowCount() > 0) {
    QTest::mouseClick(超级列表框EX1->viewport(), Qt::LeftButton, {},
                      超级列表框EX1->rowRect(1).center());
    QApplication::processEvents();
    save(MainWindow, "main-list-selected");
  }
  click(*按钮_任务列表);
  click(*单选框EX2);
  click(*选择框_星期一);
  click(*选择框_五);
  pickAction(4);
  编辑框_内容->setContent("记得喝水，站起来走一走。");
  save(MainWindow, "main-weekly-remind");
  click(*单选框_小时任务);
  save(MainWindow, "main-hourly");
  click(*单选框EX1);
  click(*按钮EX1);
  save(reminder_window::ReminderWindow, "reminder");
  click(*按钮EX2);
  save(update_log_window::UpdateLogWindow, "update-log");
  // The callback is queued before the click below, so it can run from the event loop 200 ms later
  // while that click is still being handled; it saves the about window and then clicks its 按钮EX2.
  QTimer::singleShot(200, [] {
    save(about_window::AboutWindow, "about");
    if (rt::isLoaded(about_window::AboutWindow)) click(*about_window::按钮EX2);
  });
  click(*按钮EX3);
  rt::endProgram();
  return 0;
}
