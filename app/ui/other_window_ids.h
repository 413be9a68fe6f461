// The reminder, update-log and about windows and their controls, each constant named and
// numbered as in the window's layout.
#pragma once

#include "kit/controls.h"
#include "kit/window_ex.h"
#include "runtime/control.h"

namespace reminder_window {
// Reminder window, id 2. Its label 标签EX1 takes the reminder text and is resized to the client area
// whenever the window moves.
inline constexpr rt::WindowId ReminderWindow{2};
#define XH_REMINDER_WINDOW_CONTROLS(X) \
  X(窗口EX1, kit::WindowEx, 1)         \
  X(标签EX1, kit::LabelEx, 2)
// Same pattern as the main window: each row becomes a constant bound to this namespace's window.
// The macro is undefined after each use so that the next namespace can define it again for its own
// window.
#define XH_CONTROL_CONSTANT(name, kind, number) \
  inline constexpr rt::Control<kind> name{ReminderWindow, number};
XH_REMINDER_WINDOW_CONTROLS(XH_CONTROL_CONSTANT)
#undef XH_CONTROL_CONSTANT
}  // namespace reminder_window

namespace update_log_window {
// Update-log window, id 3. OnUpdateLogMoved sets its label to the window's outer size less 10.
inline constexpr rt::WindowId UpdateLogWindow{3};
#define XH_UPDATE_LOG_WINDOW_CONTROLS(X) \
  X(窗口EX1, kit::WindowEx, 1)           \
  X(标签EX1, kit::LabelEx, 2)
#define XH_CONTROL_CONSTANT(name, kind, number) \
  inline constexpr rt::Control<kind> name{UpdateLogWindow, number};
XH_UPDATE_LOG_WINDOW_CONTROLS(XH_CONTROL_CONSTANT)
#undef XH_CONTROL_CONSTANT
}  // namespace update_log_window

namespace about_window {
// About window, id 4, loaded modal by OnAboutClick.
inline constexpr rt::WindowId AboutWindow{4};
#define XH_ABOUT_WINDOW_CONTROLS(X) \
  X(窗口EX1, kit::WindowEx, 1)      \
  X(标签EX1, kit::LabelEx, 2)       \
  X(按钮EX1, kit::ButtonEx, 3)      \
  X(按钮EX2, kit::ButtonEx, 4)
#define XH_CONTROL_CONSTANT(name, kind, number) \
  inline constexpr rt::Control<kind> name{AboutWindow, number};
XH_ABOUT_WINDOW_CONTROLS(XH_CONTROL_CONSTANT)
#undef XH_CONTROL_CONSTANT
}  // namespace about_window
