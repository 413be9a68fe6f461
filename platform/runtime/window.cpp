#include "runtime/window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QJsonObject>
#include <QMoveEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "kit/controls.h"
#include "kit/modal.h"
#include "kit/style.h"
#include "kit/window_ex.h"
#include "runtime/control_kinds.h"
#include "runtime/paint_ahead.h"

namespace rt {

namespace {

// Creates one control of the layout with its state at load, and binds its events.
QObject* makeControl(const ControlLayout& c, QWidget* parent, QObject* owner,
                     const HandlerTable& handlers) {
  QObject* control = findKind(c.kind)->make(c, parent, owner, handlers);
  if (auto* widget = qobject_cast<QWidget*>(control)) {
    const QJsonObject& p = c.properties;
    widget->setObjectName(c.name);
    widget->setGeometry(c.rect);
    widget->setVisible(p.value(QStringLiteral("visible")).toBool(true));
    widget->setEnabled(!p.value(QStringLiteral("disabled")).toBool(false));
  }
  return control;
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
      // The frame's close button closes as the window system's close does.
      QObject::connect(frame, &kit::WindowEx::closeRequested, this, [this] { close(); });
    }
  }
  setWindowTitle(title);
  created_ = boundHandler(layout.events, "created", handlers);
  moved_ = boundHandler(layout.events, "moved", handlers);
  sizeChanged_ = boundHandler(layout.events, "sizeChanged", handlers);
  destroying_ = boundHandler(layout.events, "destroying", handlers);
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
