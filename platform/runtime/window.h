// A window of the program as the run time loads it from its layout: a frameless top-level
// widget with its controls, raising created, position changed, size changed and will be
// destroyed to the handlers that its layout binds.
#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <map>

#include "runtime/layout.h"
#include "runtime/runtime.h"

namespace rt {

class Window : public QWidget {
  Q_OBJECT
 public:
  Window(const WindowLayout& layout, const HandlerTable& handlers, Window* owner);

  int id() const { return id_; }
  Window* owner() const { return owner_; }
  QObject* control(int id) const;

  int outerWidth() const { return frameGeometry().width(); }
  int outerHeight() const { return frameGeometry().height(); }
  void setOuterWidth(int width) { move(kKeep, kKeep, width, -1); }
  void setOuterHeight(int height) { move(kKeep, kKeep, -1, height); }
  int clientWidth() const { return width(); }
  int clientHeight() const { return height(); }
  // kKeep (and -1 for width or height) leaves a value as it is. A change of the top-left corner
  // raises position changed; a change of size alone raises only size changed.
  void move(int left, int top, int width, int height);
  using QWidget::move;
  void refresh() { repaint(); }

  void raiseCreated() { run(created_); }
  // The first position-changed event, right after created.
  void raiseFirstMoved();
  void raiseSizeChanged() { run(sizeChanged_); }
  void raiseDestroying() { run(destroying_); }

 protected:
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void run(const Handler& handler) const {
    if (handler) handler();
  }
  void notePosition();
  void setSize(QSize size);
  // The window's look at another size, as it will be painted there.
  QImage lookAt(QSize size);

  int id_;
  Window* owner_;
  std::map<int, QObject*> controls_;
  Handler created_, moved_, sizeChanged_, destroying_;
  QPoint lastPosition_;
  bool positionKnown_ = false;
  bool fixedBorder_ = false;
};

}  // namespace rt
