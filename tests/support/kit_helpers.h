// Helpers for tests that drive the kit's windows: running what is pending, finding a frame's
// buttons by their accessible names, and clicks on a widget or through its window.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWindow>

#include "kit/window_ex.h"

namespace testing_support {

// The posted events, then the deletions that deleteLater() left, which processEvents() skips.
inline void settle() {
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The frame's button "最小化", "最大化" or "关闭".
inline kit::FrameButton& frameButton(kit::WindowEx& frame, const char* name) {
  for (kit::FrameButton* b : frame.findChildren<kit::FrameButton*>())
    if (b->accessibleName() == QString::fromUtf8(name)) return *b;
  ADD_FAILURE() << "the frame has no button " << name;
  return *frame.findChildren<kit::FrameButton*>().front();
}

// A click sent to the frame's button itself, then settle().
inline void clickFrameButton(kit::WindowEx& frame, const char* name) {
  kit::FrameButton& b = frameButton(frame, name);
  QTest::mouseClick(&b, Qt::LeftButton, {}, b.rect().center());
  settle();
}

// A click as the window system delivers it, so that a modal window can hold it back; then
// settle().
inline void systemClick(QWidget& widget) {
  QWindow* handle = widget.window()->windowHandle();
  ASSERT_NE(handle, nullptr) << widget.objectName().toStdString() << " has no window";
  QTest::mouseClick(handle, Qt::LeftButton, {},
                    widget.mapTo(widget.window(), widget.rect().center()));
  settle();
}

}  // namespace testing_support
