// The kit's simple controls: Qt's own widgets restyled, with the properties the program
// reads and writes. Each raises its event through `fired()` and only for the user's mouse
// action on an enabled control; a property write never raises it.
#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <string>
#include <string_view>

class QPlainTextEdit;

namespace kit {

// Qt text from a program text; "\r\n" line breaks are shown as one break.
QString toQt(std::string_view text);
std::string fromQt(const QString& text);

class ButtonEx : public QPushButton {
  Q_OBJECT
 public:
  explicit ButtonEx(QWidget* parent = nullptr);
  std::string caption() const { return caption_; }
  void setCaption(std::string_view caption);
  bool disabled() const { return !isEnabled(); }
  void setDisabled(bool disabled) { setEnabled(!disabled); }
  // Draws each glyph turned a quarter to the left, as a vertical face does on a horizontal line.
  void setVerticalFace(bool vertical);

 signals:
  void fired();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string caption_;
  bool vertical_ = false;
};

class LabelEx : public QLabel {
  Q_OBJECT
 public:
  explicit LabelEx(QWidget* parent = nullptr);
  std::string caption() const { return caption_; }
  void setCaption(std::string_view caption);
  bool disabled() const { return !isEnabled(); }
  void setDisabled(bool disabled) { setEnabled(!disabled); }

 protected:
  // A label narrower than two glyphs stacks its text one glyph a line, tightly.
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string caption_;
};

class PictureEx : public QLabel {
  Q_OBJECT
 public:
  explicit PictureEx(QWidget* parent = nullptr);
  // Read when the picture is first painted, so that a window does not wait for pictures that
  // nobody sees yet.
  void setPictureFile(const QString& file);

 signals:
  // The left button released over the picture.
  void fired();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QString file_;
  QPixmap scaled_;
};

class ChoiceboxEx : public QCheckBox {
  Q_OBJECT
 public:
  explicit ChoiceboxEx(QWidget* parent = nullptr);
  std::string caption() const { return fromQt(text()); }
  void setCaption(std::string_view caption) { setText(toQt(caption)); }
  bool checked() const { return isChecked(); }
  // No event.
  void setCheckedState(bool checked) { setChecked(checked); }

 signals:
  // The box has already changed its state when this fires.
  void fired();

 protected:
  // The whole control is the target, not just the indicator and its text.
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

class RadiobuttonsEx : public QRadioButton {
  Q_OBJECT
 public:
  explicit RadiobuttonsEx(QWidget* parent = nullptr);
  std::string caption() const { return fromQt(text()); }
  void setCaption(std::string_view caption) { setText(toQt(caption)); }
  bool selected() const { return isChecked(); }
  // A write leaves the other radios of the parent as they are.
  void setSelected(bool selected) { setChecked(selected); }
  bool disabled() const { return !isEnabled(); }
  void setDisabled(bool disabled) { setEnabled(!disabled); }

 signals:
  // The clicked radio is selected and its siblings cleared when this fires; it fires also on a
  // radio that was selected already.
  void fired();

 protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// A multi-line text box. Its editor is made when the box is first shown: a box that stays
// hidden, as the reminder text does until the remind action is picked, costs no text engine.
class EditboxEx : public QWidget {
  Q_OBJECT
 public:
  explicit EditboxEx(QWidget* parent = nullptr);
  std::string content() const;
  void setContent(std::string_view content);
  bool disabled() const { return !isEnabled(); }
  void setDisabled(bool disabled) { setEnabled(!disabled); }
  // The editor, made now if it is not there yet.
  QPlainTextEdit& editor();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Keys that reach the box itself go on to its editor.
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;

 private:
  void forward(QEvent* event);
  QPlainTextEdit* editor_ = nullptr;
  QString content_;  // until the editor is made
  bool forwarding_ = false;
  bool leftByEditor_ = false;
};

// A group box without title; visible and disabled pass on to the boxes inside.
class MinutesboxEx : public QGroupBox {
  Q_OBJECT
 public:
  explicit MinutesboxEx(QWidget* parent = nullptr);
  // Read when the box is first painted.
  void setPictureFile(const QString& file);
  bool disabled() const { return !isEnabled(); }
  void setDisabled(bool disabled) { setEnabled(!disabled); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString file_;
  QPixmap picture_;
};

}  // namespace kit
