// The floor any Qt Widgets program pays: one window of the main window's size with one label,
// ended as soon as it is shown. It reports the moment shown as bench/startup.cpp does.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include "shown_moment.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(320, 465);
  // CJK text, so that the font lookup the program needs is in the floor too.
  QLabel label(QStringLiteral("你好"), &window);
  window.show();
  bench::FirstShown shown([&window] { return &window; },
                          [] {
                            bench::reportShown();
                            QCoreApplication::quit();
                          });
  shown.arm();
  return app.exec();
}
