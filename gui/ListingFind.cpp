/*
 * Joins the window's Find keys and the Find dialog to a search over ui::ListingSearch, a copy of
 * the listing's text to which each document change is applied. Edits are spliced in where they
 * happen; text appended at the end is collected and taken in one go, on a zero-interval timer or
 * before a search or count needs it. A change that cannot be spliced, or a copy whose size then
 * differs from the document's, rebuilds the copy from every block. Searches start from the
 * listing's selection and select the match.
 */
#include "ListingFind.h"

#include <QAction>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStringView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <string_view>

#include "FindDialog.h"
#include "Prompts.h"
#include "TApplication.h"

namespace quarrow {
namespace {

// A view over the string's UTF-16 units with no copy: it is valid only while text lives unchanged.
std::u16string_view unitsOf(const QString& text) {
    return {QStringView(text).utf16(), static_cast<std::size_t>(text.size())};
}

// The units of the document from position on, length of them; a block's end is U+2029.
QString documentText(QTextDocument& document, int position, int length) {
    QTextCursor cursor(&document);
    cursor.setPosition(position);
    cursor.setPosition(position + length, QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

// The document's text without its closing paragraph separator, which no cursor can select.
int textLength(const QTextDocument& document) { return document.characterCount() - 1; }

// Only a selection with no listing line break seeds the Find field.
bool isOneLine(const QString& text) {
    return std::none_of(text.begin(), text.end(), [](QChar unit) { return ui::isListingLineBreak(unit.unicode()); });
}

// Qt does not let exceptions pass through its code: a handler's error is shown from here.
template <typename Handler>
void handled(Handler handler) {
    try {
        handler();
    } catch (...) {
        showError(std::current_exception());
    }
}

// The action belongs to the window, and its WindowShortcut context makes the key work wherever the
// focus is in that window.
QAction* windowKey(QWidget& window, const QKeySequence& key, const char* name) {
    auto* action = new QAction(&window);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    window.addAction(action);
    return action;
}

}  // namespace

ListingFind::ListingFind(QPlainTextEdit& listing, Prompts& prompts, QWidget& window)
    : QObject(&window),
      listing_(listing),
      prompts_(prompts),
      window_(window),
      findAction_(windowKey(window, QKeySequence(Qt::CTRL | Qt::Key_F), "findAction")),
      findNextAction_(windowKey(window, QKeySequence(Qt::Key_F3), "findNextAction")),
      findPreviousAction_(windowKey(window, QKeySequence(Qt::SHIFT | Qt::Key_F3), "findPreviousAction")) {
    setObjectName(QStringLiteral("ListingFind"));
    connect(findAction_, &QAction::triggered, this, &ListingFind::openDialog);
    connect(findNextAction_, &QAction::triggered, this, &ListingFind::findNext);
    connect(findPreviousAction_, &QAction::triggered, this, &ListingFind::findPrevious);
    // Zero-interval single-shot timers run once control is back in the event loop, so a burst of
    // starts gives a single run.
    countLater_.setSingleShot(true);
    countLater_.setInterval(0);
    connect(&countLater_, &QTimer::timeout, this, &ListingFind::updateCount);
    appendedLater_.setSingleShot(true);
    appendedLater_.setInterval(0);
    connect(&appendedLater_, &QTimer::timeout, this, &ListingFind::takeAppendedText);
    // The copy is made before following contentsChange, so every later change applies to a copy
    // that matches the document.
    copyWholeListing();
    connect(listing_.document(), &QTextDocument::contentsChange, this, &ListingFind::followListing);
}

ListingFind::~ListingFind() = default;

void ListingFind::setEnabled(bool enabled) {
    enabled_ = enabled;
    for (QAction* action : {findAction_, findNextAction_, findPreviousAction_}) {
        action->setEnabled(enabled);
    }
    if (dialog_) {
        dialog_->setFindingEnabled(enabled);
        // On enabling, the count is worked out again, since the listing may have changed while it
        // was hidden.
        if (enabled) {
            showCount();
        } else {
            dialog_->showCount(QString());
        }
    }
}

FindDialog& ListingFind::dialog() {
    // Made on first use; dialog_ is a QPointer, so a deleted dialog is made again.
    if (!dialog_) {
        dialog_ = new FindDialog(&window_);
        // The dialog's window takes the same keys as the listing's.
        for (QAction* action : {findAction_, findNextAction_, findPreviousAction_}) {
            dialog_->addAction(action);
        }
        connect(dialog_, &FindDialog::findNextRequested, this, &ListingFind::findFromDialog);
        connect(dialog_, &FindDialog::searchChanged, this, &ListingFind::updateCount);
        connect(dialog_, &QDialog::rejected, this, &ListingFind::returnToListing);
    }
    return *dialog_;
}

void ListingFind::openDialog() {
    handled([this] { showDialog(); });
}

void ListingFind::showDialog() {
    if (!enabled_) {
        return;
    }
    FindDialog& findDialog = dialog();
    const QString selected = listing_.textCursor().selectedText();
    // Without a one-line selection the field keeps the last text looked for.
    findDialog.setText(!selected.isEmpty() && isOneLine(selected) ? selected : findDialog.text());
    findDialog.setFindingEnabled(true);
    showCount();
    findDialog.showOverListing();
}

ui::FindDirection ListingFind::direction() const {
    return dialog_ ? dialog_->direction() : ui::FindDirection::Down;
}

void ListingFind::findNext() {
    handled([this] { find(direction()); });
}

void ListingFind::findPrevious() {
    handled([this] {
        // Shift+F3 runs opposite to the dialog's direction, or Up when no dialog exists.
        find(direction() == ui::FindDirection::Down ? ui::FindDirection::Up : ui::FindDirection::Down);
    });
}

void ListingFind::findFromDialog() { findNext(); }

void ListingFind::find(ui::FindDirection direction) {
    if (!enabled_) {
        return;
    }
    if (!dialog_ || dialog_->text().isEmpty()) {
        showDialog();
        return;
    }
    // Reports appended but not yet taken must be in the copy, or a match among them would be
    // missed.
    takeAppended();
    const QString text = dialog_->text();
    const QTextCursor cursor = listing_.textCursor();
    // Down starts at the selection's end, Up at its start, so the selected match is not found
    // again: with 10..15 selected, Down searches from 15, Up from 10.
    const int from = direction == ui::FindDirection::Down ? cursor.selectionEnd() : cursor.selectionStart();
    const std::optional<ui::TextMatch> match =
        search_.find(unitsOf(text), dialog_->options(), direction, static_cast<std::size_t>(from));
    if (!match) {
        QMessageBox box(QMessageBox::Information, applicationTitle(),
                        QString::fromStdString(ui::cannotFindText(unitsOf(text))), QMessageBox::Ok,
                        dialog_->isVisible() ? static_cast<QWidget*>(dialog_) : &window_);
        box.setObjectName(QStringLiteral("CannotFind"));
        prompts_.exec(box);
        return;
    }
    QTextCursor selection(listing_.document());
    selection.setPosition(static_cast<int>(match->start));
    selection.setPosition(static_cast<int>(match->start + match->length), QTextCursor::KeepAnchor);
    listing_.setTextCursor(selection);
    listing_.ensureCursorVisible();
}

void ListingFind::updateCount() {
    handled([this] { showCount(); });
}

void ListingFind::showCount() {
    if (!dialog_ || !enabled_) {
        return;
    }
    // Counting after taking appended text includes the latest reports; an empty field shows no
    // count.
    takeAppended();
    const QString text = dialog_->text();
    dialog_->showCount(text.isEmpty()
                           ? QString()
                           : QString::fromStdString(ui::matchCountText(search_.count(unitsOf(text), dialog_->options()))));
}

// Once the listing has taken a change, and only while the dialog shows its count.
void ListingFind::scheduleCount() {
    if (dialog_ && dialog_->isVisible() && enabled_) {
        countLater_.start();
    }
}

// Escape or Cancel: the listing has the focus again, its selection as it was.
void ListingFind::returnToListing() {
    window_.activateWindow();
    listing_.setFocus(Qt::OtherFocusReason);
}

void ListingFind::followListing(int position, int removed, int added) {
    handled([this, position, removed, added] { takeChange(position, removed, added); });
}

void ListingFind::takeChange(int position, int removed, int added) {
    QTextDocument& document = *listing_.document();
    // Example: inserting "abc" into an empty document may report position 0, added 4, removed 1;
    // length is 3, beyond is 1, leaving added 3 and removed 0.
    const int length = textLength(document);
    // Qt counts the closing paragraph separator into some changes (the first insertion into an
    // empty document, for one): the same units more on both sides, which are taken off.
    const int beyond = std::max(0, position + added - length);
    added -= beyond;
    removed -= beyond;
    // A pure insertion ending exactly at the document's end is deferred when an append already
    // waits or it starts where the copy ends, so the copy was in step up to there.
    const bool appendedAtEnd = position >= 0 && removed == 0 && added > 0 && position + added == length;
    if (appendedAtEnd && (appendedFrom_ || static_cast<std::size_t>(position) == search_.size())) {
        // A drop appends its reports one by one: they are taken together.
        if (!appendedFrom_) {
            // Only the first append's position is kept: takeAppended reads from there to the
            // document's current end, covering the later ones.
            appendedFrom_ = position;
        }
        appendedLater_.start();
        return;
    }
    // An edit while appended text waits is taken with it, from the whole listing.
    if (appendedFrom_ || position < 0 || added < 0 || removed < 0 ||
        static_cast<std::size_t>(position) > search_.size()) {
        copyWholeListing();
    } else {
        search_.replace(static_cast<std::size_t>(position), static_cast<std::size_t>(removed),
                        unitsOf(documentText(document, position, added)));
        // A copy whose size differs from the document's is out of step, so it is rebuilt.
        if (search_.size() != static_cast<std::size_t>(length)) {
            copyWholeListing();
        }
    }
    scheduleCount();
}

void ListingFind::takeAppendedText() {
    handled([this] { takeAppended(); });
}

void ListingFind::takeAppended() {
    if (!appendedFrom_) {
        return;
    }
    // The pending state is cleared before reading, so the timer cannot take the same text a second
    // time.
    const int from = *appendedFrom_;
    appendedFrom_.reset();
    appendedLater_.stop();
    QTextDocument& document = *listing_.document();
    const int length = textLength(document);
    search_.replace(search_.size(), 0, unitsOf(documentText(document, from, length - from)));
    if (search_.size() != static_cast<std::size_t>(length)) {
        copyWholeListing();
    }
    scheduleCount();
}

void ListingFind::copyWholeListing() {
    appendedFrom_.reset();
    appendedLater_.stop();
    QTextDocument& document = *listing_.document();
    QString text;
    text.reserve(textLength(document));
    // Blocks are joined with U+2029, as selectedText marks a block's end, so positions in the copy
    // equal positions in the document.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin()) {
            text += QChar::ParagraphSeparator;
        }
        text += block.text();
    }
    search_.assign(unitsOf(text));
}

}  // namespace quarrow
