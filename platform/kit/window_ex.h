// The kit's window frame: drawn over the whole of a frameless window, with a 31-pixel title
// strip (icon, title, minimise, maximise and close buttons) and a 2-pixel border, both above
// every control of the window. Dragging the strip moves the window.
#pragma once

#include <QAbstractButton>
#include <QPixmap>
#include <QWidget>
#include <array>
#include <string>
#include <string_view>

namespace kit {

// One of the frame's three buttons, drawn from its four pictures.
class FrameButton : public QAbstractButton {
  Q_OBJECT
 public:
  // kind: "min", "max" or "close".
  FrameButton(const QString& kind, QWidget* parent);
  QSize sizeHint() const override { return {30, 30}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QString kind_;
  std::array<QPixmap, 4> states_;  // normal, hover, pressed, disabled; each read when first drawn
  bool hover_ = false;
};

class WindowEx : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kStripHeight = 31;
  static constexpr int kBorder = 2;

  explicit WindowEx(QWidget* parent = nullptr);
  std::string title() const { return title_; }
  void setTitle(std::string_view title);
  void setIcon(const QPixmap& icon);
  void setMaximizable(bool maximizable);

 signals:
  void closeRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The strip, the buttons and the border: where the frame lies over the window.
  void fitToWindow();
  std::string title_;
  QPixmap icon_;
  FrameButton* min_;
  FrameButton* max_;
  FrameButton* close_;
  QPoint dragOffset_;
  bool dragging_ = false;
};

}  // namespace kit
