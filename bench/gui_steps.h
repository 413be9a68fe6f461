// The two GUI steps the benchmarks share: a user's click, and letting the event loop run for a
// while so that the display settles between runs.
#pragma once

#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QWidget>

inline void Click(QWidget& widget) {
  QTest::mouseClick(&widget, Qt::LeftButton, {}, widget.rect().center());
}

inline void Settle(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}
