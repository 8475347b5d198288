/*
 * Builds and drives the modeless drop-progress dialog from its resource. The constructor passes
 * this through CreateDialogParamW so that dialogProc can store it in DWLP_USER and route IDCANCEL
 * to cancel. show writes the count and path lines through setText, and the first time a total
 * above zero arrives it switches the bar from marquee to counting files. cancel runs once, guarded
 * by cancelled_, and from then on show keeps the "Cancelling..." line where the path was.
 */
#include "ProgressDialog.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

#include "Resources.h"
#include "WideText.h"

namespace quarrow::win32 {
namespace {

constexpr UINT kMarqueeStepMs = 30;
constexpr wchar_t kCancelling[] = L"Cancelling...";

// Progress bar messages take an int, so a larger count is capped: 3,000,000,000 becomes
// 2,147,483,647.
int clampedInt(std::size_t value) { return static_cast<int>(std::min<std::size_t>(value, INT_MAX)); }

void centreOver(HWND dialog, HWND owner) {
    RECT ownerFrame;
    RECT dialogFrame;
    if (!GetWindowRect(owner, &ownerFrame) || !GetWindowRect(dialog, &dialogFrame)) {
        return;
    }
    const int width = dialogFrame.right - dialogFrame.left;
    const int height = dialogFrame.bottom - dialogFrame.top;
    // Owner 800 wide, dialog 300 wide: left = owner's left + 250. A dialog wider than its owner
    // gives a negative offset and overhangs both sides equally.
    const int left = ownerFrame.left + (ownerFrame.right - ownerFrame.left - width) / 2;
    const int top = ownerFrame.top + (ownerFrame.bottom - ownerFrame.top - height) / 2;
    SetWindowPos(dialog, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

std::string progressCountText(const ui::DropProgress& progress) {
    // Singular only for exactly one: "1 image read", but "0 images read".
    std::string text = std::to_string(progress.imagesRead) + (progress.imagesRead == 1 ? " image read" : " images read");
    if (progress.total) {
        text += ", " + std::to_string(progress.filesRead) + " of " + std::to_string(*progress.total) +
                (*progress.total == 1 ? " file" : " files");
    }
    return text;
}

ProgressDialog::ProgressDialog(HINSTANCE instance, HWND owner, std::function<void()> onCancel)
    : onCancel_(std::move(onCancel)) {
    dialog_ = CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_DROP_PROGRESS), owner, dialogProc,
                                 reinterpret_cast<LPARAM>(this));
    if (dialog_ == nullptr) {
        throw std::runtime_error("Cannot create the progress dialog");
    }
    centreOver(dialog_, owner);
    SendDlgItemMessageW(dialog_, IDC_PROGRESS_BAR, PBM_SETMARQUEE, TRUE, kMarqueeStepMs);
    ShowWindow(dialog_, SW_SHOW);
    SetForegroundWindow(dialog_);
}

ProgressDialog::~ProgressDialog() { DestroyWindow(dialog_); }

void ProgressDialog::setText(int control, const std::wstring& text) {
    HWND item = GetDlgItem(dialog_, control);
    // One extra slot for the terminator; the resize then trims to the count GetWindowTextW
    // returns, so the terminator is not compared.
    std::wstring shown(static_cast<std::size_t>(GetWindowTextLengthW(item)) + 1, L'\0');
    shown.resize(static_cast<std::size_t>(GetWindowTextW(item, shown.data(), static_cast<int>(shown.size()))));
    // Unchanged text is not set again, so that the dialog does not flicker.
    if (shown != text) {
        SetWindowTextW(item, text.c_str());
    }
}

void ProgressDialog::show(const ui::DropProgress& progress) {
    setText(IDC_PROGRESS_COUNT, wide(progressCountText(progress)));
    setText(IDC_PROGRESS_PATH, cancelled_ ? std::wstring(kCancelling) : wide(progress.currentPath));
    // A zero total keeps the marquee rather than setting an empty range.
    if (progress.total && *progress.total > 0) {
        HWND bar = GetDlgItem(dialog_, IDC_PROGRESS_BAR);
        // The marquee style is stopped and removed only once; later reports only move the bar.
        if (!barCounts_) {
            SendMessageW(bar, PBM_SETMARQUEE, FALSE, 0);
            SetWindowLongPtrW(bar, GWL_STYLE, GetWindowLongPtrW(bar, GWL_STYLE) & ~LONG_PTR{PBS_MARQUEE});
            barCounts_ = true;
        }
        SendMessageW(bar, PBM_SETRANGE32, 0, clampedInt(*progress.total));
        SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(clampedInt(progress.filesRead)), 0);
    }
}

void ProgressDialog::cancel() {
    // The greyed button stops clicks, but Escape and the close box still send IDCANCEL, so this
    // guard keeps onCancel to a single run.
    if (cancelled_) {
        return;
    }
    cancelled_ = true;
    // The reading stops after the image at hand; the dialog closes when it has.
    EnableWindow(GetDlgItem(dialog_, IDCANCEL), FALSE);
    setText(IDC_PROGRESS_PATH, kCancelling);
    onCancel_();
}

INT_PTR CALLBACK ProgressDialog::dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // Messages that arrive before WM_INITDIALOG find no pointer yet and get the default
        // handling below.
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        return TRUE;  // the focus to the first control that takes it: Cancel
    }
    auto* self = reinterpret_cast<ProgressDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (self == nullptr) {
        return FALSE;
    }
    // Escape, and the close box, come as IDCANCEL too.
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        try {
            self->cancel();
        } catch (...) {
            // onCancel reports its own errors; nothing may cross into the system.
        }
        return TRUE;
    }
    return FALSE;
}

}  // namespace quarrow::win32
