#include "kit/modal.h"

#include <QEvent>
#include <QGuiApplication>
#include <QVariant>
#include <QWindow>
#include <vector>

#include "kit/accessible.h"

namespace kit {

namespace {

constexpr const char* kBlocker = "kitBlocker";
constexpr const char* kBlocking = "kitBlocking";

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
    announceEnabledChange(owner);
  }

  static Blocker* of(const QWidget& owner) {
    return static_cast<Blocker*>(owner.property(kBlocker).value<QObject*>());
  }

  void add(QWidget& modal) {
    modals_.emplace_back(&modal);
    modal.installEventFilter(this);
    modal.setProperty(kBlocking, true);
  }
  // The block ends with its last modal.
  void remove(QWidget* modal) {
    if (modal) {
      modal->removeEventFilter(this);
      modal->setProperty(kBlocking, QVariant());
    }
    std::erase_if(modals_, [modal](const QPointer<QWidget>& m) { return !m || m == modal; });
    if (modals_.empty()) release();
  }
  QWidget* front() const {
    for (auto m = modals_.rbegin(); m != modals_.rend(); ++m)
      if (*m && (*m)->isVisible()) return *m;
    return nullptr;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != owner_.windowHandle()) {
      // A modal that the program hides no longer blocks, though it may live on a while. (A
      // window manager's hide, as when it is minimised, is spontaneous.)
      if (event->type() == QEvent::Hide && !event->spontaneous())
        remove(static_cast<QWidget*>(watched));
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
  void release() {
    if (QWindow* handle = owner_.windowHandle()) handle->removeEventFilter(this);
    owner_.setProperty(kBlocker, QVariant());
    announceEnabledChange(owner_);
    // Possibly from inside one of its own filters.
    deleteLater();
  }

  QWidget& owner_;
  std::vector<QPointer<QWidget>> modals_;
};

// Hands the focus on when its window closes while it has it: the window system would leave it
// nowhere on bare X, and a window manager on a window of its own choosing.
class FocusHandoff : public QObject {
 public:
  FocusHandoff(QWidget& window, QWidget& owner)
      : QObject(&window), window_(window), owner_(&owner) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // By the hide, Qt no longer counts the window as the active one, but it is still the
    // window with the focus.
    if (event->type() == QEvent::Hide && !event->spontaneous() && owner_ &&
        QGuiApplication::focusWindow() == window_.windowHandle()) {
      QWidget* target = owner_;
      while (Blocker* blocker = Blocker::of(*target)) {
        QWidget* modal = blocker->front();
        if (!modal) break;
        target = modal;
      }
      if (target->isVisible()) bringForward(*target);
    }
    return false;
  }

 private:
  QWidget& window_;
  QPointer<QWidget> owner_;
};

}  // namespace

void keepWithOwner(QWidget& window, QWidget* owner) {
  if (!owner) return;
  QWidget& ownerWindow = *owner->window();
  window.winId();
  ownerWindow.winId();
  window.windowHandle()->setTransientParent(ownerWindow.windowHandle());
  new FocusHandoff(window, ownerWindow);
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
  if (Blocker* blocker = Blocker::of(*owner_)) blocker->remove(modal_);
}

bool isBlocked(const QWidget* window) {
  return window && Blocker::of(*window->window()) != nullptr;
}

bool takesInput(const QWidget& control) {
  // A popup (a chooser's list) is a window of its own whose parent lives in the window below.
  for (const QWidget* window = control.window(); window;) {
    if (Blocker::of(*window)) return false;
    const QWidget* from = window->parentWidget();
    window = from ? from->window() : nullptr;
  }
  return true;
}

bool isOpenModal(const QWidget& window) {
  return window.isVisible() && window.property(kBlocking).isValid();
}

void showActive(QWidget& window) {
  window.show();
  bringForward(window);
}

}  // namespace kit
