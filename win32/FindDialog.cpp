/*
 * Wraps the system's modeless Find dialog in one FINDREPLACEW record whose buffer is findWhat_,
 * and hooks it to add a count line under the field. open creates the dialog with hookProc. On
 * WM_INITDIALOG the hook stores the object as a window property, records the handle and adds the
 * count label. Each change to the field or a box copies the dialog's state back into findWhat_ and
 * the flags (rememberSearch), then calls onSearchChanged_. The owner passes each FINDMSGSTRING
 * lParam to take, which forgets the handles once the dialog ends; while it is closed, text,
 * options and direction read the remembered search instead of the controls.
 */
#include "FindDialog.h"

#include <dlgs.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace quarrow::win32 {
namespace {

// Where the dialog keeps the FindDialog it belongs to.
constexpr wchar_t kOwnerProperty[] = L"QuarrowFindDialog";

// Converts the child's screen rectangle to the dialog's client coordinates; a RECT's two corners
// are mapped as a pair of POINTs.
RECT childRect(HWND dialog, HWND child) {
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

struct Children {
    std::vector<HWND> windows;
};

// Collects every descendant, nested ones included, and returns TRUE so enumeration goes on;
// addCountLine filters out the nested ones by parent.
BOOL CALLBACK collectChild(HWND child, LPARAM children) {
    reinterpret_cast<Children*>(children)->windows.push_back(child);
    return TRUE;
}

}  // namespace

FindDialog::FindDialog(std::function<void()> onSearchChanged) : onSearchChanged_(std::move(onSearchChanged)) {
    request_.lStructSize = sizeof(request_);
    // The search starts out as Down with neither box checked.
    request_.Flags = FR_DOWN;
    request_.lpstrFindWhat = findWhat_.data();
    // The length is in bytes, not characters: 256 wide characters give 512.
    request_.wFindWhatLen = static_cast<WORD>(findWhat_.size() * sizeof(wchar_t));
}

FindDialog::~FindDialog() {
    if (dialog_ != nullptr) {
        // The dialog is destroyed only if it is still open; take clears dialog_ once the system
        // has ended it.
        DestroyWindow(dialog_);
    }
}

UINT FindDialog::findMessage() {
    // The message is registered once, on the first call, and the same value is returned for the
    // rest of the process.
    static const UINT message = RegisterWindowMessageW(FINDMSGSTRINGW);
    return message;
}

void FindDialog::open(HWND owner, std::u16string_view text) {
    // Leaves room for the terminating null, so text longer than 255 units is cut to 255.
    const std::size_t length = std::min(text.size(), findWhat_.size() - 1);
    // Already open: the field's text is replaced and selected in place. The resulting EN_CHANGE
    // reaches the hook, which remembers the search because the dialog is visible.
    if (dialog_ != nullptr) {
        const std::wstring shown(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
        SetDlgItemTextW(dialog_, edt1, shown.c_str());
        SetFocus(GetDlgItem(dialog_, edt1));
        SendDlgItemMessageW(dialog_, edt1, EM_SETSEL, 0, -1);
        return;
    }
    std::copy_n(text.begin(), length, findWhat_.begin());
    findWhat_[length] = L'\0';
    request_.hwndOwner = owner;
    // Only the direction, case and whole-word flags survive from the last use, so stale
    // FR_FINDNEXT or FR_DIALOGTERM bits are dropped; FR_ENABLEHOOK makes the system call hookProc.
    request_.Flags = (request_.Flags & (FR_DOWN | FR_MATCHCASE | FR_WHOLEWORD)) | FR_ENABLEHOOK;
    // The hook receives this through lCustData on WM_INITDIALOG.
    request_.lCustData = reinterpret_cast<LPARAM>(this);
    request_.lpfnHook = hookProc;
    // The hook's WM_INITDIALOG runs during this call, so dialog_ and count_ are already set up by
    // the time it returns.
    dialog_ = FindTextW(&request_);
    if (dialog_ == nullptr) {
        throw std::runtime_error("Cannot open the Find dialog (error " + std::to_string(CommDlgExtendedError()) + ")");
    }
    // Set up and shown: the count for the text it opened with.
    onSearchChanged_();
}

std::u16string FindDialog::text() const {
    if (dialog_ == nullptr) {
        // Closed: findWhat_ always ends in a null, so wcslen gives its length; each wchar_t is
        // copied into one char16_t.
        return std::u16string(findWhat_.data(), findWhat_.data() + wcslen(findWhat_.data()));
    }
    HWND field = GetDlgItem(dialog_, edt1);
    // The +1 is room for the null; the string is then shrunk to the count actually copied.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(field)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(field, text.data(), static_cast<int>(text.size()))));
    return std::u16string(text.begin(), text.end());
}

ui::FindOptions FindDialog::options() const {
    if (dialog_ == nullptr) {
        return ui::FindOptions{(request_.Flags & FR_MATCHCASE) != 0, (request_.Flags & FR_WHOLEWORD) != 0};
    }
    // As mapped here, chx2 is match case and chx1 is whole word, matching the flags used when
    // closed.
    return ui::FindOptions{IsDlgButtonChecked(dialog_, chx2) == BST_CHECKED,
                           IsDlgButtonChecked(dialog_, chx1) == BST_CHECKED};
}

ui::FindDirection FindDialog::direction() const {
    // When open, rad1 checked means Up; when closed, a missing FR_DOWN means Up.
    const bool up = dialog_ == nullptr ? (request_.Flags & FR_DOWN) == 0 : IsDlgButtonChecked(dialog_, rad1) == BST_CHECKED;
    return up ? ui::FindDirection::Up : ui::FindDirection::Down;
}

void FindDialog::showCount(const std::wstring& count) {
    // count_ stays null until the hook adds the line, and again after the dialog closes.
    if (count_ != nullptr) {
        SetWindowTextW(count_, count.c_str());
    }
}

void FindDialog::setEnabled(bool enabled) {
    if (dialog_ != nullptr) {
        EnableWindow(dialog_, enabled ? TRUE : FALSE);
    }
}

FindDialog::Request FindDialog::take(LPARAM lParam) {
    // A message for some other FINDREPLACEW record is ignored.
    if (reinterpret_cast<FINDREPLACEW*>(lParam) != &request_) {
        return Request::None;
    }
    // The system ends the dialog on its own, so only the handles are forgotten here and the
    // destructor will not destroy it again.
    if ((request_.Flags & FR_DIALOGTERM) != 0) {
        request_.Flags &= ~static_cast<DWORD>(FR_DIALOGTERM);
        dialog_ = nullptr;
        count_ = nullptr;
        return Request::Closed;
    }
    return (request_.Flags & FR_FINDNEXT) != 0 ? Request::FindNext : Request::None;
}

// What the dialog shows is the last search, also once it is closed without Find Next (the
// system takes it over only on Find Next).
void FindDialog::rememberSearch() {
    // Truncated to 255 units plus the null, like open.
    GetDlgItemTextW(dialog_, edt1, findWhat_.data(), static_cast<int>(findWhat_.size()));
    const ui::FindOptions chosen = options();
    // The three search flags are cleared first, then set again from the controls.
    request_.Flags &= ~static_cast<DWORD>(FR_MATCHCASE | FR_WHOLEWORD | FR_DOWN);
    const DWORD none = 0;
    request_.Flags |= (chosen.matchCase ? FR_MATCHCASE : none) | (chosen.wholeWord ? FR_WHOLEWORD : none) |
                      (direction() == ui::FindDirection::Down ? FR_DOWN : none);
}

// The count's line goes under the field: what lies below it on the left moves down a line,
// and the dialog grows by as much. The buttons on the right stay where they are.
void FindDialog::addCountLine(HWND dialog) {
    HWND field = GetDlgItem(dialog, edt1);
    HWND findNext = GetDlgItem(dialog, IDOK);
    // If the template lacks either control, nothing moves and count_ stays null, so showCount does
    // nothing.
    if (field == nullptr || findNext == nullptr) {
        return;
    }
    const RECT fieldRect = childRect(dialog, field);
    const LONG buttonsLeft = childRect(dialog, findNext).left;
    // One line is the field's height. With a 20-pixel field, the controls below move 20 pixels,
    // the dialog grows 20 pixels, and the count sits 5 pixels under the field.
    const int line = fieldRect.bottom - fieldRect.top;
    Children children;
    EnumChildWindows(dialog, collectChild, reinterpret_cast<LPARAM>(&children));
    for (HWND child : children.windows) {
        const RECT rect = childRect(dialog, child);
        // The GetParent test skips nested controls, and the left-edge test leaves the right-hand
        // buttons in place.
        if (GetParent(child) == dialog && rect.top >= fieldRect.bottom && rect.left < buttonsLeft) {
            SetWindowPos(child, nullptr, rect.left, rect.top + line, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    RECT frame{};
    GetWindowRect(dialog, &frame);
    SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top + line,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    count_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, fieldRect.left,
                             fieldRect.bottom + line / 4, fieldRect.right - fieldRect.left, line, dialog, nullptr,
                             reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE)), nullptr);
    // The label takes the dialog's own font so it matches the other controls.
    SendMessageW(count_, WM_SETFONT, static_cast<WPARAM>(SendMessageW(dialog, WM_GETFONT, 0, 0)), FALSE);
}

// Runs before the system's own handling of each message; FALSE lets that go on.
UINT_PTR CALLBACK FindDialog::hookProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // No exception crosses into the system.
    try {
        if (message == WM_INITDIALOG) {
            // For this dialog, WM_INITDIALOG's lParam is the FINDREPLACEW record, whose lCustData
            // carries the owning object.
            auto* self = reinterpret_cast<FindDialog*>(reinterpret_cast<FINDREPLACEW*>(lParam)->lCustData);
            SetPropW(dialog, kOwnerProperty, self);
            self->dialog_ = dialog;
            self->addCountLine(dialog);
            SendDlgItemMessageW(dialog, edt1, EM_SETSEL, 0, -1);
            return TRUE;  // the dialog is shown
        }
        auto* self = static_cast<FindDialog*>(GetPropW(dialog, kOwnerProperty));
        // Before WM_INITDIALOG and after WM_DESTROY no property is found, so the system handles
        // the message alone.
        if (self == nullptr) {
            return FALSE;
        }
        if (message == WM_DESTROY) {
            RemovePropW(dialog, kOwnerProperty);
            return FALSE;
        }
        if (message == WM_COMMAND) {
            const WORD control = LOWORD(wParam);
            const WORD code = HIWORD(wParam);
            const bool changed = (control == edt1 && code == EN_CHANGE) ||
                                 ((control == chx1 || control == chx2 || control == rad1 || control == rad2) &&
                                  code == BN_CLICKED);
            // While the system sets the dialog up from the last search (before it shows it),
            // its controls do not yet say what that search was.
            if (changed && IsWindowVisible(dialog)) {
                self->rememberSearch();
                self->onSearchChanged_();
            }
        }
    } catch (...) {
        // Any exception ends here with this box, so none reaches the system.
        MessageBoxW(dialog, L"Out of memory.", L"Quarrow", MB_OK | MB_ICONERROR);
    }
    return FALSE;
}

}  // namespace quarrow::win32
