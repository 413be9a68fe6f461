/*
 * Implements the kit's simple controls. Most of them set the kit's font in their constructor and
 * turn a Qt click into fired(), and several paint themselves. Text passes between program strings
 * and Qt through toQt and fromQt. Pictures are read from their file only when first painted and
 * are then cached. The multi-line box keeps its content in a string until its editor is made on
 * first show, and sends the keys it receives on to that editor.
 */
#include "kit/controls.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>

#include "kit/style.h"

namespace kit {

QString toQt(std::string_view text) {
  QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // The scan lets text without a carriage return skip the replace. A lone \r is kept as it is.
  if (text.find('\r') != std::string_view::npos)
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return s;
}

std::string fromQt(const QString& text) {
  return text.toStdString();
}

ButtonEx::ButtonEx(QWidget* parent) : QPushButton(parent) {
  useFont(*this, defaultFont());
  // Without auto-default, a button that takes the focus does not become the default; only
  // setDefault marks one.
  setAutoDefault(false);
  // The face follows the mouse.
  setAttribute(Qt::WA_Hover);
  connect(this, &QPushButton::clicked, this, &ButtonEx::fired);
}

void ButtonEx::setCaption(std::string_view caption) {
  caption_ = std::string(caption);
  setText(toQt(caption));
  // The name comes from the converted text, so it has the same line breaks as the face.
  setAccessibleName(text());
}

void ButtonEx::setVerticalFace(bool vertical) {
  vertical_ = vertical;
  update();
}

void ButtonEx::paintEvent(QPaintEvent*) {
  // The kit's flat skin: a face that lightens under the mouse and darkens while pressed, a thin
  // border, the accent's border while the button has the focus; then the caption, on one line
  // when it fits, wrapped when it does not, or glyph by glyph for a vertical face.
  QPainter painter(this);
  const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
  QColor face = palette().color(group, QPalette::Button);
  // darker(112) divides the brightness by 1.12 and lighter(104) multiplies it by 1.04.
  if (isEnabled() && (isDown() || isChecked()))
    face = face.darker(112);
  else if (isEnabled() && underMouse())
    face = face.lighter(104);
  // Whole pixels only: crisp at these sizes, and no antialiased path to fill.
  painter.fillRect(rect().adjusted(1, 1, -1, -1), face);
  // The default button carries the accent border even without the focus, so in a box it is marked
  // before anything is focused.
  painter.setPen(isEnabled() && (hasFocus() || isDefault())
                     ? kit::palette::kAccent
                     : palette().color(group, QPalette::Mid));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  painter.setFont(font());
  painter.setPen(palette().color(group, QPalette::ButtonText));
  // Leaves two pixels on each side for the border and some air. A caption that does not fit wraps
  // at any character inside a 2-pixel inset.
  const bool fits = fontMetrics().horizontalAdvance(text()) <= width() - 4;
  if (!vertical_ && fits) {
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
    return;
  }
  if (!vertical_) {
    painter.drawText(rect().adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextWrapAnywhere, text());
    return;
  }
  const QFontMetrics metrics(font());
  const QString glyphs = text();
  const int step = metrics.height();
  // Glyphs sit side by side in slots one line-height wide, centred as a row. For example, width
  // 30, line height 14 and two glyphs start at x = (30 - 28) / 2 = 1.
  int x = (width() - step * static_cast<int>(glyphs.size())) / 2;
  for (const QChar glyph : glyphs) {
    painter.save();
    // Rotates around the middle of the slot at half height. The text point then centres the
    // glyph's advance and line height on that point.
    painter.translate(x + step / 2.0, height() / 2.0);
    painter.rotate(-90);
    const int w = metrics.horizontalAdvance(glyph);
    painter.drawText(QPointF(-w / 2.0, metrics.ascent() - metrics.height() / 2.0), QString(glyph));
    painter.restore();
    x += step;
  }
}

LabelEx::LabelEx(QWidget* parent) : QLabel(parent) {
  useFont(*this, defaultFont());
  setWordWrap(true);
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setTextFormat(Qt::PlainText);
}

void LabelEx::setCaption(std::string_view caption) {
  caption_ = std::string(caption);
  setText(toQt(caption));
}

void LabelEx::paintEvent(QPaintEvent* event) {
  // pixelSize() is -1 for a font sized in points, which takes the normal path. Example: pixel size
  // 12 and width 20 (under 24) stacks the glyphs 15 pixels apart and skips line breaks.
  const int glyph = font().pixelSize();
  if (glyph <= 0 || width() >= 2 * glyph) return QLabel::paintEvent(event);
  QPainter painter(this);
  painter.setFont(font());
  painter.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  const int step = glyph + 3;
  int y = 0;
  for (const QChar c : text()) {
    if (c == QLatin1Char('\n')) continue;
    painter.drawText(QRect(0, y, width(), step), Qt::AlignHCenter | Qt::AlignVCenter, QString(c));
    y += step;
  }
}

PictureEx::PictureEx(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignCenter);
}

