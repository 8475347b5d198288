#pragma once
// The dialog shown while a long drop is read: images read so far, the files' total once it is
// known, the path at hand, and Cancel (Escape too). It is owned by the window, so it stays
// over it, but it leaves the window enabled: a disabled window's close box does nothing and
// the window manager's close request is dropped, and closing the window must cancel the drop.
// The window itself refuses drops and greys the commands that wait while it reads. The
// dialog is modeless to the message loop: the owner's loop keeps running, so the drop's
// reports still arrive and the window still paints.

#include <windows.h>

#include <functional>
#include <string>

#include "quarrow/ui/DropReading.h"

namespace quarrow::win32 {

class ProgressDialog {
public:
    // Shows the dialog centred over owner; onCancel runs when Cancel or Escape is pressed or
    // the dialog's close box is clicked, once. Throws if the dialog cannot be created.
    ProgressDialog(HINSTANCE instance, HWND owner, std::function<void()> onCancel);
    ~ProgressDialog();
    ProgressDialog(const ProgressDialog&) = delete;
    ProgressDialog& operator=(const ProgressDialog&) = delete;

    void show(const ui::DropProgress& progress);

    // The dialog's keyboard (Tab, Escape, Enter), for the message loop.
    bool isDialogMessage(MSG& msg) const { return IsDialogMessageW(dialog_, &msg) != FALSE; }

private:
    static INT_PTR CALLBACK dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    void cancel();
    void setText(int control, const std::wstring& text);

    HWND dialog_ = nullptr;
    std::function<void()> onCancel_;
    bool cancelled_ = false;
    bool barCounts_ = false;  // the bar counts files, rather than moving to and fro
};

// "3 images read", and once the files' total is known ", 2 of 5 files".
std::string progressCountText(const ui::DropProgress& progress);

}  // namespace quarrow::win32
