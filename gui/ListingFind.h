#pragma once
// Find in the listing: Ctrl+F opens the Find dialog, F3 and Shift+F3 find the next and the
// previous match of the last text, with the dialog open or closed. A match is selected in
// the listing and scrolled into view; Escape closes the dialog and gives the listing back
// the focus, the match still selected, so that typing replaces it. Find only selects: the
// listing's text and what Save List writes stay as they were.
//
// The search runs over a copy of the listing's text (ui::ListingSearch), kept up to date
// with each change of the document, so that neither a search nor the count as it is typed
// copies a listing of a million lines.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <optional>

#include "quarrow/ui/ListingSearch.h"

class QAction;
class QPlainTextEdit;
class QWidget;

namespace quarrow {

class FindDialog;
class Prompts;

class ListingFind : public QObject {
    Q_OBJECT

public:
    // Finds in listing, whose window takes the keys; boxes are run through prompts.
    ListingFind(QPlainTextEdit& listing, Prompts& prompts, QWidget& window);
    ~ListingFind() override;
    ListingFind(const ListingFind&) = delete;
    ListingFind& operator=(const ListingFind&) = delete;

    // False while a drop is read: the keys do nothing, and the open dialog's Find Next and
    // count wait, greyed.
    void setEnabled(bool enabled);

public slots:
    // Ctrl+F. A selection of one line of the listing starts the field.
    void openDialog();
    // F3: the next match in the dialog's direction; Shift+F3: in the other one. Without a
    // text to look for, the dialog opens.
    void findNext();
    void findPrevious();

private slots:
    void followListing(int position, int removed, int added);
    void takeAppendedText();
    void findFromDialog();
    void updateCount();
    void scheduleCount();
    void returnToListing();

private:
    void showDialog();
    ui::FindDirection direction() const;
    void find(ui::FindDirection direction);
    void showCount();
    void takeChange(int position, int removed, int added);
    void takeAppended();
    void copyWholeListing();
    FindDialog& dialog();

    QPlainTextEdit& listing_;
    Prompts& prompts_;
    QWidget& window_;
    QAction* findAction_;
    QAction* findNextAction_;
    QAction* findPreviousAction_;
    QPointer<FindDialog> dialog_;  // made when first opened
    QTimer countLater_;            // the count after the listing changed, once per change burst
    ui::ListingSearch search_;
    // Reports appended at the listing's end from this position on, not yet in search_: taken
    // in one go once the appending pauses, or before a search, rather than one by one.
    std::optional<int> appendedFrom_;
    QTimer appendedLater_;
    bool enabled_ = true;
};

}  // namespace quarrow