void PictureEx::setPictureFile(const QString& file) {
  file_ = file;
  scaled_ = QPixmap();
  update();
}

void PictureEx::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // A press that ends outside the picture does not count as a click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    emit fired();
}

void PictureEx::paintEvent(QPaintEvent*) {
  // Only the picture at its shown size is kept; a new size reads the file again.
  if (scaled_.size() != size() && !file_.isEmpty()) {
    const QPixmap full = kit::picture(file_);
    // Scaling ignores the aspect ratio, so the picture fills the control exactly.
    scaled_ = full.isNull() ? QPixmap()
                            : full.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  if (!scaled_.isNull()) QPainter(this).drawPixmap(0, 0, scaled_);
}

ChoiceboxEx::ChoiceboxEx(QWidget* parent) : QCheckBox(parent) {
  useFont(*this, kitFont());
  connect(this, &QCheckBox::clicked, this, &ChoiceboxEx::fired);
}

RadiobuttonsEx::RadiobuttonsEx(QWidget* parent) : QRadioButton(parent) {
  useFont(*this, kitFont());
  // The kit keeps the group itself, so that a program write clears nothing.
  setAutoExclusive(false);
  connect(this, &QRadioButton::clicked, this, [this] {
    // With auto-exclusion off, Qt's click turns an already selected radio off; this selects it
    // again. Only the direct RadiobuttonsEx children of the same parent are then cleared.
    setChecked(true);
    if (parentWidget()) {
      for (auto* sibling :
           parentWidget()->findChildren<RadiobuttonsEx*>(Qt::FindDirectChildrenOnly))
        if (sibling != this) sibling->setChecked(false);
    }
    emit fired();
  });
}

EditboxEx::EditboxEx(QWidget* parent) : QWidget(parent) {
  useFont(*this, defaultFont());
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
}

std::string EditboxEx::content() const {
  // Before the editor exists, content_ holds the text; after that, only the editor does.
  return fromQt(editor_ ? editor_->toPlainText() : content_);
}

void EditboxEx::setContent(std::string_view content) {
  const QString text = QString::fromUtf8(content.data(), static_cast<qsizetype>(content.size()));
  if (editor_)
    editor_->setPlainText(text);
  else
    content_ = text;
}

QPlainTextEdit& EditboxEx::editor() {
  if (!editor_) {
    editor_ = new QPlainTextEdit(this);
    editor_->setTabChangesFocus(true);
    editor_->setGeometry(rect());
    // The waiting text moves into the editor and is dropped here, and focus given to the box
    // passes on to the editor.
    editor_->setPlainText(content_);
    content_.clear();
    setFocusProxy(editor_);
    editor_->show();
  }
  return *editor_;
}

void EditboxEx::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Makes the editor on the first show; later shows find it already there.
  editor();
}

void EditboxEx::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (editor_) editor_->setGeometry(rect());
}

void EditboxEx::forward(QEvent* event) {
  // What the editor leaves comes back here on its way to the parents: it goes on from here,
  // once.
  if (forwarding_) {
    leftByEditor_ = true;
    return event->accept();
  }
  forwarding_ = true;
  leftByEditor_ = false;
  // An event the editor ignores propagates to its parent, this box, and comes back through
  // forward() with forwarding_ set. That inner call records it and accepts it so it stops there.
  // The outer call then ignores the original, so Qt passes it from the box to its parents exactly
  // once.
  QCoreApplication::sendEvent(&editor(), event);
  forwarding_ = false;
  if (leftByEditor_) event->ignore();
}

void EditboxEx::keyPressEvent(QKeyEvent* event) {
  forward(event);
}

void EditboxEx::keyReleaseEvent(QKeyEvent* event) {
  forward(event);
}

void EditboxEx::inputMethodEvent(QInputMethodEvent* event) {
  forward(event);
}

MinutesboxEx::MinutesboxEx(QWidget* parent) : QGroupBox(parent) {
  setFlat(true);
}

void MinutesboxEx::setPictureFile(const QString& file) {
  file_ = file;
  picture_ = QPixmap();
  update();
}

void MinutesboxEx::paintEvent(QPaintEvent*) {
  // The file is read once and kept at full size; drawPixmap stretches it over the whole box on
  // every paint.
  if (picture_.isNull() && !file_.isEmpty()) picture_ = kit::picture(file_);
  QPainter painter(this);
  if (!picture_.isNull()) painter.drawPixmap(rect(), picture_);
}

}  // namespace kit
