/*
 * Ties Find to the listing through an accelerator table for Ctrl+F, F3 and Shift+F3, a FindDialog,
 * and search_, a copy of the listing's text that listingChanged keeps in step. The owner routes
 * messages through translate, commands through onCommand and FINDMSGSTRING through onFindMessage.
 * find takes the text and options from the dialog, searches from the selection's edge, then
 * selects the match and scrolls to it. setEnabled switches all of it off while a drop is read,
 * blanking the count.
 */
#include "ListingFind.h"

#include <richedit.h>

#include <array>
#include <stdexcept>

#include "WideText.h"
#include "quarrow/ui/ErrorText.h"

namespace quarrow::win32 {
namespace {

HACCEL createKeys() {
    std::array<ACCEL, 3> keys{{
        {FVIRTKEY | FCONTROL, 'F', ListingFind::kFindCommand},
        {FVIRTKEY, VK_F3, ListingFind::kFindNextCommand},
        {FVIRTKEY | FSHIFT, VK_F3, ListingFind::kFindPreviousCommand},
    }};
    // Throws if the table cannot be made, so the constructor fails with it.
    HACCEL table = CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size()));
    if (table == nullptr) {
        throw std::runtime_error("Cannot create the Find keys");
    }
    return table;
}

bool isOneLine(std::u16string_view text) {
    for (const char16_t unit : text) {
        // Any line break rules a selection out as the search text.
        if (ui::isListingLineBreak(unit)) {
            return false;
        }
    }
    return true;
}

}  // namespace

ListingFind::ListingFind(HWND owner, const HWND& listing, std::string title,
                         std::function<void(const std::string&)> showError)
    : owner_(owner),
      listing_(listing),
      title_(std::move(title)),
      showError_(std::move(showError)),
      keys_(createKeys()),
      dialog_([this] { updateCount(); }) {}

ListingFind::~ListingFind() { DestroyAcceleratorTable(keys_); }

bool ListingFind::translate(MSG& msg) {
    // The keys work in the window and in the dialog alike.
    const bool ours = msg.hwnd == owner_ || IsChild(owner_, msg.hwnd) ||
                      (dialog_.isOpen() && (msg.hwnd == dialog_.handle() || IsChild(dialog_.handle(), msg.hwnd)));
    // A matching key becomes a WM_COMMAND sent to owner_, which then reaches onCommand.
    if (ours && TranslateAcceleratorW(owner_, keys_, &msg) != 0) {
        return true;
    }
    // Otherwise the dialog gets its own keyboard handling, such as Tab and Enter.
    return dialog_.isDialogMessage(msg);
}

bool ListingFind::onCommand(WORD command) {
    switch (command) {
    case kFindCommand:
        openDialog();
        return true;
    case kFindNextCommand:
        find(dialog_.direction());
        return true;
    case kFindPreviousCommand:
        // Shift+F3 searches against the dialog's direction.
        find(dialog_.direction() == ui::FindDirection::Down ? ui::FindDirection::Up : ui::FindDirection::Down);
        return true;
    default:
        return false;
    }
}

void ListingFind::onFindMessage(LPARAM lParam) {
    switch (dialog_.take(lParam)) {
    case FindDialog::Request::FindNext:
        find(dialog_.direction());
        break;
    case FindDialog::Request::Closed:
        // The window is activated next and gives the keyboard back to the listing, which had it.
        SetFocus(listing_);
        break;
    case FindDialog::Request::None:
        break;
    }
}

// A selection of one line starts the field. The listing takes the keyboard first, so that
// it has it again when the dialog closes; its selection shows while the dialog has it.
void ListingFind::openDialog() {
    if (!enabled_) {
        return;
    }
    CHARRANGE selection{};
    SendMessageW(listing_, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    std::u16string text = dialog_.text();
    // Only a non-empty selection is taken from search_, by its UTF-16 offsets; if it spans lines,
    // the last search stays in the field.
    if (selection.cpMax > selection.cpMin) {
        const std::u16string selected = search_.text(static_cast<std::size_t>(selection.cpMin),
                                                     static_cast<std::size_t>(selection.cpMax - selection.cpMin));
        if (isOneLine(selected)) {
            text = selected;
        }
    }
    // ECO_NOHIDESEL keeps the selection visible while the dialog holds the keyboard.
    SendMessageW(listing_, EM_SETOPTIONS, ECOOP_OR, ECO_NOHIDESEL);
    SetFocus(listing_);
    dialog_.open(owner_, text);
}

void ListingFind::find(ui::FindDirection direction) {
    if (!enabled_) {
        return;
    }
    const std::u16string text = dialog_.text();
    if (text.empty()) {
        // With nothing to look for, the dialog opens instead.
        openDialog();
        return;
    }
    CHARRANGE selection{};
    SendMessageW(listing_, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    // Down starts at the selection's end and Up at its start, so the current match is not found
    // again. With 10–15 selected, Down starts at 15 and Up at 10.
    const LONG from = direction == ui::FindDirection::Down ? selection.cpMax : selection.cpMin;
    const std::optional<ui::TextMatch> match =
        search_.find(text, dialog_.options(), direction, static_cast<std::size_t>(std::max<LONG>(from, 0)));
    if (!match) {
        const std::wstring message = wide(ui::cannotFindText(text));
        // The box is owned by the dialog when it is open, so it shows over the dialog.
        MessageBoxW(dialog_.isOpen() ? dialog_.handle() : owner_, message.c_str(), wide(title_).c_str(),
                    MB_OK | MB_ICONINFORMATION);
        return;
    }
    CHARRANGE found{static_cast<LONG>(match->start), static_cast<LONG>(match->start + match->length)};
    SendMessageW(listing_, EM_SETOPTIONS, ECOOP_OR, ECO_NOHIDESEL);
    SendMessageW(listing_, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&found));
    SendMessageW(listing_, EM_SCROLLCARET, 0, 0);
}

void ListingFind::updateCount() noexcept {
    try {
        if (!dialog_.isOpen()) {
            return;
        }
        const std::u16string text = dialog_.text();
        // The count is blank while disabled or when the field is empty.
        dialog_.showCount(!enabled_ || text.empty() ? std::wstring()
                                                    : wide(ui::matchCountText(search_.count(text, dialog_.options()))));
    } catch (...) {
        // Errors go to showError_ instead of escaping, since this runs from the dialog's hook.
        showError_(ui::messageOf(std::current_exception()));
    }
}

void ListingFind::listingChanged(const ui::TextEdit& edit, std::u16string_view text) {
    // Mirrors the edit: at=5, removed=2, inserted=3 drops two units at 5 and inserts text[5..8)
    // from the listing's new text.
    search_.replace(edit.at, edit.removed, text.substr(edit.at, edit.inserted));
    if (enabled_) {
        updateCount();
    }
}

void ListingFind::setEnabled(bool enabled) {
    enabled_ = enabled;
    dialog_.setEnabled(enabled);
    // Always refreshes, so disabling blanks the count and enabling recounts.
    updateCount();
}

}  // namespace quarrow::win32
