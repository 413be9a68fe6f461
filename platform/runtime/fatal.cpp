#include "runtime/fatal.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace rt {

namespace {
bool boxShown = true;
}

void setFatalBoxShown(bool shown) {
  boxShown = shown;
}

void fatalError(std::string_view message) {
  const std::string text = "运行时出错!\r\n\r\n错误信息：" + std::string(message) + "\r\n";
  std::fprintf(stderr, "%s", text.c_str());
  std::fflush(stderr);
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) && boxShown) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("错误"), QString::fromStdString(text),
                    QMessageBox::Ok);
    box.exec();
  }
  // The exit routines do not run on this road.
  std::_Exit(-1);
}

}  // namespace rt
