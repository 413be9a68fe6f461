// Memory that cannot be had ends the program through the fatal error box, with the number of
// bytes asked for. Sanitizer builds keep their own allocator.
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "runtime/fatal.h"

#if !defined(__SANITIZE_ADDRESS__)

namespace {

[[noreturn]] void outOfMemory(std::size_t bytes) {
  char message[64];
  std::snprintf(message, sizeof message, "分配 %zu 字节内存失败!", bytes);
  rt::fatalError(message);
}

}  // namespace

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
