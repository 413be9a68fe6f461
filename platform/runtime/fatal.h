// The run time's fatal error box: "运行时出错!" with the message, then the process ends with
// exit status -1 without running the exit routines. The fatal path is entered once, and the
// run time's start sends uncaught bad_allocs and Qt's fatal messages down it.
#pragma once

#include <cstddef>
#include <string_view>

namespace rt {

// The message goes to standard error at once; the box is shown only on the GUI thread (the
// process's first) once a QApplication is up, and elsewhere the process ends without it. A
// second fatal error while the first one runs (on any thread, from the box's own code, a
// bad_alloc thrown there, a crashing or aborting library, a GUI thread that stops coming back
// to the box's loop) writes its own text and ends the process at once, with the same status.
[[noreturn]] void fatalError(std::string_view message);
// "分配 N 字节内存失败!"; 0 stands for a refusal that did not say how much was asked for.
[[noreturn]] void outOfMemory(std::size_t bytes);
// Tests that provoke a fatal error turn the box off, so that the process ends at once.
void setFatalBoxShown(bool shown);

// Called by the run time's start before it makes the QApplication; only the first call does
// anything. An uncaught std::bad_alloc (Qt's containers throw a bare one) ends in
// outOfMemory(0), any other uncaught exception goes on to the terminate handler that was there
// before; a fatal message of Qt's (no display, a platform plugin that cannot load) ends in
// fatalError with Qt's text, and its other messages go on to the message handler that was
// there before.
void installFatalHandlers();

}  // namespace rt
