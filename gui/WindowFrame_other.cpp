#include <QAbstractNativeEventFilter>
#include <QWidget>

#include "WindowFrame.h"

namespace quarrow {

// Elsewhere the frame Qt asks for serves; the window holds its size itself (TForm1).
void requestFixedFrame(QWidget&) {}

void restoreSize(QWidget& window, const QSize& size) { window.resize(size); }

std::unique_ptr<QAbstractNativeEventFilter> blockedCloseFilter(QWidget&, std::function<bool()>) { return nullptr; }

}  // namespace quarrow
