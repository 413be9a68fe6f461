#include "runtime/fatal.h"

#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QStringEncoder>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>

namespace rt {

namespace {

std::atomic<bool> boxShown{true};
// Set by the first fatal error: the path is entered once.
std::atomic<bool> entered{false};
std::terminate_handler previousTerminate = nullptr;
QtMessageHandler previousMessageHandler = nullptr;

// A text of the fatal path, built in place on the stack: memory may be what ran out, another
// thread may be the one that ends here, and a signal handler may be the one that builds it.
template <std::size_t Capacity>
class StackText {
 public:
  // As much of `part` as fits with `keep` bytes left free, never half of a UTF-8 character.
  StackText& add(std::string_view part, std::size_t keep = 0) {
    const std::size_t room = Capacity - size_ - std::min(keep, Capacity - size_);
    std::size_t n = std::min(part.size(), room);
    if (n < part.size())
      while (n > 0 && (static_cast<unsigned char>(part[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(data_ + size_, part.data(), n);
    size_ += n;
    return *this;
  }
  StackText& addNumber(std::size_t number) {
    char digits[20];
    std::size_t first = sizeof digits;
    do {
      digits[--first] = static_cast<char>('0' + number % 10);
      number /= 10;
    } while (number != 0);
    return add({digits + first, sizeof digits - first});
  }
  std::string_view view() const { return {data_, size_}; }

 private:
  char data_[Capacity];
  std::size_t size_ = 0;
};

bool onGuiThread() {
  return ::gettid() == ::getpid();
}

// Not while Qt is still making its QApplication (a platform plugin that fails, for one) or
// taking it down.
bool boxCanBeShown() {
  return boxShown.load() && onGuiThread() &&
         qobject_cast<QApplication*>(QCoreApplication::instance()) &&
         !QCoreApplication::startingUp() && !QCoreApplication::closingDown();
}

// While the box is up, the GUI thread comes back to its loop at least this often. The code that
// was refused may still hold a lock that the box needs (the terminate handler runs where the
// exception was thrown, nothing unwound): then it never would, and the alarm ends the process.
constexpr unsigned kStalledSeconds = 5;

// Once the path is entered, a crash or an abort (a library in the box that cannot have its
// memory, another thread) or a stalled box is a second fatal error.
void onSignal(int signal) {
  StackText<32> message;
  if (signal == SIGALRM)
    message.add("错误框无响应");
  else
    message.add("收到信号 ").addNumber(static_cast<std::size_t>(signal));
  fatalError(message.view());
}

void endOnSignals() {
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGALRM})
    sigaction(signal, &action, nullptr);
}

void showBox(std::string_view text) {
  ::alarm(kStalledSeconds);
  QMessageBox box(QMessageBox::Critical, QStringLiteral("错误"),
                  QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                  QMessageBox::Ok);
  QTimer heartbeat;
  QObject::connect(&heartbeat, &QTimer::timeout, [] { ::alarm(kStalledSeconds); });
  heartbeat.start(1000);
  box.exec();
}

// Qt's containers throw a bare bad_alloc when malloc refuses: uncaught, it says no size.
[[noreturn]] void onTerminate() {
  if (std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::bad_alloc&) {
      outOfMemory(0);
    } catch (...) {
    }
  }
  if (previousTerminate) previousTerminate();
  std::abort();
}

void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    if (previousMessageHandler) previousMessageHandler(type, context, message);
    return;
  }
  // Into UTF-8 on the stack, as the rest of the path: at most 3 bytes for each UTF-16 unit.
  char utf8[1536];
  QStringEncoder encoder(QStringEncoder::Utf8);
  const QStringView whole(message);
  const char* end =
      encoder.appendToBuffer(utf8, whole.first(std::min<qsizetype>(whole.size(), sizeof utf8 / 3)));
  fatalError({utf8, static_cast<std::size_t>(end - utf8)});
}

}  // namespace

void setFatalBoxShown(bool shown) {
  boxShown = shown;
}

void fatalError(std::string_view message) {
  // Written with one call, before anything else can go wrong.
  StackText<2048> text;
  text.add("运行时出错!\r\n\r\n错误信息：").add(message, 2).add("\r\n");
  [[maybe_unused]] const ssize_t written =
      ::write(STDERR_FILENO, text.view().data(), text.view().size());
  if (entered.exchange(true)) std::_Exit(-1);
  if (boxCanBeShown()) {
    endOnSignals();
    // Nothing thrown leaves the box's code: a refusal there is the second fatal error.
    try {
      showBox(text.view());
    } catch (const std::bad_alloc&) {
      outOfMemory(0);
    } catch (...) {
    }
  }
  // The exit routines do not run on this road.
  std::_Exit(-1);
}

void outOfMemory(std::size_t bytes) {
  StackText<64> message;
  message.add("分配 ").addNumber(bytes).add(" 字节内存失败!");
  fatalError(message.view());
}

void installFatalHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    previousTerminate = std::set_terminate(onTerminate);
    previousMessageHandler = qInstallMessageHandler(onQtMessage);
  });
}

}  // namespace rt
