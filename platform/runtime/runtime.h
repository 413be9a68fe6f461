// The application run time: owns the QApplication, the program directory, the window layouts
// with their bound handlers, the loaded windows, the message loop and the exit routines.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/control.h"

class QWidget;

namespace rt {

class Window;

using Handler = std::function<void()>;
using HandlerTable = std::unordered_map<std::string, Handler>;

struct StartupOptions {
  HandlerTable handlers;
  std::vector<QString> layouts;  // resource paths of the window layouts
  std::string programDirectory;  // empty: the folder of the running executable
};

// Sends what is fatal (an uncaught bad_alloc, Qt's fatal messages) down the fatal path, creates
// the QApplication when none exists, makes the program directory the current directory, loads
// the layouts and binds their handlers. Layouts that cannot be loaded, or that
// name a handler the table lacks, end the process with "载入窗口模板数据段出错!".
void initialise(StartupOptions options);

// A routine already in the list is not added again. They run once, in order, after the loop.
void addExitRoutine(void (*routine)());
void runExitRoutines();

// Loads a window from its layout: creates it and its controls, raises created, position
// changed and size changed, then shows it. A loaded window is only restored or activated.
// Modal: the owner takes no input and the call returns when the window has been destroyed.
// False when the window has no layout.
bool loadWindow(WindowId window, std::optional<WindowId> owner, bool modal);
bool isLoaded(WindowId window);
// Takes effect after the running handler; the window's "will be destroyed" event runs then.
void destroyWindow(WindowId window);
// The loaded window; a window that is not loaded is a fatal error.
Window& window(WindowId window);

// Ends a program started in this process without its message loop: destroys every window now,
// with its events, runs the exit routines and forgets them, so that a test can start anew.
void endProgram();

// Returns when the last window has been destroyed; not entered when no window is alive.
void runMessageLoop();
// Dispatches every queued event; any handler may run.
void processPendingEvents();

// Without a trailing separator.
const std::string& programDirectory();
const std::string& programFileName();
int screenWidth();
int screenHeight();

// Moves or resizes a control; kKeep (and -1 for width or height) leaves a value as it is.
inline constexpr int kKeep = -2147483647 - 1;
void moveControl(QWidget& control, int left, int top, int width, int height);

}  // namespace rt
