// quarrow-window-find.exe: Find in a long listing of the Win32 window, for a figure under
// wine. Builds the window, drops FOLDER on its drop box as the shell delivers a drop
// (WM_DROPFILES) and runs the window's message loop until the drop has been read; then, for
// each TEXT, opens the Find dialog with the window's Ctrl+F command, types TEXT into its
// field a character at a time (each updating the count), presses Find Next a number of
// times and then sends F3's and Shift+F3's commands. Each key is sent to its window and
// handled to its end before the next (SendMessage, on the window's own thread), and timed
// from before it is sent to after it returns.
//
// It prints the listing's size and, for the count updates and the finds, the median and the
// slowest time.
//
// usage: quarrow-window-find.exe FOLDER TEXT...

#include <windows.h>
#include <dlgs.h>
#include <richedit.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "DragDrop.h"

namespace {

using Clock = std::chrono::steady_clock;
using quarrow::win32::ListingFind;

constexpr int kFindsPerText = 40;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double slowest(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }

// The drop of one path as the shell hands it over: a DROPFILES block in movable memory.
HGLOBAL dropOf(const std::wstring& path) {
    const std::size_t bytes = sizeof(DROPFILES) + (path.size() + 2) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GHND, bytes);
    if (memory == nullptr) {
        throw std::runtime_error("cannot allocate the drop");
    }
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), path.c_str(), path.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    return memory;
}

// One turn of the program's message loop, as main.cpp runs it; false once the loop would end.
bool pumpMessages(quarrow::win32::TForm1& form) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            return false;
        }
        bool handled = false;
        form.AppMessage(msg, handled);
        if (!handled && !form.isDialogMessage(msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return true;
}

HWND child(HWND parent, const wchar_t* windowClass, const wchar_t* text) {
    HWND found = FindWindowExW(parent, nullptr, windowClass, text);
    if (found == nullptr) {
        throw std::runtime_error("a window component is missing");
    }
    return found;
}

double timed(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const Clock::time_point start = Clock::now();
    SendMessageW(window, message, wParam, lParam);
    return millisecondsSince(start);
}

std::wstring listingText(HWND listing) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(listing)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(listing, text.data(), static_cast<int>(text.size()))));
    return text;
}

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
    if (argc < 3) {
        std::fputs("usage: quarrow-window-find.exe FOLDER TEXT...\n", stderr);
        return 2;
    }
    try {
        quarrow::win32::TForm1 form(GetModuleHandleW(nullptr));
        form.show(SW_SHOWNORMAL);
        HWND window = form.handle();
        HWND dropBox = child(window, L"EDIT", nullptr);
        HWND saveButton = child(window, L"BUTTON", L"Save List");

        const Clock::time_point dropStart = Clock::now();
        PostMessageW(dropBox, WM_DROPFILES, reinterpret_cast<WPARAM>(dropOf(argv[1])), 0);
        bool started = false;
        while (pumpMessages(form)) {
            const bool reading = IsWindowEnabled(saveButton) == FALSE;
            started = started || reading;
            if (started && !reading) {
                break;
            }
            if (!started && millisecondsSince(dropStart) > 10000) {
                throw std::runtime_error("the window did not take the drop");
            }
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        }
        const double dropMs = millisecondsSince(dropStart);
        pumpMessages(form);
        HWND listing = child(window, MSFTEDIT_CLASS, nullptr);
        const std::wstring text = listingText(listing);
        const auto lines = std::count(text.begin(), text.end(), L'\r');

        std::vector<double> counts;
        std::vector<double> finds;
        for (int index = 2; index < argc; ++index) {
            SetFocus(listing);
            CHARRANGE start{0, 0};
            SendMessageW(listing, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&start));
            SendMessageW(window, WM_COMMAND, MAKEWPARAM(ListingFind::kFindCommand, 1), 0);
            pumpMessages(form);
            HWND dialog = FindWindowW(L"#32770", L"Find");
            if (dialog == nullptr) {
                throw std::runtime_error("the Find command opened no Find dialog");
            }
            HWND field = GetDlgItem(dialog, edt1);
            SendMessageW(field, EM_SETSEL, 0, -1);
            SendMessageW(field, WM_CLEAR, 0, 0);
            for (const wchar_t* ch = argv[index]; *ch != L'\0'; ++ch) {
                counts.push_back(timed(field, WM_CHAR, *ch, 1));
            }
            HWND findNext = GetDlgItem(dialog, IDOK);
            for (int find = 0; find < kFindsPerText; ++find) {
                finds.push_back(timed(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(findNext)));
            }
            CHARRANGE selection{};
            SendMessageW(listing, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
            if (selection.cpMax - selection.cpMin != static_cast<LONG>(wcslen(argv[index]))) {
                throw std::runtime_error("Find Next selected nothing");
            }
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
            pumpMessages(form);
            for (int find = 0; find < kFindsPerText / 2; ++find) {
                finds.push_back(timed(window, WM_COMMAND, MAKEWPARAM(ListingFind::kFindNextCommand, 1), 0));
                finds.push_back(timed(window, WM_COMMAND, MAKEWPARAM(ListingFind::kFindPreviousCommand, 1), 0));
            }
        }
        std::printf("%lld lines (%zu characters) dropped in %.0f ms; count as typed: median %.1f ms, slowest %.1f ms "
                    "over %zu keys; Find Next, F3 and Shift+F3: median %.1f ms, slowest %.1f ms over %zu finds\n",
                    static_cast<long long>(lines), text.size(), dropMs, median(counts), slowest(counts), counts.size(),
                    median(finds), slowest(finds), finds.size());
        SendMessageW(window, WM_CLOSE, 0, 0);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quarrow-window-find.exe: %s\n", error.what());
        return 1;
    }
}
