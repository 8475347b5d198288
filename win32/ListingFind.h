#pragma once
// Find in the Win32 window's listing: Ctrl+F opens the system's Find dialog (FindDialog), F3
// and Shift+F3 find the next and the previous match of the last text, with the dialog open
// or closed. A match is selected in the listing and scrolled into view; Escape closes the
// dialog and the listing has the keyboard again, the match still selected, so that typing
// replaces it. Find only selects: the listing's text and what Save List writes stay as they
// were. The search runs over a copy of the listing's text kept edit by edit
// (ui::ListingSearch).

#include <windows.h>

#include <functional>
#include <string>

#include "FindDialog.h"
#include "quarrow/ui/ListingRuns.h"
#include "quarrow/ui/ListingSearch.h"

namespace quarrow::win32 {

class ListingFind {
public:
    // The commands of the keys Ctrl+F, F3 and Shift+F3, in the owner's WM_COMMAND.
    static constexpr WORD kFindCommand = 0x7F01;
    static constexpr WORD kFindNextCommand = 0x7F02;
    static constexpr WORD kFindPreviousCommand = 0x7F03;

    // owner: the window, which takes the keys and the dialog's messages. listing: where the
    // window keeps its listing control (Clear List puts a new one there). Boxes are titled
    // title; errors go to showError.
    ListingFind(HWND owner, const HWND& listing, std::string title, std::function<void(const std::string&)> showError);
    ~ListingFind();
    ListingFind(const ListingFind&) = delete;
    ListingFind& operator=(const ListingFind&) = delete;

    // For the message loop: Ctrl+F, F3 and Shift+F3, then the dialog's own keyboard.
    bool translate(MSG& msg);
    // The owner's WM_COMMAND from a key of translate; false for other commands.
    bool onCommand(WORD command);
    // The owner's FINDMSGSTRING message.
    static UINT findMessage() { return FindDialog::findMessage(); }
    void onFindMessage(LPARAM lParam);

    // The listing changed by edit; text is the whole listing now.
    void listingChanged(const ui::TextEdit& edit, std::u16string_view text);
    // False while a drop is read: the keys do nothing, and the open dialog waits, greyed.
    void setEnabled(bool enabled);

private:
    void openDialog();
    void find(ui::FindDirection direction);
    void updateCount() noexcept;

    HWND owner_;
    const HWND& listing_;
    std::string title_;
    std::function<void(const std::string&)> showError_;
    HACCEL keys_ = nullptr;
    FindDialog dialog_;
    ui::ListingSearch search_;
    bool enabled_ = true;
};

}  // namespace quarrow::win32
