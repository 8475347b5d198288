// Helper of the window test under wine: waits for a visible message box with the given
// title, prints its text (UTF-8, one line) and, with --close, presses its OK button.
// Exit status 1 if no such box appeared within ten seconds. With --absent it looks for one
// second only, and the exit status is 0 only if no such box is there. With --statics it
// prints the text of each of the dialog's static controls, one a line (for the Find
// dialog's count).
//
// Usage: quarrow_box_text TITLE [--close | --absent | --statics]

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "quarrow/win32/Utf16.h"

namespace {

constexpr int kTries = 100;
constexpr int kAbsentTries = 10;
constexpr DWORD kPauseMs = 100;

struct Search {
    std::wstring title;
    HWND box = nullptr;
};

std::wstring textOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring classOf(HWND window) {
    std::wstring name(256, L'\0');
    name.resize(static_cast<std::size_t>(GetClassNameW(window, name.data(), static_cast<int>(name.size()))));
    return name;
}

BOOL CALLBACK findBox(HWND window, LPARAM searchParameter) {
    auto& search = *reinterpret_cast<Search*>(searchParameter);
    if (IsWindowVisible(window) && classOf(window) == L"#32770" && textOf(window) == search.title) {
        search.box = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK listStatic(HWND child, LPARAM textsParameter) {
    auto& texts = *reinterpret_cast<std::wstring*>(textsParameter);
    if (_wcsicmp(classOf(child).c_str(), L"Static") == 0) {
        texts += textOf(child) + L"\n";
    }
    return TRUE;
}

// The message is the box's static control with text; the icon's static has none.
BOOL CALLBACK findMessage(HWND child, LPARAM messageParameter) {
    auto& message = *reinterpret_cast<std::wstring*>(messageParameter);
    if (_wcsicmp(classOf(child).c_str(), L"Static") == 0 && !textOf(child).empty()) {
        message = textOf(child);
        return FALSE;
    }
    return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
    if (argc < 2) {
        std::fputs("usage: quarrow_box_text TITLE [--close | --absent | --statics]\n", stderr);
        return 2;
    }
    const bool close = argc > 2 && std::wcscmp(argv[2], L"--close") == 0;
    const bool absent = argc > 2 && std::wcscmp(argv[2], L"--absent") == 0;
    const bool statics = argc > 2 && std::wcscmp(argv[2], L"--statics") == 0;
    Search search{argv[1]};
    for (int attempt = 0; attempt < (absent ? kAbsentTries : kTries) && search.box == nullptr; ++attempt) {
        EnumWindows(findBox, reinterpret_cast<LPARAM>(&search));
        if (search.box == nullptr) {
            Sleep(kPauseMs);
        }
    }
    if (search.box == nullptr) {
        if (absent) {
            return 0;
        }
        std::fputs("no message box with that title\n", stderr);
        return 1;
    }
    std::wstring message;
    if (statics) {
        EnumChildWindows(search.box, listStatic, reinterpret_cast<LPARAM>(&message));
        std::fputs(quarrow::win32::narrowToUtf8(message).c_str(), stdout);
        return 0;
    }
    EnumChildWindows(search.box, findMessage, reinterpret_cast<LPARAM>(&message));
    std::fputs((quarrow::win32::narrowToUtf8(message) + "\n").c_str(), stdout);
    std::fflush(stdout);
    if (close) {
        PostMessageW(search.box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
    return absent ? 1 : 0;
}
