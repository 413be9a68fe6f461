// Starts the program as it starts for a user, in a temporary program directory with a task
// database made by tools/make-task-db, behind a recording shell; tests then click and type
// with QTest. Every message box and input box is answered through the kit's observer.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>

#include "app/countdown.h"
#include "app/program.h"
#include "app/ui/main_window_ids.h"
#include "kit/boxes.h"
#include "runtime/datetime.h"
#include "runtime/runtime.h"
#include "runtime/window.h"
#include "support/fake_shell.h"

namespace testing_support {

// How a test answers the next box: the button to press (0 closes it by its frame) and, for an
// input box, the text to leave in its field first.
struct BoxAnswer {
  int button = 1;
  std::optional<std::string> text;
};

// Picks an action (1 关机 .. 4 提醒) through the chooser's popup, as a user does.
inline void pickAction(int item) {
  kit::ComboboxEx& c = *main_window::组合框_任务列表;
  c.showPopup();
  QAbstractItemView* view = c.view();
  const QRect r = view->visualRect(view->model()->index(item - 1, 0));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
  QApplication::processEvents();
}

// A shown box as one line: "input " for an input box, then title|text|buttons, the default
// button when asked for, and the countdown.
inline std::string boxLine(const kit::BoxInfo& b, bool withDefaultButton) {
  std::string buttons;
  for (const std::string& caption : b.buttons)
    buttons += (buttons.empty() ? "" : ",") + caption;
  std::string line = (b.input ? "input " : "") + b.title + "|" + b.text + "|" + buttons + "|";
  if (withDefaultButton) line += std::to_string(b.defaultButton) + "|";
  return line + std::to_string(b.countdownMs);
}

inline void makeTaskDatabase(const QString& dir) {
  const std::string command =
      std::string(XH_MAKE_TASK_DB) + " '" + dir.toStdString() + "' >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(programDir.isValid());
    startDir = QDir::currentPath();
    desktopDir = homeDir.path() + "/Desktop/";
    fake->desktop = desktopDir.toStdString();
    fake->writeShortcuts = true;
    kit::setBoxObserver([this](QDialog& box, const kit::BoxInfo& info) { answer(box, info); });
  }

  void TearDown() override {
    rt::endProgram();
    // The program made its temporary directory the current one; that goes with the test.
    QDir::setCurrent(startDir);
    kit::setBoxObserver({});
    rt::setNowSource({});
    Countdown = {};
  }

  // Starts the program; withDatabase false leaves the program directory without XHdate.dll.
  void start(bool withDatabase = true) {
    if (withDatabase) makeTaskDatabase(programDir.path());
    QDir().mkpath(desktopDir);
    StartProgram(programDir.path().toStdString());
    QApplication::processEvents();
  }

  void setClock(rt::DateTime now) {
    clock = now;
    rt::setNowSource([this] { return clock; });
  }

  rt::Window& mainWindow() { return rt::window(main_window::MainWindow); }

  static void click(QWidget& widget) {
    QTest::mouseClick(&widget, Qt::LeftButton, {}, widget.rect().center());
  }

  // Shows the task list with the list button, if it is not shown.
  void openList() {
    if (main_window::按钮_任务列表->caption() == "任务列表》") click(*main_window::按钮_任务列表);
    ASSERT_EQ(main_window::按钮_任务列表->caption(), "关闭列表《");
  }

  std::string dbPath() const { return (programDir.path() + "/XHdate.dll").toStdString(); }

  QTemporaryDir programDir;
  QTemporaryDir homeDir;
  QString desktopDir;
  QString startDir;
  shell::ScopedFakeShell fake;
  rt::DateTime clock;
  std::deque<BoxAnswer> answers;    // empty: press the default button
  std::vector<kit::BoxInfo> boxes;  // every box shown, in order

 private:
  void answer(QDialog& box, const kit::BoxInfo& info) {
    boxes.push_back(info);
    BoxAnswer a{info.defaultButton, std::nullopt};
    if (!answers.empty()) {
      a = answers.front();
      answers.pop_front();
    }
    if (a.text)
      if (auto* field = box.findChild<QLineEdit*>(QStringLiteral("field")))
        field->setText(QString::fromStdString(*a.text));
    if (a.button == 0) {
      box.reject();
      return;
    }
    auto* button = box.findChild<QPushButton*>(QStringLiteral("button%1").arg(a.button));
    ASSERT_NE(button, nullptr) << "box " << info.title << " has no button " << a.button;
    click(*button);
  }
};

}  // namespace testing_support
