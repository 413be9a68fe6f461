#include "runtime/window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QJsonObject>
#include <QMoveEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include "kit/combobox.h"
#include "kit/controls.h"
#include "kit/modal.h"
#include "kit/style.h"
#include "kit/superlist.h"
#include "kit/window_ex.h"
#include "runtime/paint_ahead.h"
#include "runtime/timer.h"

namespace rt {

namespace {

std::string text(const QJsonObject& p, const char* key) {
  return p.value(QLatin1String(key)).toString().toStdString();
}

QFont fontOf(const QJsonObject& p, const QFont& fallback) {
  const QJsonObject f = p.value(QStringLiteral("font")).toObject();
  if (f.isEmpty()) return fallback;
  return kit::font(f.value(QStringLiteral("face")).toString(QStringLiteral("宋体")),
                   f.value(QStringLiteral("size")).toInt(12));
}

QPixmap picture(const QJsonObject& p, const char* key) {
  return kit::picture(p.value(QLatin1String(key)).toString());
}

Handler bound(const std::map<QString, QString>& events, const char* event,
              const HandlerTable& handlers) {
  auto e = events.find(QLatin1String(event));
  if (e == events.end()) return {};
  auto h = handlers.find(e->second.toStdString());
  return h == handlers.end() ? Handler{} : h->second;
}

// Creates one control of the layout with its state at load, and binds its event.
QObject* makeControl(const ControlLayout& c, QWidget* parent, QObject* owner,
                     const HandlerTable& handlers) {
  const QJsonObject& p = c.properties;
  QWidget* widget = nullptr;
  auto connectFired = [&](auto* control, const char* event) {
    if (Handler h = bound(c.events, event, handlers))
      QObject::connect(control, &std::remove_pointer_t<decltype(control)>::fired, control,
                       [h] { h(); });
  };
  if (c.kind == QLatin1String("Timer")) {
    auto* timer = new Timer(owner);
    if (Handler h = bound(c.events, "tick", handlers))
      QObject::connect(timer, &Timer::tick, timer, [h] { h(); });
    timer->setPeriod(p.value(QStringLiteral("period")).toInt(0));
    return timer;
  }
  if (c.kind == QLatin1String("WindowEx")) {
    auto* frame = new kit::WindowEx(parent);
    frame->setTitle(text(p, "title"));
    frame->setIcon(picture(p, "icon"));
    widget = frame;
  } else if (c.kind == QLatin1String("ButtonEx")) {
    auto* button = new kit::ButtonEx(parent);
    kit::useFont(*button, fontOf(p, kit::defaultFont()));
    button->setVerticalFace(p.value(QStringLiteral("font"))
                                .toObject()
                                .value(QStringLiteral("face"))
                                .toString()
                                .startsWith(QLatin1Char('@')));
    button->setCaption(text(p, "caption"));
    connectFired(button, "click");
    widget = button;
  } else if (c.kind == QLatin1String("LabelEx")) {
    auto* label = new kit::LabelEx(parent);
    kit::useFont(*label, fontOf(p, kit::defaultFont()));
    label->setCaption(text(p, "caption"));
    label->setMargin(p.value(QStringLiteral("margin")).toInt(0));
    if (p.value(QStringLiteral("align")).toString() == QLatin1String("top"))
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    widget = label;
  } else if (c.kind == QLatin1String("PictureEx")) {
    auto* pictureBox = new kit::PictureEx(parent);
    pictureBox->setPictureFile(p.value(QStringLiteral("picture")).toString());
    connectFired(pictureBox, "released");
    widget = pictureBox;
  } else if (c.kind == QLatin1String("ChoiceboxEx")) {
    auto* box = new kit::ChoiceboxEx(parent);
    kit::useFont(*box, fontOf(p, kit::kitFont()));
    box->setCaption(text(p, "caption"));
    box->setCheckedState(p.value(QStringLiteral("checked")).toBool());
    connectFired(box, "click");
    widget = box;
  } else if (c.kind == QLatin1String("RadiobuttonsEx")) {
    auto* radio = new kit::RadiobuttonsEx(parent);
    kit::useFont(*radio, fontOf(p, kit::kitFont()));
    radio->setCaption(text(p, "caption"));
    radio->setSelected(p.value(QStringLiteral("selected")).toBool());
    connectFired(radio, "click");
    widget = radio;
  } else if (c.kind == QLatin1String("EditboxEx")) {
    auto* edit = new kit::EditboxEx(parent);
    kit::useFont(*edit, fontOf(p, kit::defaultFont()));
    edit->setContent(text(p, "content"));
    widget = edit;
  } else if (c.kind == QLatin1String("ComboboxEx")) {
    auto* combo = new kit::ComboboxEx(parent);
    kit::useFont(*combo, fontOf(p, kit::defaultFont()));
    combo->setInputRestriction(p.value(QStringLiteral("typeable")).toBool(true) ? 0 : 1);
    connectFired(combo, "picked");
    widget = combo;
  } else if (c.kind == QLatin1String("MinutesboxEx")) {
    auto* group = new kit::MinutesboxEx(parent);
    group->setPictureFile(p.value(QStringLiteral("picture")).toString());
    widget = group;
  } else if (c.kind == QLatin1String("SuperlistboxEx")) {
    auto* list = new kit::SuperlistboxEx(parent);
    if (Handler h = bound(c.events, "rowReleased", handlers))
      QObject::connect(list, &kit::SuperlistboxEx::rowReleased, list, [h](int, int) { h(); });
    widget = list;
  }
  widget->setObjectName(c.name);
  widget->setGeometry(c.rect);
  widget->setVisible(p.value(QStringLiteral("visible")).toBool(true));
  widget->setEnabled(!p.value(QStringLiteral("disabled")).toBool(false));
  return widget;
}

}  // namespace

Window::Window(const WindowLayout& layout, const HandlerTable& handlers, Window* owner)
    // Owned windows are top-level windows of their own (kit/modal.h): an owner that a modal
    // window blocks leaves them usable. They are dialogs to the window system, which is what
    // makes it keep them with their owner (WM_TRANSIENT_FOR).
    : QWidget(nullptr, (owner ? Qt::Dialog : Qt::Window) | Qt::FramelessWindowHint),
      id_(layout.id),
      owner_(owner),
      fixedBorder_(layout.fixedBorder) {
  setObjectName(layout.name);
  setAttribute(Qt::WA_DeleteOnClose, false);
  kit::applySkin(*this);
  setSize(layout.design.size());
  if (layout.start == QLatin1String("centerScreen")) {
    // The middle of the whole screen for the design size, in whole pixels.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QWidget::move(screen.left() + (screen.width() - layout.design.width()) / 2,
                  screen.top() + (screen.height() - layout.design.height()) / 2);
  } else {
    QWidget::move(layout.design.topLeft());
  }
  std::map<QString, QWidget*> byName;
  QString title = layout.caption;
  for (const ControlLayout& c : layout.controls) {
    QWidget* parent = c.parent.isEmpty() ? this : byName.at(c.parent);
    QObject* control = makeControl(c, parent, this, handlers);
    controls_[c.id] = control;
    if (auto* widget = qobject_cast<QWidget*>(control)) byName[c.name] = widget;
    if (auto* frame = qobject_cast<kit::WindowEx*>(control)) {
      frame->setGeometry(rect());
      frame->lower();
      frame->setMaximizable(layout.maximizeBox);
      if (title.isEmpty()) title = kit::toQt(frame->title());
      QObject::connect(frame, &kit::WindowEx::closeRequested, this,
                       [this] { destroyWindow(WindowId{id_}); });
    }
  }
  setWindowTitle(title);
  created_ = bound(layout.events, "created", handlers);
  moved_ = bound(layout.events, "moved", handlers);
  sizeChanged_ = bound(layout.events, "sizeChanged", handlers);
  destroying_ = bound(layout.events, "destroying", handlers);
}

