#pragma once
// The Find dialog: "Find what", how many matches the listing holds and in how many reports,
// "Match whole word only", "Match case", the direction, Find Next and Cancel. Modeless: the
// listing stays usable behind it. It only asks; ListingFind searches.

#include <QDialog>

#include "quarrow/ui/ListingSearch.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quarrow {

class FindDialog : public QDialog {
    Q_OBJECT

public:
    explicit FindDialog(QWidget* parent = nullptr);

    QString text() const;
    // Puts text in the field, all of it selected, ready to be typed over.
    void setText(const QString& text);
    // Shows the dialog with the keyboard in the field.
    void showOverListing();
    ui::FindOptions options() const;
    ui::FindDirection direction() const;

    // The count beside the field; empty shows none.
    void showCount(const QString& count);
    // While a drop is read, Find Next and the count wait, greyed.
    void setFindingEnabled(bool enabled);

signals:
    // Find Next was pressed, or Enter in the dialog.
    void findNextRequested();
    // What to look for changed: the text or one of the options.
    void searchChanged();

private slots:
    void updateFindNext();

private:
    QLineEdit* findWhat_;
    QLabel* count_;
    QCheckBox* wholeWord_;
    QCheckBox* matchCase_;
    QRadioButton* up_;
    QRadioButton* down_;
    QPushButton* findNext_;
    QPushButton* cancel_;
    bool findingEnabled_ = true;
};

}  // namespace quarrow
