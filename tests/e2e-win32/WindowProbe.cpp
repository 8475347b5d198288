// Helper of the window tests under wine: finds the visible top-level window of a class and
// prints where its client area lies, as the window itself sees it (GetClientRect) and on
// the screen: "client WIDTHxHEIGHT at X,Y". With --close-box it prints instead where the
// close box of the caption wine draws lies on the screen, "close box at X,Y", found by the
// window's own hit-testing along the middle of its caption, so that a test can click it.
// Exit status 1 if no such window appeared within ten seconds, or it has no close box.
//
// Usage: quarrow_window_probe CLASS [--close-box]

#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

constexpr int kTries = 100;
constexpr DWORD kPauseMs = 100;

// The middle of the close box on the screen: the points of the caption's middle line that
// the window answers HTCLOSE for, from its right edge inwards.
bool findCloseBox(HWND window, POINT& middle) {
    RECT frame;
    POINT client{0, 0};
    if (!GetWindowRect(window, &frame) || !ClientToScreen(window, &client)) {
        return false;
    }
    const int y = (frame.top + client.y) / 2;
    int right = -1;
    int left = -1;
    for (int x = frame.right - 1; x > frame.left; --x) {
        const LRESULT hit = SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y));
        if (hit == HTCLOSE) {
            right = right < 0 ? x : right;
            left = x;
        } else if (right >= 0) {
            break;
        }
    }
    if (right < 0) {
        return false;
    }
    middle = POINT{(left + right) / 2, y};
    return true;
}

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::wcscmp(argv[2], L"--close-box") != 0)) {
        std::fputs("usage: quarrow_window_probe CLASS [--close-box]\n", stderr);
        return 2;
    }
    HWND window = nullptr;
    for (int attempt = 0; attempt < kTries && window == nullptr; ++attempt) {
        window = FindWindowW(argv[1], nullptr);
        if (window == nullptr || !IsWindowVisible(window)) {
            window = nullptr;
            Sleep(kPauseMs);
        }
    }
    if (window == nullptr) {
        std::fputs("no visible window of that class\n", stderr);
        return 1;
    }
    if (argc == 3) {
        POINT closeBox;
        if (!findCloseBox(window, closeBox)) {
            std::fputs("the window's caption has no close box\n", stderr);
            return 1;
        }
        std::printf("close box at %ld,%ld\n", closeBox.x, closeBox.y);
        return 0;
    }
    RECT client;
    POINT origin{0, 0};
    if (!GetClientRect(window, &client) || !ClientToScreen(window, &origin)) {
        std::fputs("cannot read the window's client area\n", stderr);
        return 1;
    }
    std::printf("client %ldx%ld at %ld,%ld\n", client.right - client.left, client.bottom - client.top, origin.x,
                origin.y);
    return 0;
}
