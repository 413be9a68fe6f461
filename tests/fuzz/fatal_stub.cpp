// The fatal error of the run time for the fuzz targets, which link no Qt: the message goes to
// standard error and the process aborts, so that the fuzzer reports whatever input reached it.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "runtime/fatal.h"

namespace rt {

void fatalError(std::string_view message) {
  std::fprintf(stderr, "fatal error: %.*s\n", static_cast<int>(message.size()), message.data());
  std::abort();
}

void setFatalBoxShown(bool) {}

}  // namespace rt
