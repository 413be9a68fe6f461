// Modality as the program's windows know it: while a modal window or a box is open, its owner
// takes no input but keeps its look, and every other window of the program goes on taking
// input. Owned windows are therefore top-level windows of their own, kept with their owner by
// the window system only.
#pragma once

#include <QPointer>
#include <QWidget>

namespace kit {

// Lets `window` stay with `owner` on screen (above it, transient for it) without joining
// owner's widget tree, so that blocking the owner leaves `window` usable. Call it before the
// window is first shown.
void keepWithOwner(QWidget& window, QWidget* owner);

// Blocks the owner's window for its lifetime: mouse, keys, wheel and a window manager's close
// do not reach it, and a click on it or the focus it is given bring `modal` to the front
// with the focus. Nothing is disabled, so nothing is drawn otherwise. Scopes on one owner
// nest; the newest modal is the one brought forward. When the last one ends while the modal
// has the focus, the owner gets it back, on the control that had it.
class OwnerBlocked {
 public:
  OwnerBlocked(QWidget* owner, QWidget& modal);
  ~OwnerBlocked();
  OwnerBlocked(const OwnerBlocked&) = delete;
  OwnerBlocked& operator=(const OwnerBlocked&) = delete;

 private:
  QPointer<QWidget> owner_;
  QPointer<QWidget> modal_;
};

// Whether a modal window or box blocks this window.
bool isBlocked(const QWidget* window);

// Shows a window and asks for the keyboard focus for it, with or without a window manager.
void showActive(QWidget& window);

}  // namespace kit
