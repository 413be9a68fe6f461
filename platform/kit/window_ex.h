// The kit's window frame: drawn over the whole of a frameless window, with a 31-pixel title
// strip (icon, title, minimise, maximise and close buttons) under the controls and a border
// above every control. Dragging the strip moves the window.
#pragma once

#include <QAbstractButton>
#include <QMargins>
#include <QPixmap>
#include <QPointer>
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
  // The border at the window's sides and bottom, over the strip and the controls: 2 pixels on
  // the right, so that the list part of the narrow main window, which starts 2 pixels before
  // its right edge, is not seen.
  static constexpr QMargins kBorder{1, 0, 2, 1};

  explicit WindowEx(QWidget* parent = nullptr);
  ~WindowEx() override;
  std::string title() const { return title_; }
  void setTitle(std::string_view title);
  void setIcon(const QPixmap& icon);
  void setMaximizable(bool maximizable);
  // Which of minimise and maximise the strip offers; close it always offers.
  void setFrameButtons(bool minimise, bool maximise);
  void setVisible(bool visible) override;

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
  void placeButtons();
  std::string title_;
  QPixmap icon_;
  FrameButton* min_;
  FrameButton* max_;
  FrameButton* close_;
  // A sibling of the frame, kept above the window's other controls, since the frame's own
  // children (a window's controls may be) would be clipped by a ring-shaped frame.
  QPointer<QWidget> border_;
  QPoint dragOffset_;
  bool dragging_ = false;
};

}  // namespace kit
