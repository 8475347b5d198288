// Helper of the window test under wine: finds the visible top-level window of a class and
// prints where its client area lies, as the window itself sees it (GetClientRect) and on
// the screen: "client WIDTHxHEIGHT at X,Y". With --close it posts the window WM_CLOSE
// instead, as the taskbar's Close window does, which reaches the window even while a modal
// dialog keeps it from input. Exit status 1 if no such window appeared within ten seconds.
//
// Usage: quarrow_window_probe CLASS [--close]

#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

constexpr int kTries = 100;
constexpr DWORD kPauseMs = 100;

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::wcscmp(argv[2], L"--close") != 0)) {
        std::fputs("usage: quarrow_window_probe CLASS [--close]\n", stderr);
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
        if (!PostMessageW(window, WM_CLOSE, 0, 0)) {
            std::fputs("cannot post WM_CLOSE to the window\n", stderr);
            return 1;
        }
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
