// The kinds of control that a layout may hold: the one table of what each is called, which
// events it raises and how the run time makes it.
#pragma once

#include <QString>
#include <map>
#include <string_view>
#include <vector>

#include "runtime/runtime.h"

class QObject;
class QWidget;

namespace rt {

struct ControlLayout;

struct ControlKind {
  std::string_view name;
  std::vector<std::string_view> events;
  // Makes the control with its state at load and binds its events; a widget's place, name,
  // visibility and enabled state are the caller's.
  QObject* (*make)(const ControlLayout& layout, QWidget* parent, QObject* owner,
                   const HandlerTable& handlers);
};

// nullptr for a kind that the run time does not know.
const ControlKind* findKind(const QString& name);

// The handler that `events` names for `event`, or none.
Handler boundHandler(const std::map<QString, QString>& events, const char* event,
                     const HandlerTable& handlers);

}  // namespace rt
