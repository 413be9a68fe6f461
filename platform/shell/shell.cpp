// The shell in use: the system's, made on first use, or one a test has installed.
#include "shell/shell.h"

namespace shell {
namespace {

Shell* installed = nullptr;

Shell& systemShell() {
  static const std::unique_ptr<Shell> system = makeSystemShell();
  return *system;
}

}  // namespace

Shell& current() {
  return installed != nullptr ? *installed : systemShell();
}

void setShell(Shell* shell) {
  installed = shell;
}

}  // namespace shell