QObject* Window::control(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

void Window::move(int left, int top, int width, int height) {
  const QRect now = geometry();
  const QPoint position(left == kKeep ? now.left() : left, top == kKeep ? now.top() : top);
  const QSize size(width == kKeep || width == -1 ? now.width() : width,
                   height == kKeep || height == -1 ? now.height() : height);
  if (size != now.size()) {
    if (isVisible() && (size.width() > now.width() || size.height() > now.height()))
      paintAhead(*this, size, [this, size] { return lookAt(size); });
    setSize(size);
  }
  if (position != now.topLeft()) {
    QWidget::move(position);
    notePosition();
  }
  if (size != now.size()) run(sizeChanged_);
}

QImage Window::lookAt(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(palette().color(QPalette::Window));
  QPainter painter(&image);
  // Bottom to top. What covers the whole window (the frame and its border) takes the new size
  // now, as it would with the window; the controls keep their places.
  for (QObject* object : children()) {
    auto* child = qobject_cast<QWidget*>(object);
    if (!child || child->isWindow() || !child->isVisible()) continue;
    if (child->geometry() == rect()) child->resize(size);
    child->render(&painter, child->pos(), QRegion(), QWidget::DrawChildren);
  }
  return image;
}

void Window::setSize(QSize size) {
  // A fixed border tells the window manager so: minimum and maximum are the size itself.
  if (fixedBorder_)
    setFixedSize(size);
  else
    resize(size);
}

void Window::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Where no window manager keeps the hints, a resize from outside is taken back.
  if (fixedBorder_ && size() != minimumSize()) {
    QTimer::singleShot(0, this, [this] {
      if (size() != minimumSize()) resize(minimumSize());
    });
  }
}

void Window::raiseFirstMoved() {
  lastPosition_ = pos();
  positionKnown_ = true;
  run(moved_);
}

void Window::notePosition() {
  // Qt also reports moves on show and on resizes; only a new top-left corner counts.
  if (!positionKnown_ || pos() == lastPosition_) return;
  lastPosition_ = pos();
  run(moved_);
}

void Window::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  notePosition();
}

void Window::closeEvent(QCloseEvent* event) {
  // The system's close goes the way of the frame's close button; a window blocked by its
  // modal window takes no close either.
  event->ignore();
  if (!kit::isBlocked(this)) destroyWindow(WindowId{id_});
}

}  // namespace rt
