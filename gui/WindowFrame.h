#pragma once
// What the window asks of the window manager's frame, which differs by platform: the build
// chooses WindowFrame_xcb.cpp on X11 systems and WindowFrame_other.cpp elsewhere.

#include <QIcon>
#include <QSize>
#include <functional>
#include <memory>

class QAbstractNativeEventFilter;
class QWidget;

namespace quarrow {

// The frame of a window with a fixed layout: a title bar with the minimise, maximise and close
// buttons, and no resize handles. Call before the window is first mapped (from showEvent).
void requestFixedFrame(QWidget& window);

// Gives the window the size back after the user or the window manager changed it, leaving
// its place to the window manager.
void restoreSize(QWidget& window, const QSize& size);

// Qt drops the window manager's request to close a window while a modal dialog blocks the
// window. The filter returned, once installed on the application, hands such a request for
// window to close, which returns whether it took it; where the platform needs none, null.
std::unique_ptr<QAbstractNativeEventFilter> blockedCloseFilter(QWidget& window, std::function<bool()> close);

// Quarrow's icon at every size it is drawn at, compiled into the program.
QIcon quarrowIcon();

}  // namespace quarrow
