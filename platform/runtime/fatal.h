// The run time's fatal error box: "运行时出错!" with the message, then the process ends with
// exit status -1 without running the exit routines.
#pragma once

#include <string_view>

namespace rt {

[[noreturn]] void fatalError(std::string_view message);
// Tests that provoke a fatal error turn the box off, so that the process ends at once.
void setFatalBoxShown(bool shown);

}  // namespace rt
