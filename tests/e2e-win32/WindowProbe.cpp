// Helper of the window test under wine: finds the visible top-level window of a class and
// prints where its client area lies, as the window itself sees it (GetClientRect) and on
// the screen: "client WIDTHxHEIGHT at X,Y". Exit status 1 if no such window appeared
// within ten seconds.
//
// Usage: quarrow_window_probe CLASS

#include <windows.h>

#include <cstdio>

namespace {

constexpr int kTries = 100;
constexpr DWORD kPauseMs = 100;

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
    if (argc != 2) {
        std::fputs("usage: quarrow_window_probe CLASS\n", stderr);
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
