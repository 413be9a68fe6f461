// A window that grows shows what it grows into at once, before the program has heard of its new
// size and painted it: the X server fills it with the window's background (none: whatever was
// on the screen; a window manager's frame: white). Given a picture of the window at its coming
// size as its background, the server shows that instead, so the first frame is painted.
#pragma once

#include <QImage>
#include <QSize>
#include <functional>

class QWidget;

namespace rt {

// Call right before growing `window` to `size`; `look` paints the window at that size. The
// background goes back to none once the window system reports the size. Does nothing where
// the window is not an X11 window.
void paintAhead(QWidget& window, QSize size, const std::function<QImage()>& look);

}  // namespace rt
