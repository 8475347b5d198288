#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <xcb/xcb.h>

#include "WindowFrame.h"

namespace quarrow {
namespace {

// The Motif window manager hints (_MOTIF_WM_HINTS): five 32-bit words.
constexpr std::uint32_t kHintFunctions = 1U << 0;
constexpr std::uint32_t kHintDecorations = 1U << 1;

constexpr std::uint32_t kFunctionResize = 1U << 1;
constexpr std::uint32_t kFunctionMove = 1U << 2;
constexpr std::uint32_t kFunctionMinimize = 1U << 3;
constexpr std::uint32_t kFunctionMaximize = 1U << 4;
constexpr std::uint32_t kFunctionClose = 1U << 5;

constexpr std::uint32_t kDecorationBorder = 1U << 1;
constexpr std::uint32_t kDecorationTitle = 1U << 3;
constexpr std::uint32_t kDecorationMenu = 1U << 4;
constexpr std::uint32_t kDecorationMinimize = 1U << 5;
constexpr std::uint32_t kDecorationMaximize = 1U << 6;

// Decorations leave out the resize handles (1 << 2). The resize function stays: openbox and
// mutter let a window be maximised only when they may resize it, and would take the maximise
// button away with it. The window returns to its own size after any other resize (TForm1).
constexpr std::array<std::uint32_t, 5> kFixedFrameHints = {
    kHintFunctions | kHintDecorations,
    kFunctionResize | kFunctionMove | kFunctionMinimize | kFunctionMaximize | kFunctionClose,
    kDecorationBorder | kDecorationTitle | kDecorationMenu | kDecorationMinimize | kDecorationMaximize,
    0,
    0,
};

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

xcb_atom_t atom(xcb_connection_t* connection, std::string_view name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data());
    const std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The X11 connection of a window on Qt's X11 platform, or null elsewhere (Wayland; the
// offscreen platform answers for X11 without a connection).
xcb_connection_t* x11Connection(const QWidget& window) {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || x11 == nullptr || window.windowHandle() == nullptr) {
        return nullptr;
    }
    return x11->connection();
}

xcb_window_t x11Window(const QWidget& window) { return static_cast<xcb_window_t>(window.windowHandle()->winId()); }

// Watches for WM_DELETE_WINDOW aimed at the window while a modal window is open.
class BlockedClose : public QAbstractNativeEventFilter {
public:
    BlockedClose(QWidget& window, std::function<bool()> close) : window_(window), close_(std::move(close)) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t" || QGuiApplication::modalWindow() == nullptr) {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) {
            return false;
        }
        const auto* request = reinterpret_cast<const xcb_client_message_event_t*>(event);
        xcb_connection_t* connection = x11Connection(window_);
        if (connection == nullptr || request->format != 32 || request->window != x11Window(window_)) {
            return false;
        }
        // Interned once the first such message comes: they are rare.
        if (protocols_ == XCB_ATOM_NONE) {
            protocols_ = atom(connection, "WM_PROTOCOLS");
            deleteWindow_ = atom(connection, "WM_DELETE_WINDOW");
        }
        if (request->type != protocols_ || request->data.data32[0] != deleteWindow_) {
            return false;
        }
        return close_();
    }

private:
    QWidget& window_;
    std::function<bool()> close_;
    xcb_atom_t protocols_ = XCB_ATOM_NONE;
    xcb_atom_t deleteWindow_ = XCB_ATOM_NONE;
};

}  // namespace

std::unique_ptr<QAbstractNativeEventFilter> blockedCloseFilter(QWidget& window, std::function<bool()> close) {
    return std::make_unique<BlockedClose>(window, std::move(close));
}

void requestFixedFrame(QWidget& window) {
    xcb_connection_t* connection = x11Connection(window);
    if (connection == nullptr) {
        return;
    }
    const xcb_atom_t hints = atom(connection, "_MOTIF_WM_HINTS");
    if (hints == XCB_ATOM_NONE) {
        return;
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, x11Window(window), hints, hints, 32,
                        static_cast<std::uint32_t>(kFixedFrameHints.size()), kFixedFrameHints.data());
    xcb_flush(connection);
}

// Qt would send its own idea of the window's place along with the size, which is off by the
// frame once the window manager has moved or restored it; only the size is asked for here.
void restoreSize(QWidget& window, const QSize& size) {
    xcb_connection_t* connection = x11Connection(window);
    if (connection == nullptr) {
        window.resize(size);
        return;
    }
    const std::array<std::uint32_t, 2> values = {static_cast<std::uint32_t>(size.width()),
                                                 static_cast<std::uint32_t>(size.height())};
    xcb_configure_window(connection, x11Window(window), XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         values.data());
    xcb_flush(connection);
}

}  // namespace quarrow
