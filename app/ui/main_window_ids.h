// The main window and its controls, each constant named and numbered as in the window's layout.
#pragma once

#include "kit/combobox.h"
#include "kit/controls.h"
#include "kit/superlist.h"
#include "kit/window_ex.h"
#include "runtime/control.h"
#include "runtime/timer.h"

namespace main_window {

// Window id 1, which every control constant below is bound to; the other windows use 2, 3 and 4 in
// other_window_ids.h.
inline constexpr rt::WindowId MainWindow{1};

// name, kind, number
#define XH_MAIN_WINDOW_CONTROLS(X)            \
  X(窗口EX1, kit::WindowEx, 1)                \
  X(图片框EX1, kit::PictureEx, 2)             \
  X(图片框EX2, kit::PictureEx, 3)             \
  X(标签EX11, kit::LabelEx, 4)                \
  X(标签EX12, kit::LabelEx, 5)                \
  X(时钟1, rt::Timer, 6)                      \
  X(超级列表框EX1, kit::SuperlistboxEx, 7)    \
  X(按钮_任务列表1, kit::ButtonEx, 8)         \
  X(标签EX2, kit::LabelEx, 9)                 \
  X(单选框EX1, kit::RadiobuttonsEx, 10)       \
  X(单选框EX2, kit::RadiobuttonsEx, 11)       \
  X(单选框_小时任务, kit::RadiobuttonsEx, 12) \
  X(组合框_年, kit::ComboboxEx, 13)           \
  X(标签EX3, kit::LabelEx, 14)                \
  X(组合框_月, kit::ComboboxEx, 15)           \
  X(标签EX4, kit::LabelEx, 16)                \
  X(组合框_日, kit::ComboboxEx, 17)           \
  X(标签EX5, kit::LabelEx, 18)                \
  X(分组框EX1, kit::MinutesboxEx, 19)         \
  X(选择框_星期一, kit::ChoiceboxEx, 20)      \
  X(选择框_二, kit::ChoiceboxEx, 21)          \
  X(选择框_三, kit::ChoiceboxEx, 22)          \
  X(选择框_四, kit::ChoiceboxEx, 23)          \
  X(选择框_五, kit::ChoiceboxEx, 24)          \
  X(选择框_六, kit::ChoiceboxEx, 25)          \
  X(选择框_日, kit::ChoiceboxEx, 26)          \
  X(组合框_点, kit::ComboboxEx, 27)           \
  X(标签EX6, kit::LabelEx, 28)                \
  X(组合框_分, kit::ComboboxEx, 29)           \
  X(标签EX7, kit::LabelEx, 30)                \
  X(组合框_秒, kit::ComboboxEx, 31)           \
  X(标签EX8, kit::LabelEx, 32)                \
  X(按钮_任务列表, kit::ButtonEx, 33)         \
  X(标签EX9, kit::LabelEx, 34)                \
  X(组合框_任务列表, kit::ComboboxEx, 35)     \
  X(按钮_新建, kit::ButtonEx, 36)             \
  X(按钮_修改, kit::ButtonEx, 37)             \
  X(编辑框_内容, kit::EditboxEx, 38)          \
  X(标签_提示, kit::LabelEx, 39)              \
  X(按钮_执行, kit::ButtonEx, 40)             \
  X(选择框_提醒音乐, kit::ChoiceboxEx, 41)    \
  X(按钮EX1, kit::ButtonEx, 42)               \
  X(按钮EX2, kit::ButtonEx, 43)               \
  X(按钮EX3, kit::ButtonEx, 44)               \
  X(选择框_强制执行, kit::ChoiceboxEx, 45)    \
  X(标签EX10, kit::LabelEx, 46)

// Turns each row of XH_MAIN_WINDOW_CONTROLS into an inline constexpr rt::Control of that row's
// kind, bound to MainWindow and to that number. Adding a control therefore needs only a new row.
// The rows run 1 to 46, and 按钮_任务列表1 (8) and 按钮_任务列表 (33) are separate constants; the list
// handlers use number 33.
#define XH_CONTROL_CONSTANT(name, kind, number) \
  inline constexpr rt::Control<kind> name{MainWindow, number};
// Undefined right after use because other_window_ids.h defines the same macro name with a
// different window. A file such as info_windows.cpp includes both headers, and without the #undef
// it would see two clashing definitions.
XH_MAIN_WINDOW_CONTROLS(XH_CONTROL_CONSTANT)
#undef XH_CONTROL_CONSTANT

}  // namespace main_window
