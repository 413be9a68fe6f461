// Memory that cannot be had ends the program through the fatal error box, with the number of
// bytes asked for: a failing operator new at once, and Qt's containers, which allocate with
// malloc and throw std::bad_alloc, when that exception reaches the top uncaught. Sanitizer
// builds keep their own allocator.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

#include "runtime/fatal.h"

#if !defined(__SANITIZE_ADDRESS__)

extern "C" {
void* __libc_malloc(std::size_t bytes);
void* __libc_calloc(std::size_t count, std::size_t bytes);
void* __libc_realloc(void* p, std::size_t bytes);
}

namespace {

// The size of the last request the allocator refused; a bad_alloc does not carry it.
std::atomic<std::size_t> refusedBytes{0};

void* noted(void* p, std::size_t bytes) {
  if (p == nullptr && bytes != 0) refusedBytes.store(bytes, std::memory_order_relaxed);
  return p;
}

[[noreturn]] void outOfMemory(std::size_t bytes) {
  char message[64];
  std::snprintf(message, sizeof message, "分配 %zu 字节内存失败!", bytes);
  rt::fatalError(message);
}

std::terminate_handler previousTerminate = nullptr;

[[noreturn]] void onTerminate() {
  if (std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::bad_alloc&) {
      outOfMemory(refusedBytes.load(std::memory_order_relaxed));
    } catch (...) {
    }
  }
  if (previousTerminate) previousTerminate();
  std::abort();
}

const bool terminateInstalled = [] {
  previousTerminate = std::set_terminate(onTerminate);
  return true;
}();

}  // namespace

// Seen by every library of the process, so that Qt's own requests are counted too.
extern "C" __attribute__((visibility("default"))) void* malloc(std::size_t bytes) {
  return noted(__libc_malloc(bytes), bytes);
}

extern "C" __attribute__((visibility("default"))) void* calloc(std::size_t count,
                                                               std::size_t bytes) {
  std::size_t total = 0;
  if (__builtin_mul_overflow(count, bytes, &total)) total = static_cast<std::size_t>(-1);
  return noted(__libc_calloc(count, bytes), total);
}

extern "C" __attribute__((visibility("default"))) void* realloc(void* p, std::size_t bytes) {
  return noted(__libc_realloc(p, bytes), bytes);
}

void* operator new(std::size_t bytes) {
  if (void* p = std::malloc(bytes ? bytes : 1)) return p;
  outOfMemory(bytes);
}

void* operator new[](std::size_t bytes) {
  return ::operator new(bytes);
}

void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

#endif
