// What the benchmarks share: a user's click, letting the event loop run for a while so that the
// display settles between runs, and a task file made by tools/make-task-db.
#pragma once

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <string>

inline void Click(QWidget& widget) {
  QTest::mouseClick(&widget, Qt::LeftButton, {}, widget.rect().center());
}

inline void Settle(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Makes DIR/XHdate.dll with the project's tool; false when that fails.
inline bool MakeTaskDatabase(const QTemporaryDir& dir) {
  const std::string command =
      std::string(XH_MAKE_TASK_DB) + " '" + dir.path().toStdString() + "' >/dev/null";
  return dir.isValid() && std::system(command.c_str()) == 0;
}
