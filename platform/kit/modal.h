// Modality as the program's windows know it: while a modal window or a box is open, its owner
// is disabled, and every other window of the program goes on taking input. Owned windows are
// therefore top-level windows of their own, kept with their owner by the window system only.
#pragma once

#include <QPointer>
#include <QWidget>

namespace kit {

// Lets `window` stay with `owner` on screen (above it, transient for it) without joining
// owner's widget tree, so that disabling the owner leaves `window` usable.
void keepWithOwner(QWidget& window, QWidget* owner);

// Disables the owner for its lifetime; scopes on one owner nest.
class OwnerDisabled {
 public:
  explicit OwnerDisabled(QWidget* owner);
  ~OwnerDisabled();
  OwnerDisabled(const OwnerDisabled&) = delete;
  OwnerDisabled& operator=(const OwnerDisabled&) = delete;

 private:
  QPointer<QWidget> owner_;
};

}  // namespace kit
