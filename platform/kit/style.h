// The kit's skin: one calm flat palette, the default font and the style sheet that every
// window of the program wears.
#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

class QWidget;

namespace kit {

namespace palette {
inline const QColor kStrip{0x2f, 0x66, 0x90};     // title strip and window border
inline const QColor kStripEnd{0x3a, 0x7c, 0xa5};  // lower edge of the strip's gradient
inline const QColor kWindow{0xf3, 0xf6, 0xf9};    // client area
inline const QColor kText{0x24, 0x32, 0x40};
inline const QColor kAccent{0x2f, 0x80, 0xc2};
}  // namespace palette

// Makes the font file (a small face holding the program's own characters) the first choice for
// the kit's faces and the application's font; call it once, before any window is made.
void useProgramFont(const QString& file);
// Sets the font only where it differs from what the widget has already.
void useFont(QWidget& widget, const QFont& font);

// A face given by its Windows name (宋体, 仿宋, ...) at a size in pixels, with fallbacks for this
// system's CJK fonts; a leading "@" asks for the vertical form of the face.
QFont font(const QString& face, int pixelSize);
// 宋体 at 12 pixels, the font of every labelled control unless its layout says otherwise.
QFont defaultFont();
// The kit's default for controls that name no font (radio buttons, check boxes, list).
QFont kitFont();
// A picture read with the format its file name's suffix names, so that no other image reader
// is loaded to probe it.
QPixmap picture(const QString& file);
// Gives a top-level window the skin.
void applySkin(QWidget& window);

}  // namespace kit
