/*
 * Builds every control that a layout names from one static table: each entry pairs a kind's name
 * and event names with a function that creates the kit widget, applies its load-time properties
 * and connects its signals. Events resolve in two steps through boundHandler, from the layout's
 * event name to a handler name and then to the handler itself. Widget events are wrapped by
 * bindEvent so that they fire only while the window takes input. The timer is the one kind that is
 * connected directly and parented to the owner rather than the widget parent.
 */
#include "runtime/control_kinds.h"

#include <QJsonObject>

#include "kit/combobox.h"
#include "kit/controls.h"
#include "kit/modal.h"
#include "kit/style.h"
#include "kit/superlist.h"
#include "kit/window_ex.h"
#include "runtime/layout.h"
#include "runtime/timer.h"

namespace rt {

namespace {

// A missing or non-string key gives an empty string, so absent captions and titles load as blank.
std::string text(const QJsonObject& p, const char* key) {
  return p.value(QLatin1String(key)).toString().toStdString();
}

// The fallback is used only when there is no non-empty "font" object; inside one, a missing face
// or size takes the fixed face and 12.
QFont fontOf(const QJsonObject& p, const QFont& fallback) {
  const QJsonObject f = p.value(QStringLiteral("font")).toObject();
  if (f.isEmpty()) return fallback;
  return kit::font(f.value(QStringLiteral("face")).toString(QStringLiteral("宋体")),
                   f.value(QStringLiteral("size")).toInt(12));
}

// Every event of a control reaches its handler through here, and only while the control's
// window takes input: a path that the kit's blocking missed still raises nothing.
template <class Control, class... Args>
void bindEvent(Control* control, void (Control::*signal)(Args...), const ControlLayout& c,
               const char* event, const HandlerTable& handlers) {
  // Nothing is connected unless the layout names a handler for this event and that handler exists,
  // so an unbound event costs no connection. The control is the connection's context, so the
  // connection ends with the control.
  if (Handler h = boundHandler(c.events, event, handlers))
    QObject::connect(control, signal, control, [control, h](Args...) {
      // Input is checked at each emission, not at binding, so a window that is blocked later stops
      // its handlers at once.
      if (kit::takesInput(*control)) h();
    });
}

// Shared by the kinds whose signal is `fired`; it returns the control so that a make function can
// end with it.
template <class Control>
Control* fired(Control* control, const ControlLayout& c, const char* event,
               const HandlerTable& handlers) {
  bindEvent(control, &Control::fired, c, event, handlers);
  return control;
}

// Built once on first use and never changed, so the pointers that findKind returns stay valid for
// the life of the program.
const std::vector<ControlKind>& kinds() {
  using H = const HandlerTable&;
  static const std::vector<ControlKind> table = {
      {"WindowEx",
       {},
       [](const ControlLayout& c, QWidget* parent, QObject*, H) -> QObject* {
         auto* frame = new kit::WindowEx(parent);
         frame->setTitle(text(c.properties, "title"));
         frame->setIcon(kit::picture(c.properties.value(QStringLiteral("icon")).toString()));
         return frame;
       }},
      {"ButtonEx",
       {"click"},
       [](const ControlLayout& c, QWidget* parent, QObject*, H handlers) -> QObject* {
         const QJsonObject& p = c.properties;
         auto* button = new kit::ButtonEx(parent);
         kit::useFont(*button, fontOf(p, kit::defaultFont()));
         // A vertical face is chosen when the font face starts with '@'; with no font object the
         // face is empty, so it stays horizontal.
         button->setVerticalFace(p.value(QStringLiteral("font"))
                                     .toObject()
                                     .value(QStringLiteral("face"))
                                     .toString()
                                     .startsWith(QLatin1Char('@')));
         button->setCaption(text(p, "caption"));
         return fired(button, c, "click", handlers);
       }},
      {"LabelEx",
       {},
       [](const ControlLayout& c, QWidget* parent, QObject*, H) -> QObject* {
         const QJsonObject& p = c.properties;
         auto* label = new kit::LabelEx(parent);
         kit::useFont(*label, fontOf(p, kit::defaultFont()));
         label->setCaption(text(p, "caption"));
         label->setMargin(p.value(QStringLiteral("margin")).toInt(0));
         // Only "top" changes the alignment; any other value keeps the label's own.
         if (p.value(QStringLiteral("align")).toString() == QLatin1String("top"))
           label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
         return label;
       }},
      {"PictureEx",
       {"released"},
       [](const ControlLayout& c, QWidget* parent, QObject*, H handlers) -> QObject* {
         auto* picture = new kit::PictureEx(parent);
         picture->setPictureFile(c.properties.value(QStringLiteral("picture")).toString());
         return fired(picture, c, "released", handlers);
       }},
      {"ChoiceboxEx",
       {"click"},
       [](const ControlLayout& c, QWidget* parent, QObject*, H handlers) -> QObject* {
         const QJsonObject& p = c.properties;
         auto* box = new kit::ChoiceboxEx(parent);
         // Check boxes and radio buttons fall back to kitFont, not defaultFont.
         kit::useFont(*box, fontOf(p, kit::kitFont()));
         box->setCaption(text(p, "caption"));
         box->setCheckedState(p.value(QStringLiteral("checked")).toBool());
         return fired(box, c, "click", handlers);
       }},
      {"RadiobuttonsEx",
       {"click"},
       [](const ControlLayout& c, QWidget* parent, QObject*, H handlers) -> QObject* {
         const QJsonObject& p = c.properties;
         auto* radio = new kit::RadiobuttonsEx(parent);
         kit::useFont(*radio, fontOf(p, kit::kitFont()));
         radio->setCaption(text(p, "caption"));
         radio->setSelected(p.value(QStringLiteral("selected")).toBool());
         return fired(radio, c, "click", handlers);
       }},
      {"EditboxEx",
       {},
       [](const ControlLayout& c, QWidget* parent, QObject*, H) -> QObject* {
         auto* edit = new kit::EditboxEx(parent);
         kit::useFont(*edit, fontOf(c.properties, kit::defaultFont()));
         edit->setContent(text(c.properties, "content"));
         return edit;
       }},
      {"ComboboxEx",
       {"picked"},
       [](const ControlLayout& c, QWidget* parent, QObject*, H handlers) -> QObject* {
         const QJsonObject& p = c.properties;
         auto* combo = new kit::ComboboxEx(parent);
         kit::useFont(*combo, fontOf(p, kit::defaultFont()));
         // A missing "typeable" counts as true and gives restriction 0; false gives 1.
         combo->setInputRestriction(p.value(QStringLiteral("typeable")).toBool(true) ? 0 : 1);
         return fired(combo, c, "picked", handlers);
       }},
      {"MinutesboxEx",
       {},
       [](const ControlLayout& c, QWidget* parent, QObject*, H) -> QObject* {
         auto* group = new kit::MinutesboxEx(parent);
         group->setPictureFile(c.properties.value(QStringLiteral("picture")).toString());
         return group;
       }},
      {"SuperlistboxEx",
       {"rowReleased"},
       [](const ControlLayout& c, QWidget* parent, QObject*, H handlers) -> QObject* {
         auto* list = new kit::SuperlistboxEx(parent);
         // The list's signal is rowReleased, not fired, so it binds directly.
         bindEvent(list, &kit::SuperlistboxEx::rowReleased, c, "rowReleased", handlers);
         return list;
       }},
      // Not input: its ticks go on whatever blocks its window.
      {"Timer",
       {"tick"},
       [](const ControlLayout& c, QWidget*, QObject* owner, H handlers) -> QObject* {
         // The parent widget is ignored; the timer belongs to the owner object.
         auto* timer = new Timer(owner);
         if (Handler h = boundHandler(c.events, "tick", handlers))
           QObject::connect(timer, &Timer::tick, timer, [h] { h(); });
         // The period is set after the tick is connected; a missing period gives 0.
         timer->setPeriod(c.properties.value(QStringLiteral("period")).toInt(0));
         return timer;
       }},
  };
  return table;
}

}  // namespace

const ControlKind* findKind(const QString& name) {
  // The search is linear and the first match wins. Names are compared as Latin-1, so a kind's name
  // must be plain ASCII to match.
  for (const ControlKind& kind : kinds())
    if (name == QLatin1StringView(kind.name.data(), static_cast<qsizetype>(kind.name.size())))
      return &kind;
  return nullptr;
}

Handler boundHandler(const std::map<QString, QString>& events, const char* event,
                     const HandlerTable& handlers) {
  auto e = events.find(QLatin1String(event));
  // A missing event entry, or a handler name absent from the table, gives an empty Handler, which
  // callers test before connecting.
  if (e == events.end()) return {};
  auto h = handlers.find(e->second.toStdString());
  return h == handlers.end() ? Handler{} : h->second;
}

}  // namespace rt
