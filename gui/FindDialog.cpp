/*
 * Builds the Find dialog's widgets and layout, and turns its buttons, field and options into the
 * findNextRequested and searchChanged signals that its owner answers. It keeps no search state of
 * its own beyond the field, the two options, the direction and whether finding is enabled. Each
 * edit of the field and each toggle of an option emits searchChanged, while the direction is only
 * read when asked for.
 */
#include "FindDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>


namespace quarrow {

// The direction buttons are made without a parent; adding them to the layout installed on the
// group box makes them its children, so they are deleted with the dialog.
FindDialog::FindDialog(QWidget* parent)
    : QDialog(parent),
      findWhat_(new QLineEdit(this)),
      count_(new QLabel(this)),
      wholeWord_(new QCheckBox(QStringLiteral("Match &whole word only"), this)),
      matchCase_(new QCheckBox(QStringLiteral("Match &case"), this)),
      up_(new QRadioButton(QStringLiteral("&Up"))),
      down_(new QRadioButton(QStringLiteral("&Down"))),
      findNext_(new QPushButton(QStringLiteral("&Find Next"), this)),
      cancel_(new QPushButton(QStringLiteral("Cancel"), this)) {
    setObjectName(QStringLiteral("FindDialog"));
    setWindowTitle(QStringLiteral("Find"));
    setModal(false);
    findWhat_->setObjectName(QStringLiteral("findWhat"));
    count_->setObjectName(QStringLiteral("matchCount"));
    wholeWord_->setObjectName(QStringLiteral("matchWholeWord"));
    matchCase_->setObjectName(QStringLiteral("matchCase"));
    up_->setObjectName(QStringLiteral("directionUp"));
    down_->setObjectName(QStringLiteral("directionDown"));
    findNext_->setObjectName(QStringLiteral("findNext"));
    cancel_->setObjectName(QStringLiteral("cancel"));

    auto* label = new QLabel(QStringLiteral("Fi&nd what:"), this);
    label->setObjectName(QStringLiteral("findWhatLabel"));
    label->setBuddy(findWhat_);
    // Down starts checked, so direction() reports Down until the user picks Up.
    down_->setChecked(true);
    auto* direction = new QGroupBox(QStringLiteral("Direction"), this);
    auto* directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(up_);
    directionLayout->addWidget(down_);
    // Enter anywhere in the dialog finds the next match.
    findNext_->setDefault(true);

    auto* layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0);
    layout->addWidget(findWhat_, 0, 1, 1, 2);
    layout->addWidget(findNext_, 0, 3);
    layout->addWidget(count_, 1, 1, 1, 2);
    layout->addWidget(cancel_, 1, 3);
    layout->addWidget(wholeWord_, 2, 0, 1, 2);
    layout->addWidget(matchCase_, 3, 0, 1, 2);
    layout->addWidget(direction, 2, 2, 2, 1);
    layout->setColumnStretch(1, 1);
    // The dialog takes its layout's size and cannot be resized; the field's minimum of 28 average
    // characters, 196 pixels at 7 pixels a character, sets its width.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    findWhat_->setMinimumWidth(fontMetrics().averageCharWidth() * 28);

    connect(findNext_, &QPushButton::clicked, this, &FindDialog::findNextRequested);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Both connections take the same signal: one refreshes the button, the other tells the owner
    // to recount.
    connect(findWhat_, &QLineEdit::textChanged, this, &FindDialog::updateFindNext);
    connect(findWhat_, &QLineEdit::textChanged, this, &FindDialog::searchChanged);
    connect(wholeWord_, &QCheckBox::toggled, this, &FindDialog::searchChanged);
    connect(matchCase_, &QCheckBox::toggled, this, &FindDialog::searchChanged);
    // The field starts empty, so Find Next starts disabled until something is typed.
    updateFindNext();
}

QString FindDialog::text() const { return findWhat_->text(); }

void FindDialog::setText(const QString& text) {
    findWhat_->setText(text);
    findWhat_->selectAll();
}

void FindDialog::showOverListing() {
    show();
    raise();
    activateWindow();
    findWhat_->setFocus(Qt::ActiveWindowFocusReason);
}

// The braced values go to ui::FindOptions' members in declaration order: match case first, whole
// word second.
ui::FindOptions FindDialog::options() const { return ui::FindOptions{matchCase_->isChecked(), wholeWord_->isChecked()}; }

ui::FindDirection FindDialog::direction() const {
    return up_->isChecked() ? ui::FindDirection::Up : ui::FindDirection::Down;
}

void FindDialog::showCount(const QString& count) { count_->setText(count); }

void FindDialog::setFindingEnabled(bool enabled) {
    // The flag is kept because updateFindNext also runs on every text change and must still honour
    // it.
    findingEnabled_ = enabled;
    count_->setEnabled(enabled);
    updateFindNext();
}

// Nothing to look for, or a drop being read: Find Next waits.
void FindDialog::updateFindNext() { findNext_->setEnabled(findingEnabled_ && !findWhat_->text().isEmpty()); }

}  // namespace quarrow
