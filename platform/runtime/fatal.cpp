#include "runtime/fatal.h"

#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace rt {

namespace {

bool boxShown = true;

bool onGuiThread() {
  return ::gettid() == ::getpid();
}

}  // namespace

void setFatalBoxShown(bool shown) {
  boxShown = shown;
}

void fatalError(std::string_view message) {
  // On the stack and written with one call: memory may be what ran out, and another thread may
  // be the one that ends here.
  char text[512];
  const int length = std::snprintf(text, sizeof text, "运行时出错!\r\n\r\n错误信息：%.*s\r\n",
                                   static_cast<int>(message.size()), message.data());
  const auto size = static_cast<std::size_t>(std::clamp(length, 0, int{sizeof text} - 1));
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, size);
  if (boxShown && onGuiThread() && qobject_cast<QApplication*>(QCoreApplication::instance())) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("错误"),
                    QString::fromUtf8(text, static_cast<qsizetype>(size)), QMessageBox::Ok);
    box.exec();
  }
  // The exit routines do not run on this road.
  std::_Exit(-1);
}

void outOfMemory(std::size_t bytes) {
  char message[64];
  std::snprintf(message, sizeof message, "分配 %zu 字节内存失败!", bytes);
  fatalError(message);
}

}  // namespace rt
