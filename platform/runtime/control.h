// Typed references to the controls of loaded windows: a constant per control, named as in the
// layout, resolves to the live widget; a window or control that is not loaded is a fatal error.
#pragma once

#include <QObject>

#include "runtime/fatal.h"

namespace rt {

struct WindowId {
  int value;
};

// The control `id` of the loaded window, or nullptr.
QObject* findControl(WindowId window, int id);
[[noreturn]] void missingControl();

template <class T>
struct Control {
  WindowId window;
  int id;

  T& get() const {
    T* control = qobject_cast<T*>(findControl(window, id));
    if (!control) missingControl();
    return *control;
  }
  T* operator->() const { return &get(); }
  T& operator*() const { return get(); }
};

}  // namespace rt
