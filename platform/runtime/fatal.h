// The run time's fatal error box: "运行时出错!" with the message, then the process ends with
// exit status -1 without running the exit routines.
#pragma once

#include <cstddef>
#include <string_view>

namespace rt {

// The message goes to standard error at once; the box is shown only on the GUI thread (the
// process's first), and elsewhere the process ends without it.
[[noreturn]] void fatalError(std::string_view message);
// "分配 N 字节内存失败!"; 0 stands for a refusal that did not say how much was asked for.
[[noreturn]] void outOfMemory(std::size_t bytes);
// Tests that provoke a fatal error turn the box off, so that the process ends at once.
void setFatalBoxShown(bool shown);

}  // namespace rt
