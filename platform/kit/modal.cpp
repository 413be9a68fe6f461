#include "kit/modal.h"

#include <QVariant>
#include <QWindow>

namespace kit {

namespace {
constexpr const char* kDepth = "kitModalDepth";
}

void keepWithOwner(QWidget& window, QWidget* owner) {
  if (!owner) return;
  window.winId();
  owner->window()->winId();
  window.windowHandle()->setTransientParent(owner->window()->windowHandle());
}

OwnerDisabled::OwnerDisabled(QWidget* owner) : owner_(owner ? owner->window() : nullptr) {
  if (!owner_) return;
  const int depth = owner_->property(kDepth).toInt();
  owner_->setProperty(kDepth, depth + 1);
  if (depth == 0) owner_->setEnabled(false);
}

OwnerDisabled::~OwnerDisabled() {
  if (!owner_) return;
  const int depth = owner_->property(kDepth).toInt() - 1;
  owner_->setProperty(kDepth, depth);
  if (depth == 0) owner_->setEnabled(true);
}

}  // namespace kit
