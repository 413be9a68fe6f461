// Memory that cannot be had ends the program through the fatal error box, with the number of
// bytes asked for. The program's operator new family replaces the C++ library's for the whole
// process, so every object and text that is made with new, in Qt too, comes here; malloc
// stays the C library's (or the allocator the process was started with). Qt's containers take
// their memory with malloc and throw a bare std::bad_alloc: uncaught, it ends in the same box
// through the terminate handler that the run time's start installs (fatal.cpp), which cannot
// name a size it was not told. Sanitizer builds keep the sanitizer's own new.
#include <cstdlib>
#include <new>

#include "runtime/fatal.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define XH_SANITIZER_NEW 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define XH_SANITIZER_NEW 1
#endif

#if !defined(XH_SANITIZER_NEW)

namespace {

void* allocate(std::size_t bytes) noexcept {
  return std::malloc(bytes != 0 ? bytes : 1);
}

void* allocate(std::size_t bytes, std::align_val_t alignment) noexcept {
  std::size_t a = static_cast<std::size_t>(alignment);
  if (a < sizeof(void*)) a = sizeof(void*);
  void* p = nullptr;
  return ::posix_memalign(&p, a, bytes != 0 ? bytes : 1) == 0 ? p : nullptr;
}

// What the language asks of new: while a new-handler is installed, it runs and the request is
// tried again.
template <typename Attempt>
void* orFatal(std::size_t bytes, Attempt attempt) {
  for (;;) {
    if (void* p = attempt()) return p;
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) rt::outOfMemory(bytes);
    handler();
  }
}

template <typename Attempt>
void* orNull(Attempt attempt) noexcept {
  for (;;) {
    if (void* p = attempt()) return p;
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) return nullptr;
    try {
      handler();
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
}

}  // namespace

void* operator new(std::size_t bytes) {
  return orFatal(bytes, [bytes] { return allocate(bytes); });
}
void* operator new[](std::size_t bytes) {
  return orFatal(bytes, [bytes] { return allocate(bytes); });
}
void* operator new(std::size_t bytes, std::align_val_t alignment) {
  return orFatal(bytes, [=] { return allocate(bytes, alignment); });
}
void* operator new[](std::size_t bytes, std::align_val_t alignment) {
  return orFatal(bytes, [=] { return allocate(bytes, alignment); });
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  return orNull([bytes] { return allocate(bytes); });
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
  return orNull([bytes] { return allocate(bytes); });
}
void* operator new(std::size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return orNull([=] { return allocate(bytes, alignment); });
}
void* operator new[](std::size_t bytes, std::align_val_t alignment,
                     const std::nothrow_t&) noexcept {
  return orNull([=] { return allocate(bytes, alignment); });
}

// Every form of delete gives the memory back to malloc's owner, aligned or not.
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
void operator delete(void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(p);
}

#endif
