#include "runtime/paint_ahead.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <memory>

namespace rt {

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The window's pixels as QImage::Format_RGB32 lays them out: 24 bits of depth in 32-bit
// pixels, least significant byte first, blue in the low byte. Other visuals are left alone.
bool takesRgb32(xcb_connection_t* c, xcb_window_t window) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
  Reply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr),
      &std::free);
  if (!attributes) return false;
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
    if (f.data->depth == 24 && f.data->bits_per_pixel != 32) return false;
  for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s))
    for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
      for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
        if (v.data->visual_id == attributes->visual)
          return d.data->depth == 24 && v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                 v.data->red_mask == 0xff0000 && v.data->green_mask == 0xff00 &&
                 v.data->blue_mask == 0xff;
  return false;
}

void setBackground(xcb_connection_t* c, xcb_window_t window, xcb_pixmap_t pixmap) {
  const uint32_t value = pixmap;
  xcb_change_window_attributes(c, window, XCB_CW_BACK_PIXMAP, &value);
  xcb_flush(c);
}

constexpr const char* kName = "rtBackgroundReset";

// Puts the background back to none once the window has its new size on the screen, where
// the server has already filled what it grew into.
class BackgroundReset : public QObject {
 public:
  BackgroundReset(QWidget& window, QSize size, xcb_connection_t* c)
      : QObject(&window), window_(&window), size_(size), connection_(c) {
    setObjectName(kName);
    QWindow* handle = window.windowHandle();
    connect(handle, &QWindow::widthChanged, this, &BackgroundReset::check);
    connect(handle, &QWindow::heightChanged, this, &BackgroundReset::check);
  }

 private:
  void check() {
    if (!window_ || window_->windowHandle()->size() != size_) return;
    setBackground(connection_, static_cast<xcb_window_t>(window_->winId()), XCB_BACK_PIXMAP_NONE);
    deleteLater();
  }
  QPointer<QWidget> window_;
  QSize size_;
  xcb_connection_t* connection_;
};

}  // namespace

void paintAhead(QWidget& window, QSize size, const std::function<QImage()>& look) {
  // (The offscreen platform answers for X11 too, without a connection.)
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11 ||
      !window.windowHandle() || size.isEmpty())
    return;
  xcb_connection_t* c = x11->connection();
  if (!c) return;
  const auto id = static_cast<xcb_window_t>(window.winId());
  if (!takesRgb32(c, id)) return;
  const QImage image = look().convertToFormat(QImage::Format_RGB32);
  if (image.size() != size) return;

  const auto pixmap = xcb_generate_id(c);
  xcb_create_pixmap(c, 24, pixmap, id, static_cast<uint16_t>(size.width()),
                    static_cast<uint16_t>(size.height()));
  const auto gc = xcb_generate_id(c);
  xcb_create_gc(c, gc, pixmap, 0, nullptr);
  // In bands of rows that each fit one request.
  const auto line = static_cast<uint32_t>(image.bytesPerLine());
  const uint32_t maximum = xcb_get_maximum_request_length(c) * 4 - 64;
  const int rows = std::max(1, static_cast<int>(maximum / line));
  for (int y = 0; y < size.height(); y += rows) {
    const int band = std::min(rows, size.height() - y);
    xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, static_cast<uint16_t>(size.width()),
                  static_cast<uint16_t>(band), 0, static_cast<int16_t>(y), 0, 24,
                  line * static_cast<uint32_t>(band), image.constScanLine(y));
  }
  xcb_free_gc(c, gc);
  setBackground(c, id, pixmap);
  xcb_free_pixmap(c, pixmap);  // the window keeps it as long as it is its background

  for (QObject* earlier : window.findChildren<QObject*>(kName, Qt::FindDirectChildrenOnly))
    delete earlier;
  new BackgroundReset(window, size, c);
}

}  // namespace rt
