#pragma once
// The system's own Find dialog (FindTextW), as the system's own editor shows it: "Find what",
// "Match whole word only", "Match case", Up and Down, Find Next and Cancel, with a line added
// under the field that says how many matches the listing holds and in how many reports.
// Modeless: its owner's message loop runs it (isDialogMessage), and the owner hears of
// Find Next and of its closing through the FINDMSGSTRING message.

#include <windows.h>
#include <commdlg.h>

#include <array>
#include <functional>
#include <string>

#include "quarrow/ui/ListingSearch.h"

namespace quarrow::win32 {

class FindDialog {
public:
    // onSearchChanged runs when the field's text or a box changes, for the count.
    explicit FindDialog(std::function<void()> onSearchChanged);
    ~FindDialog();
    FindDialog(const FindDialog&) = delete;
    FindDialog& operator=(const FindDialog&) = delete;

    // The registered FINDMSGSTRING message, which the owner's window procedure answers.
    static UINT findMessage();

    // Opens the dialog over owner, text in its field and selected; if it is open, it takes
    // the keyboard again. Throws if the system cannot create it.
    void open(HWND owner, std::u16string_view text);
    bool isOpen() const { return dialog_ != nullptr; }
    HWND handle() const { return dialog_; }

    // What to look for: what the dialog shows while it is open, else what it last said.
    std::u16string text() const;
    ui::FindOptions options() const;
    ui::FindDirection direction() const;

    void showCount(const std::wstring& count);
    // While a drop is read the dialog takes no input and shows no count.
    void setEnabled(bool enabled);

    enum class Request { None, FindNext, Closed };
    // What a FINDMSGSTRING message with this lParam asks; Closed once the dialog has gone.
    Request take(LPARAM lParam);

    bool isDialogMessage(MSG& msg) const { return dialog_ != nullptr && IsDialogMessageW(dialog_, &msg) != FALSE; }

private:
    static UINT_PTR CALLBACK hookProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    void addCountLine(HWND dialog);
    void rememberSearch();

    std::function<void()> onSearchChanged_;
    std::array<wchar_t, 256> findWhat_{};
    FINDREPLACEW request_{};
    HWND dialog_ = nullptr;
    HWND count_ = nullptr;
};

}  // namespace quarrow::win32
