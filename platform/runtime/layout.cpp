/*
 * Reads one window layout from JSON into a WindowLayout and checks it on the way. parseLayout
 * fills the window's settings first, then takes the controls in array order. It stops at the first
 * thing that does not fit and leaves a short reason in error. readRect and readEvents serve both
 * the window and its controls, and the kind checks answer from the control kind table through
 * findKind.
 */
#include "runtime/layout.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <set>

#include "runtime/control_kinds.h"

namespace rt {

namespace {

// Only an array of exactly four numbers counts, read in QRect's order: left, top, width, height.
bool readRect(const QJsonValue& value, QRect& rect) {
  const QJsonArray a = value.toArray();
  if (a.size() != 4) return false;
  for (const auto& v : a)
    if (!v.isDouble()) return false;
  rect = QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt());
  return true;
}

// A missing key means no events. Otherwise it must be an object whose values are all non-empty
// strings, mapping event name to handler name.
bool readEvents(const QJsonValue& value, std::map<QString, QString>& events) {
  if (value.isUndefined()) return true;
  if (!value.isObject()) return false;
  const QJsonObject o = value.toObject();
  for (auto it = o.begin(); it != o.end(); ++it) {
    if (!it.value().isString() || it.value().toString().isEmpty()) return false;
    events[it.key()] = it.value().toString();
  }
  return true;
}

}  // namespace

bool isKnownKind(const QString& kind) {
  return findKind(kind) != nullptr;
}

bool isEventOf(const QString& kind, const QString& event) {
  const ControlKind* k = findKind(kind);
  if (!k) return false;
  const QByteArray name = event.toLatin1();
  return std::find(k->events.begin(), k->events.end(),
                   std::string_view(name.constData(), static_cast<std::size_t>(name.size()))) !=
         k->events.end();
}

// The layout is reset before reading, so after a failure it can hold a partly read layout.
bool parseLayout(const QByteArray& json, WindowLayout& layout, QString& error) {
  QJsonParseError parseError;
  const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
  if (!doc.isObject()) {
    error = parseError.errorString();
    return false;
  }
  const QJsonObject w = doc.object();
  // Clears fields and controls left over from an earlier call with the same object.
  layout = {};
  layout.name = w.value(QStringLiteral("window")).toString();
  layout.id = w.value(QStringLiteral("id")).toInt();
  layout.caption = w.value(QStringLiteral("caption")).toString();
  // A missing "start" means the design place.
  layout.start = w.value(QStringLiteral("start")).toString(QStringLiteral("design"));
  layout.maximizeBox = w.value(QStringLiteral("maximizeBox")).toBool(false);
  // Only the exact text "fixed" gives a fixed border; anything else, or no key, leaves it
  // resizable.
  layout.fixedBorder = w.value(QStringLiteral("border")).toString() == QLatin1String("fixed");
  if (layout.name.isEmpty() || layout.id <= 0 ||
      !readRect(w.value(QStringLiteral("design")), layout.design) ||
      !readEvents(w.value(QStringLiteral("events")), layout.events)) {
    error = QStringLiteral("window settings");
    return false;
  }
  // The window's events are checked against this fixed set, while a control's events are checked
  // against its kind.
  static const std::set<QString> windowEvents = {QStringLiteral("created"), QStringLiteral("moved"),
                                                 QStringLiteral("sizeChanged"),
                                                 QStringLiteral("destroying")};
  for (const auto& [event, handler] : layout.events)
    if (!windowEvents.count(event)) {
      error = QStringLiteral("window event ") + event;
      return false;
    }
  // Names and ids must be unique among the controls; the window's own name and id are not in these
  // sets.
  std::set<QString> names;
  std::set<int> ids;
  // A missing "controls" reads as an empty array, giving a window without controls. An element
  // that is not an object reads as empty and fails on its empty name.
  for (const auto& value : w.value(QStringLiteral("controls")).toArray()) {
    const QJsonObject c = value.toObject();
    ControlLayout control;
    control.name = c.value(QStringLiteral("name")).toString();
    control.id = c.value(QStringLiteral("id")).toInt();
    control.kind = c.value(QStringLiteral("kind")).toString();
    control.parent = c.value(QStringLiteral("parent")).toString();
    control.properties = c.value(QStringLiteral("properties")).toObject();
    // A parent is looked up among the names seen so far, so it must come earlier in the array than
    // its children.
    if (control.name.isEmpty() || control.id <= 0 || !isKnownKind(control.kind) ||
        !readRect(c.value(QStringLiteral("rect")), control.rect) ||
        !readEvents(c.value(QStringLiteral("events")), control.events) ||
        !names.insert(control.name).second || !ids.insert(control.id).second ||
        (!control.parent.isEmpty() && !names.count(control.parent))) {
      error = QStringLiteral("control ") + control.name;
      return false;
    }
    for (const auto& [event, handler] : control.events)
      if (!isEventOf(control.kind, event)) {
        error = QStringLiteral("event %1 of %2").arg(event, control.name);
        return false;
      }
    layout.controls.push_back(std::move(control));
  }
  return true;
}

}  // namespace rt
