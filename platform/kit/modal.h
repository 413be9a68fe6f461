// Modality as the program's windows know it: while a modal window or a box is open, its owner
// takes no input from any path but keeps its look, and every other window of the program goes
// on taking input. Owned windows are therefore top-level windows of their own, kept with their
// owner by the window system only.
#pragma once

#include <QPointer>
#include <QWidget>

namespace kit {

// Lets `window` stay with `owner` on screen (above it, transient for it) without joining
// owner's widget tree, so that blocking the owner leaves `window` usable. When `window` closes
// while it has the focus, the focus goes to the newest modal window still open on the owner,
// else to the owner, on the control that last had it there. Call it before the window is first
// shown.
void keepWithOwner(QWidget& window, QWidget* owner);

// Blocks the owner's window until the modal is hidden or this ends: mouse, keys, wheel and a
// window manager's close do not reach it, its controls raise no event and assistive tools can
// neither act on them nor write into them; a click on it or the focus it is given bring
// `modal` to the front with the focus. Nothing is disabled, so nothing is drawn otherwise.
// Scopes on one owner nest; the newest modal is the one brought forward.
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
// Whether input may reach the control now: not while its window, or the window it pops up
// from, is blocked. The one rule for every path: the window system's input, the controls'
// events and assistive tools.
bool takesInput(const QWidget& control);
// Whether `window` is the modal window or box that blocks another window now.
bool isOpenModal(const QWidget& window);

// Shows a window and asks for the keyboard focus for it, with or without a window manager.
void showActive(QWidget& window);

}  // namespace kit
