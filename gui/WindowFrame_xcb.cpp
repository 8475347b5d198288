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

}  // namespace

void requestFixedFrame(QWidget& window) {
    // Only on Qt's X11 platform; others (Wayland, offscreen) have no Motif hints, and the
    // offscreen one answers for X11 without a connection.
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || x11 == nullptr || x11->connection() == nullptr ||
        window.windowHandle() == nullptr) {
        return;
    }
    xcb_connection_t* connection = x11->connection();
    const xcb_atom_t hints = atom(connection, "_MOTIF_WM_HINTS");
    if (hints == XCB_ATOM_NONE) {
        return;
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.windowHandle()->winId()),
                        hints, hints, 32, static_cast<std::uint32_t>(kFixedFrameHints.size()), kFixedFrameHints.data());
    xcb_flush(connection);
}

}  // namespace quarrow
