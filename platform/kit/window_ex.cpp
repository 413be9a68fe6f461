#include "kit/window_ex.h"

#include <QChildEvent>
#include <QEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWindow>

#include "kit/controls.h"
#include "kit/style.h"

namespace kit {

FrameButton::FrameButton(const QString& kind, QWidget* parent)
    : QAbstractButton(parent), kind_(kind) {
  setFixedSize(30, 30);
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::ArrowCursor);
}

void FrameButton::paintEvent(QPaintEvent*) {
  static const char* const kStates[] = {"normal", "hover", "pressed", "disabled"};
  const int state = !isEnabled() ? 3 : isDown() ? 2 : hover_ ? 1 : 0;
  if (states_[state].isNull())
    states_[state] =
        picture(QStringLiteral(":/pictures/frame-%1-%2.png").arg(kind_, kStates[state]));
  QPainter painter(this);
  painter.drawPixmap(rect(), states_[state]);
}

void FrameButton::enterEvent(QEnterEvent* event) {
  hover_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void FrameButton::leaveEvent(QEvent* event) {
  hover_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

namespace {

// The window's border: the strip's sides included, so that what lies under it is left out of
// every paint of the window: a control that only the border covers, as the list part of the
// narrow main window, is not painted at all. It paints all of its ring, and clicks on it reach
// no control. It covers the whole window and stays above every control, however late that
// was made, except a control placed against the window's edge and wholly inside it: that one
// is seen whole, as the list button at the right edge of the narrow main window. What the
// window's edge cuts, or what merely reaches into the border, stays under it.
class FrameBorder : public QWidget {
 public:
  explicit FrameBorder(QWidget* window) : QWidget(window) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    window->installEventFilter(this);
    setGeometry(window->rect());
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (watched == parentWidget()) {
      if (type == QEvent::Resize) setGeometry(parentWidget()->rect());
      if (type == QEvent::ChildAdded) {
        raise();
        static_cast<QChildEvent*>(event)->child()->installEventFilter(this);
      }
      if (type == QEvent::ChildRemoved) fitMask();
    } else if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show ||
               type == QEvent::Hide) {
      // Only a control at the border can change the ring.
      auto* control = static_cast<QWidget*>(watched);
      const QRect before = type == QEvent::Move
                               ? QRect(static_cast<QMoveEvent*>(event)->oldPos(), control->size())
                           : type == QEvent::Resize
                               ? QRect(control->pos(), static_cast<QResizeEvent*>(event)->oldSize())
                               : QRect();
      if (atBorder(control->geometry()) || atBorder(before)) fitMask();
    }
    return QWidget::eventFilter(watched, event);
  }
  void resizeEvent(QResizeEvent*) override { fitMask(); }
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    for (const QRect& r : event->region())
      painter.fillRect(r, palette::kStrip);
  }

 private:
  bool atBorder(const QRect& r) const {
    return r.isValid() && !(rect() - WindowEx::kBorder).contains(r);
  }
  void fitMask() {
    QRegion ring = QRegion(rect()) - QRegion(rect() - WindowEx::kBorder);
    for (QObject* object : parentWidget()->children()) {
      auto* control = qobject_cast<QWidget*>(object);
      if (!control || control == this || control->isWindow() || control->isHidden() ||
          qobject_cast<WindowEx*>(control))
        continue;
      const QRect r = control->geometry();
      if (rect().contains(r) &&
          (r.left() == 0 || r.right() == rect().right() || r.bottom() == rect().bottom()))
        ring -= r;
    }
    if (ring != mask()) setMask(ring);
  }
};

}  // namespace

WindowEx::WindowEx(QWidget* parent)
    : QWidget(parent),
      min_(new FrameButton(QStringLiteral("min"), this)),
      max_(new FrameButton(QStringLiteral("max"), this)),
      close_(new FrameButton(QStringLiteral("close"), this)) {
  min_->setAccessibleName(QStringLiteral("最小化"));
  max_->setAccessibleName(QStringLiteral("最大化"));
  close_->setAccessibleName(QStringLiteral("关闭"));
  setMaximizable(false);
  if (parent) {
    parent->installEventFilter(this);
    setGeometry(parent->rect());
    border_ = new FrameBorder(parent);
  }
  connect(min_, &QAbstractButton::clicked, this, [this] { window()->showMinimized(); });
  connect(max_, &QAbstractButton::clicked, this,
          [this] { window()->isMaximized() ? window()->showNormal() : window()->showMaximized(); });
  connect(close_, &QAbstractButton::clicked, this, &WindowEx::closeRequested);
}

void WindowEx::setTitle(std::string_view title) {
  title_ = std::string(title);
  setAccessibleName(toQt(title));
  update();
}

void WindowEx::setIcon(const QPixmap& icon) {
  icon_ = icon;
  update();
}

void WindowEx::setMaximizable(bool maximizable) {
  max_->setEnabled(maximizable);
}

void WindowEx::setFrameButtons(bool minimise, bool maximise) {
  min_->setVisible(minimise);
  max_->setVisible(maximise);
}

WindowEx::~WindowEx() {
  delete border_;
}

void WindowEx::setVisible(bool visible) {
  QWidget::setVisible(visible);
  if (border_) border_->setVisible(visible);
}

void WindowEx::placeButtons() {
  const int right = width() - kBorder.right();
  close_->move(right - 30, 0);
  max_->move(right - 60, 0);
  min_->move(right - 90, 0);
}

void WindowEx::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeButtons();
}

bool WindowEx::eventFilter(QObject* watched, QEvent* event) {
  // The frame always covers the whole window, whatever size its layout gives it.
  if (watched == parentWidget() && event->type() == QEvent::Resize)
    setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(watched, event);
}

void WindowEx::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, false);
  const QRect strip(0, 0, width(), kStripHeight);
  if (!event->rect().intersects(strip)) return;
  QLinearGradient gradient(strip.topLeft(), strip.bottomLeft());
  gradient.setColorAt(0, palette::kStripEnd);
  gradient.setColorAt(1, palette::kStrip);
  painter.fillRect(strip, gradient);
  // The strip's edge; the border below it is FrameBorder's.
  painter.setPen(palette::kStrip);
  painter.drawRect(strip.adjusted(0, 0, -1, 0));
  int x = 8;
  if (!icon_.isNull()) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRect(x, (kStripHeight - 16) / 2, 16, 16), icon_);
    x += 21;
  }
  painter.setPen(Qt::white);
  painter.setFont(defaultFont());
  const QRect text(x, 0, width() - x - 92, kStripHeight);
  painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   painter.fontMetrics().elidedText(toQt(title_), Qt::ElideRight, text.width()));
}

void WindowEx::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && event->position().y() < kStripHeight) {
    // The window manager moves the window where it can (and must, on Wayland); by hand else.
    QWindow* handle = window()->windowHandle();
    if (handle && handle->startSystemMove()) return;
    dragging_ = true;
    dragOffset_ = event->globalPosition().toPoint() - window()->pos();
  }
  QWidget::mousePressEvent(event);
}

void WindowEx::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_ && (event->buttons() & Qt::LeftButton))
    window()->move(event->globalPosition().toPoint() - dragOffset_);
  QWidget::mouseMoveEvent(event);
}

void WindowEx::mouseReleaseEvent(QMouseEvent* event) {
  dragging_ = false;
  QWidget::mouseReleaseEvent(event);
}

}  // namespace kit
