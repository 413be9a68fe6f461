// Window layouts as data: a window's settings and events and its controls with their kinds,
// places, captions, states and the names of the handlers bound to their events.
#pragma once

#include <QJsonObject>
#include <QRect>
#include <QString>
#include <map>
#include <vector>

namespace rt {

struct ControlLayout {
  QString name;
  int id = 0;
  QString kind;    // ButtonEx, LabelEx, ..., Timer
  QRect rect;      // relative to the parent's client area
  QString parent;  // name of the control that holds it; empty: the window
  QJsonObject properties;
  std::map<QString, QString> events;  // event name -> handler name
};

struct WindowLayout {
  QString name;
  int id = 0;
  QString caption;
  QRect design;   // design place and size (outer)
  QString start;  // "centerScreen" or "design"
  bool maximizeBox = false;
  bool fixedBorder = false;           // the size is the program's alone: no one else may resize it
  std::map<QString, QString> events;  // created, moved, sizeChanged, destroying
  std::vector<ControlLayout> controls;
};

// Reads one layout; false with a reason when the data is not a valid layout.
bool parseLayout(const QByteArray& json, WindowLayout& layout, QString& error);

// The events a kind of control can raise.
bool isEventOf(const QString& kind, const QString& event);
bool isKnownKind(const QString& kind);

}  // namespace rt
