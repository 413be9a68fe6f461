#include "kit/modal.h"

#include <QEvent>
#include <QGuiApplication>
#include <QVariant>
#include <QWindow>
#include <algorithm>
#include <vector>

namespace kit {

namespace {

constexpr const char* kBlocker = "kitBlocker";

void bringForward(QWidget& window) {
  window.raise();
  window.activateWindow();
}

// Sits on the owner's window handle, where the window system's input arrives before Qt hands
// it to a control. Qt's own window modality would block the owner's other windows as well (a
// modal blocks every window that shares an owner with it), so the kit keeps its own.
class Blocker : public QObject {
 public:
  explicit Blocker(QWidget& owner) : QObject(&owner), owner_(owner) {
    owner.winId();
    owner.windowHandle()->installEventFilter(this);
    owner.setProperty(kBlocker, QVariant::fromValue<QObject*>(this));
  }
  ~Blocker() override {
    if (QWindow* handle = owner_.windowHandle()) handle->removeEventFilter(this);
    owner_.setProperty(kBlocker, QVariant());
  }

  static Blocker* of(QWidget& owner) {
    return static_cast<Blocker*>(owner.property(kBlocker).value<QObject*>());
  }

  void add(QWidget& modal) {
    modals_.emplace_back(&modal);
    modal.installEventFilter(this);
  }
  // True when this was the last modal.
  bool remove(QWidget* modal) {
    if (modal) modal->removeEventFilter(this);
    std::erase_if(modals_, [modal](const QPointer<QWidget>& m) { return !m || m == modal; });
    return modals_.empty();
  }
  bool modalHadFocus() const { return modalHadFocus_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != owner_.windowHandle()) {
      // A modal that leaves while it has the focus hands it back to the owner.
      // (By the hide, Qt no longer counts it as the active window; the window system's focus
      // is still on it.)
      if (event->type() == QEvent::Hide &&
          QGuiApplication::focusWindow() == static_cast<QWidget*>(watched)->windowHandle())
        modalHadFocus_ = true;
      return false;
    }
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::TouchBegin:
      case QEvent::TabletPress:
        if (QWidget* modal = front()) bringForward(*modal);
        return true;
      case QEvent::MouseButtonRelease:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TouchCancel:
      case QEvent::TabletMove:
      case QEvent::TabletRelease:
      case QEvent::ContextMenu:
      case QEvent::Enter:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
        return true;
      case QEvent::Close:
        event->ignore();
        return true;
      case QEvent::FocusIn:
        // Given the focus (by a window manager, say): pass it on once this event is through.
        QMetaObject::invokeMethod(
            this,
            [this] {
              if (QWidget* modal = front()) bringForward(*modal);
            },
            Qt::QueuedConnection);
        return false;
      default:
        return false;
    }
  }

 private:
  QWidget* front() const {
    for (auto m = modals_.rbegin(); m != modals_.rend(); ++m)
      if (*m && (*m)->isVisible()) return *m;
    return nullptr;
  }

  QWidget& owner_;
  std::vector<QPointer<QWidget>> modals_;
  bool modalHadFocus_ = false;
};

}  // namespace

void keepWithOwner(QWidget& window, QWidget* owner) {
  if (!owner) return;
  window.winId();
  owner->window()->winId();
  window.windowHandle()->setTransientParent(owner->window()->windowHandle());
}

OwnerBlocked::OwnerBlocked(QWidget* owner, QWidget& modal)
    : owner_(owner ? owner->window() : nullptr), modal_(&modal) {
  if (!owner_) return;
  Blocker* blocker = Blocker::of(*owner_);
  if (!blocker) blocker = new Blocker(*owner_);
  blocker->add(modal);
}

OwnerBlocked::~OwnerBlocked() {
  if (!owner_) return;
  Blocker* blocker = Blocker::of(*owner_);
  if (!blocker || !blocker->remove(modal_)) return;
  const bool giveFocusBack = blocker->modalHadFocus();
  delete blocker;
  if (giveFocusBack && owner_->isVisible()) owner_->activateWindow();
}

bool isBlocked(const QWidget* window) {
  return window && window->window()->property(kBlocker).isValid();
}

void showActive(QWidget& window) {
  window.show();
  bringForward(window);
}

}  // namespace kit
