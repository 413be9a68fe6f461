// Memory that cannot be had: every form of new that may fail ends in the fatal box with the
// size it was asked for (the box only on the GUI thread, status 255 on every thread), the
// nothrow forms give null, and an allocator the process was started with serves it all.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QByteArray>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "runtime/fatal.h"
#include "runtime/runtime.h"
#include "support/child_run.h"

namespace {

using testing_support::kSanitizer;

// More than the address-space limit below leaves, whatever the kernel's overcommit setting.
constexpr std::size_t kTooMuch = std::size_t{1} << 31;
constexpr const char* kTooMuchMessage = "分配 2147483648 字节内存失败!";

// Limits the address space to what the process has now and 512 MiB more; the old limit.
rlimit limitAddressSpace() {
  rlimit old{};
  getrlimit(RLIMIT_AS, &old);
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  rlimit limited = old;
  limited.rlim_cur = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) + (512u << 20);
  setrlimit(RLIMIT_AS, &limited);
  return old;
}

void* volatile sink = nullptr;

struct Refusal {
  const char* what;
  std::function<void()> request;
  std::string message;
};

TEST(MemoryDeathTest, EachFormOfNewEndsInTheFatalBoxWithItsSize) {
  if (kSanitizer) GTEST_SKIP() << "the sanitizer's allocator reports this itself";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::vector<Refusal> refusals = {
      {"new", [] { sink = ::operator new(kTooMuch); }, kTooMuchMessage},
      {"new[]", [] { sink = new char[kTooMuch]; }, kTooMuchMessage},
      {"aligned new", [] { sink = ::operator new (kTooMuch, std::align_val_t{4096}); },
       kTooMuchMessage},
      {"aligned new[]", [] { sink = new (std::align_val_t{64}) char[kTooMuch]; }, kTooMuchMessage},
      // Nothing between the request and the top catches what Qt throws, as in a handler; the
      // terminate handler of the run time's start takes it, and the bare bad_alloc says no size.
      {"Qt's container",
       []() noexcept {
         rt::initialise({});
         QByteArray huge(static_cast<qsizetype>(kTooMuch), '\0');
       },
       "分配 0 字节内存失败!"},
      // Off the GUI thread: no box (one would abort there, or wait for nobody), status 255.
      {"another thread",
       [] {
         rt::setFatalBoxShown(true);
         std::thread([] { sink = ::operator new(kTooMuch); }).join();
       },
       kTooMuchMessage},
  };
  for (const Refusal& r : refusals) {
    rt::setFatalBoxShown(false);
    EXPECT_EXIT(
        {
          limitAddressSpace();
          r.request();
        },
        testing::ExitedWithCode(255), r.message)
        << r.what;
  }
}

// On the GUI thread the box is shown, with the run time's text, before the process ends.
TEST(MemoryDeathTest, OnTheGuiThreadTheBoxShowsTheSize) {
  if (kSanitizer) GTEST_SKIP() << "the sanitizer's allocator reports this itself";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  rt::setFatalBoxShown(true);
  auto refuse = [] {
    QTimer::singleShot(0, [] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      const QString text = box ? box->windowTitle() + u'|' + box->text().simplified() : "none";
      std::fprintf(stderr, "box: %s\n", text.toUtf8().constData());
      if (box) box->accept();
    });
    limitAddressSpace();
    sink = ::operator new(kTooMuch);
  };
  EXPECT_EXIT(refuse(), testing::ExitedWithCode(255),
              "box: 错误\\|运行时出错! 错误信息：分配 2147483648 字节内存失败!");
}

TEST(MemoryTest, TheNothrowFormsGiveNull) {
  if (kSanitizer) GTEST_SKIP() << "the sanitizer's allocator reports this itself";
  const rlimit old = limitAddressSpace();
  void* plain = new (std::nothrow) char[kTooMuch];
  void* aligned = ::operator new (kTooMuch, std::align_val_t{4096}, std::nothrow);
  setrlimit(RLIMIT_AS, &old);
  EXPECT_EQ(plain, nullptr);
  EXPECT_EQ(aligned, nullptr);
  // And what can be had, they give.
  char* some = new (std::nothrow) char[4096];
  ASSERT_NE(some, nullptr);
  delete[] some;
}

// Started with another allocator in front of the C library's (jemalloc here), the program's
// new and delete and Qt's own memory all go to that one.
TEST(MemoryTest, APreloadedAllocatorServesTheWholeProcess) {
  if (testing_support::inTestChild()) {
    QLabel label(QStringLiteral("云屏溪禾 %1").arg(QString(4000, u'x')));
    label.show();
    QApplication::processEvents();
    std::vector<std::string> texts(1000, std::string(100, 'y'));
    auto* aligned = new (std::align_val_t{256}) double[1000];
    delete[] aligned;
    return;
  }
  if (kSanitizer) GTEST_SKIP() << "a sanitizer must be the process's first library";
  const std::string jemalloc = "/usr/lib/x86_64-linux-gnu/libjemalloc.so.2";
  ASSERT_TRUE(std::filesystem::exists(jemalloc)) << jemalloc << " is not installed";
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  EXPECT_EQ(testing_support::runSelfInChild(
                {std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()},
                {"LD_PRELOAD=" + jemalloc, "XH_TEST_CHILD=1"}),
            "exit 0");
}

}  // namespace
