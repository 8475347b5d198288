// Find in the listing: the dialog and its keys, the match selected and scrolled to, the wrap
// round the listing's ends, the count as it is typed, Match case and Match whole word only,
// the box for a text that is nowhere, Escape back to the listing, the listing's saved bytes
// untouched, and Find waiting while a drop is read.

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QtTest/QtTest>

#include <filesystem>
#include <memory>

#include "DragDrop.h"
#include "FindDialog.h"
#include "GuiTestSupport.h"
#include "ListingText.h"

using quarrow::FindDialog;
using quarrow::TForm1;
using namespace quarrow::testing;

namespace {

// A disk whose label and names share "zeta" with the work disk's docs/Zeta, in other cases
// and inside longer words.
ImageBuilder zetaDisk() {
    ImageBuilder disk("ZETA");
    disk.addFile(quarrow::layout::kRootBlock, "zeta", 1);
    disk.addFile(quarrow::layout::kRootBlock, "zetas", 1);
    return disk;
}

// Names as the listing shows them: a control byte as its escape, Latin-1 letters, a no-break space.
ImageBuilder shownDisk() {
    ImageBuilder disk("Shown");
    for (const char* name : {"ctl\x01name", "CAF\xC9", "nb\xA0sp"}) {
        disk.addFile(quarrow::layout::kRootBlock, name, 1);
    }
    return disk;
}

}  // namespace

class FindTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dialogHasTheFieldsOfAFindDialog();
    void listingStaysUsableBehindTheDialog();
    void oneLineSelectionStartsTheField_data();
    void oneLineSelectionStartsTheField();
    void enterSelectsTheNextMatchAndWraps();
    void upFindsThePreviousMatchAndWraps();
    void f3AndShiftF3FindWithTheDialogClosed();
    void f3WithoutATextOpensTheDialog();
    void matchIsScrolledIntoView();
    void countFollowsTheTextAsTyped();
    void matchCaseAndWholeWordChangeCountAndFind_data();
    void matchCaseAndWholeWordChangeCountAndFind();
    void textThatDoesNotOccurOpensTheBox();
    void escapeReturnsToTheListingAndTypingReplacesTheMatch();
    void findsTheTextAsTheListingShowsIt_data();
    void findsTheTextAsTheListingShowsIt();
    void findNeverChangesTheSavedBytes();
    void countFollowsEditsOfTheListing();
    void findWaitsWhileADropIsRead();

private:
    QPlainTextEdit& doc() { return *form_->findChild<QPlainTextEdit*>(QStringLiteral("doc")); }
    FindDialog* dialog() { return form_->findChild<FindDialog*>(QStringLiteral("FindDialog")); }
    template <typename Widget>
    Widget& inDialog(const char* name) {
        auto* widget = dialog()->findChild<Widget*>(QString::fromLatin1(name));
        if (widget == nullptr) {
            qFatal("the Find dialog has no %s", name);
        }
        return *widget;
    }
    QLineEdit& findWhat() { return inDialog<QLineEdit>("findWhat"); }
    QString count() { return inDialog<QLabel>("matchCount").text(); }

    // Ctrl+F in the listing; the dialog must then show and have the keyboard.
    void openDialog() {
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        doc().setFocus();
        QTest::keyClick(&doc(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(dialog() != nullptr);
        QVERIFY(dialog()->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(dialog()));
    }
    // Types text, one key event per character as a keyboard layout delivers them
    // (QTest::keyClicks knows ASCII keys only).
    static void type(QWidget& widget, const QString& text) {
        for (const QChar ch : text) {
            QTest::sendKeyEvent(QTest::Click, &widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }
    // Opens the dialog and types text into its field, over what it held.
    void lookFor(const QString& text) {
        openDialog();
        findWhat().selectAll();
        type(findWhat(), text);
        QCOMPARE(findWhat().text(), text);
    }
    void pressEnter() { QTest::keyClick(&findWhat(), Qt::Key_Return); }
    void escapeFromDialog() {
        QTest::keyClick(&findWhat(), Qt::Key_Escape);
        QTRY_VERIFY(!dialog()->isVisible());
        QTRY_VERIFY(form_->isActiveWindow());
    }
    void keyInListing(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    QString selected() { return doc().textCursor().selectedText(); }
    int selectionStart() { return doc().textCursor().selectionStart(); }
    // Where each occurrence of text starts in the listing, as the document counts positions.
    QList<int> occurrences(const QString& text, Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive) {
        QList<int> starts;
        const QString all = listingText();
        for (qsizetype at = all.indexOf(text, 0, sensitivity); at >= 0; at = all.indexOf(text, at + 1, sensitivity)) {
            starts.append(static_cast<int>(at));
        }
        return starts;
    }
    QString listingText() {
        QString text;
        for (QTextBlock block = doc().document()->begin(); block.isValid(); block = block.next()) {
            text += block.text() + QChar::ParagraphSeparator;
        }
        return text;
    }
    QByteArray saved() { return quarrow::listing::savedListing(*doc().document()).bytes; }

    std::unique_ptr<TempDir> files_;
    std::string work_;
    std::string zeta_;
    std::string shown_;
    std::unique_ptr<ApplicationPrompts> applicationPrompts_;
    std::unique_ptr<RecordingPrompts> prompts_;
    std::unique_ptr<TForm1> form_;
};

void FindTest::initTestCase() {
    files_ = std::make_unique<TempDir>();
    work_ = files_->write("work.adf", workDisk());
    zeta_ = files_->write("zeta.adf", zetaDisk());
    shown_ = files_->write("shown.adf", shownDisk());
}

// Two work disks and the zeta disk: "zeta" is in both work reports (docs/Zeta) and four
// times in the zeta disk's (its path, its label, /zeta and /zetas).
void FindTest::init() {
    applicationPrompts_ = std::make_unique<ApplicationPrompts>();
    prompts_ = std::make_unique<RecordingPrompts>();
    form_ = std::make_unique<TForm1>(*prompts_);
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    for (const std::string& image : {work_, zeta_, work_}) {
        form_->processFile(image);
    }
    QCoreApplication::sendPostedEvents();
    doc().moveCursor(QTextCursor::Start);
}

void FindTest::cleanup() {
    form_.reset();
    prompts_.reset();
    applicationPrompts_.reset();
}

void FindTest::dialogHasTheFieldsOfAFindDialog() {
    openDialog();
    FindDialog& find = *dialog();
    QCOMPARE(find.windowTitle(), QStringLiteral("Find"));
    QVERIFY(!find.isModal());
    QCOMPARE(find.parentWidget(), form_.get());
    const auto* label = find.findChild<QLabel*>(QStringLiteral("findWhatLabel"));
    QVERIFY(label != nullptr);
    QCOMPARE(label->text(), QStringLiteral("Fi&nd what:"));
    QCOMPARE(label->buddy(), &findWhat());
    QCOMPARE(inDialog<QCheckBox>("matchWholeWord").text(), QStringLiteral("Match &whole word only"));
    QCOMPARE(inDialog<QCheckBox>("matchCase").text(), QStringLiteral("Match &case"));
    QVERIFY(!inDialog<QCheckBox>("matchWholeWord").isChecked());
    QVERIFY(!inDialog<QCheckBox>("matchCase").isChecked());
    QCOMPARE(inDialog<QRadioButton>("directionUp").text(), QStringLiteral("&Up"));
    QCOMPARE(inDialog<QRadioButton>("directionDown").text(), QStringLiteral("&Down"));
    QVERIFY(inDialog<QRadioButton>("directionDown").isChecked());
    QCOMPARE(inDialog<QRadioButton>("directionUp").parentWidget()->metaObject()->className(), "QGroupBox");
    QPushButton& findNext = inDialog<QPushButton>("findNext");
    QCOMPARE(findNext.text(), QStringLiteral("&Find Next"));
    QVERIFY(findNext.isDefault());
    QCOMPARE(inDialog<QPushButton>("cancel").text(), QStringLiteral("Cancel"));
    // Nothing to look for yet: Find Next waits and there is no count.
    // The field has the dialog's keyboard (which window is active is the platform's to say).
    QCOMPARE(dialog()->focusWidget(), &findWhat());
    QVERIFY(!findNext.isEnabled());
    QCOMPARE(count(), QString());
    QTest::keyClicks(&findWhat(), QStringLiteral("zeta"));
    QVERIFY(findNext.isEnabled());
    // The count sits beside the field, under it.
    const QRect field = findWhat().geometry();
    const QRect counted = inDialog<QLabel>("matchCount").geometry();
    QCOMPARE(counted.left(), field.left());
    QVERIFY(counted.top() >= field.bottom());
}

void FindTest::listingStaysUsableBehindTheDialog() {
    lookFor(QStringLiteral("zeta"));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    doc().setFocus();
    doc().moveCursor(QTextCursor::End);
    QTest::keyClicks(&doc(), QStringLiteral("zeta"));
    QVERIFY(doc().toPlainText().endsWith(QStringLiteral("zeta")));
    QVERIFY(dialog()->isVisible());
    // The count takes in what was typed: a line of its own, so a report of its own.
    QTRY_COMPARE(count(), QStringLiteral("7 matches in 4 reports"));
}

void FindTest::oneLineSelectionStartsTheField_data() {
    QTest::addColumn<QString>("selection");  // a text of the listing, selected before Ctrl+F
    QTest::addColumn<QString>("field");
    QTest::newRow("one line") << QStringLiteral("docs/Zeta") << QStringLiteral("docs/Zeta");
    QTest::newRow("part of a line") << QStringLiteral("Label: W") << QStringLiteral("Label: W");
    // Lines of one report are parted by a line separator, reports by a paragraph's end.
    QTest::newRow("two lines of a report") << QStringLiteral("readme") + QChar::LineSeparator + QStringLiteral("       docs")
                                           << QStringLiteral("earlier");
    QTest::newRow("across two reports") << QStringLiteral("docs/Zeta") + QChar::ParagraphSeparator
                                        << QStringLiteral("earlier");
    QTest::newRow("nothing selected") << QString() << QStringLiteral("earlier");
}

void FindTest::oneLineSelectionStartsTheField() {
    QFETCH(QString, selection);
    QFETCH(QString, field);
    lookFor(QStringLiteral("earlier"));
    escapeFromDialog();
    QTextCursor cursor(doc().document());
    if (!selection.isEmpty()) {
        const int at = static_cast<int>(listingText().indexOf(selection));
        QVERIFY(at >= 0);
        cursor.setPosition(at);
        cursor.setPosition(at + static_cast<int>(selection.size()), QTextCursor::KeepAnchor);
    }
    doc().setTextCursor(cursor);
    openDialog();
    QCOMPARE(findWhat().text(), field);
    QCOMPARE(findWhat().selectedText(), field);  // typing replaces it
}

void FindTest::enterSelectsTheNextMatchAndWraps() {
    const QList<int> zetas = occurrences(QStringLiteral("zeta"));
    QCOMPARE(zetas.size(), 6);
    lookFor(QStringLiteral("ZETA"));
    for (int round = 0; round < 2; ++round) {  // the second round comes from wrapping at the end
        for (const int at : zetas) {
            pressEnter();
            QCOMPARE(selectionStart(), at);
            QCOMPARE(selected().toLower(), QStringLiteral("zeta"));
        }
    }
    QVERIFY(dialog()->isVisible());
    QVERIFY(prompts_->shown.empty());
}

void FindTest::upFindsThePreviousMatchAndWraps() {
    const QList<int> zetas = occurrences(QStringLiteral("zeta"));
    lookFor(QStringLiteral("zeta"));
    QTest::mouseClick(&inDialog<QRadioButton>("directionUp"), Qt::LeftButton);
    QVERIFY(inDialog<QRadioButton>("directionUp").isChecked());
    // From the start of the listing, Up wraps to its last match.
    for (qsizetype index = zetas.size() - 1; index >= 0; --index) {
        pressEnter();
        QCOMPARE(selectionStart(), zetas[index]);
    }
    pressEnter();
    QCOMPARE(selectionStart(), zetas.last());
}

void FindTest::f3AndShiftF3FindWithTheDialogClosed() {
    const QList<int> readmes = occurrences(QStringLiteral("readme"));
    QCOMPARE(readmes.size(), 2);
    lookFor(QStringLiteral("readme"));
    escapeFromDialog();
    QCOMPARE(QApplication::focusWidget(), &doc());
    keyInListing(Qt::Key_F3);
    QCOMPARE(selectionStart(), readmes[0]);
    keyInListing(Qt::Key_F3);
    QCOMPARE(selectionStart(), readmes[1]);
    keyInListing(Qt::Key_F3);
    QCOMPARE(selectionStart(), readmes[0]);  // wrapped
    keyInListing(Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(selectionStart(), readmes[1]);  // wrapped back
    keyInListing(Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(selectionStart(), readmes[0]);
    QVERIFY(!dialog()->isVisible());
    // With Up chosen, F3 goes up and Shift+F3 down.
    openDialog();
    QTest::mouseClick(&inDialog<QRadioButton>("directionUp"), Qt::LeftButton);
    escapeFromDialog();
    keyInListing(Qt::Key_F3);
    QCOMPARE(selectionStart(), readmes[1]);
    keyInListing(Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(selectionStart(), readmes[0]);
    // F3 works in the dialog too.
    openDialog();
    QTest::keyClick(&findWhat(), Qt::Key_F3);
    QCOMPARE(selectionStart(), readmes[1]);
}

void FindTest::f3WithoutATextOpensTheDialog() {
    doc().setFocus();
    keyInListing(Qt::Key_F3);
    QVERIFY(dialog() != nullptr);
    QTRY_VERIFY(dialog()->isVisible());
    QVERIFY(!doc().textCursor().hasSelection());
    QVERIFY(prompts_->shown.empty());
}

void FindTest::matchIsScrolledIntoView() {
    for (int i = 0; i < 40; ++i) {
        form_->processFile(work_);
    }
    form_->processFile(shown_);
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
    doc().moveCursor(QTextCursor::Start);
    QScrollBar& bar = *doc().verticalScrollBar();
    bar.setValue(0);
    lookFor(QStringLiteral("ctl"));
    pressEnter();
    QCOMPARE(selected(), QStringLiteral("ctl"));
    QVERIFY(bar.value() > 0);
    const QRect caret = doc().cursorRect();
    QVERIFY2(doc().viewport()->rect().contains(caret), "the match is not in view");
}

void FindTest::countFollowsTheTextAsTyped() {
    openDialog();
    struct Step {
        const char* key;
        const char* count;
    };
    // The field's text after each key, and the count it shows at once.
    const Step steps[] = {
        {"z", nullptr}, {"e", nullptr}, {"t", "6 matches in 3 reports"}, {"a", "6 matches in 3 reports"},
        {"s", "1 match in 1 report"}, {"!", "No matches"},
    };
    for (const Step& step : steps) {
        QTest::keyClicks(&findWhat(), QString::fromLatin1(step.key));
        if (step.count != nullptr) {
            QCOMPARE(count(), QString::fromLatin1(step.count));
        }
    }
    QTest::keyClick(&findWhat(), Qt::Key_Backspace);
    QCOMPARE(count(), QStringLiteral("1 match in 1 report"));
    findWhat().selectAll();
    QTest::keyClick(&findWhat(), Qt::Key_Backspace);
    QCOMPARE(count(), QString());
}

void FindTest::matchCaseAndWholeWordChangeCountAndFind_data() {
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("firstFound");  // the text the first Find Next selects
    QTest::newRow("neither") << false << false << "zeta" << "6 matches in 3 reports" << "Zeta";
    QTest::newRow("match case") << true << false << "Zeta" << "2 matches in 2 reports" << "Zeta";
    QTest::newRow("match case, upper") << true << false << "ZETA" << "1 match in 1 report" << "ZETA";
    // zetas is a longer word; zeta.adf's name ends at the full stop.
    QTest::newRow("whole word") << false << true << "zeta" << "5 matches in 3 reports" << "Zeta";
    QTest::newRow("both") << true << true << "zeta" << "2 matches in 1 report" << "zeta";
    QTest::newRow("whole word, inside a name") << false << true << "eta" << "No matches" << "";
}

void FindTest::matchCaseAndWholeWordChangeCountAndFind() {
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QFETCH(QString, text);
    QFETCH(QString, count);
    QFETCH(QString, firstFound);
    lookFor(text);
    // Each box, clicked, recounts at once.
    if (matchCase) {
        QTest::mouseClick(&inDialog<QCheckBox>("matchCase"), Qt::LeftButton);
    }
    if (wholeWord) {
        QTest::mouseClick(&inDialog<QCheckBox>("matchWholeWord"), Qt::LeftButton);
    }
    QCOMPARE(this->count(), count);
    pressEnter();
    if (firstFound.isEmpty()) {
        QCOMPARE(prompts_->messageBoxes().size(), std::size_t{1});
        QVERIFY(!doc().textCursor().hasSelection());
    } else {
        QCOMPARE(selected(), firstFound);
        QVERIFY(prompts_->shown.empty());
    }
}

void FindTest::textThatDoesNotOccurOpensTheBox() {
    lookFor(QStringLiteral("zeta"));
    pressEnter();
    const int before = selectionStart();
    findWhat().selectAll();
    QTest::keyClicks(&findWhat(), QStringLiteral("nowhere \"at all\""));
    pressEnter();
    const std::vector<ShownPrompt> boxes = prompts_->messageBoxes();
    QCOMPARE(boxes.size(), std::size_t{1});
    QCOMPARE(boxes.front().text, QStringLiteral("Cannot find \"nowhere \"at all\"\""));
    QCOMPARE(boxes.front().title, quarrow::applicationTitle());
    QCOMPARE(boxes.front().icon, QMessageBox::Information);
    QCOMPARE(boxes.front().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The match found before stays selected; F3 with the dialog closed says the same.
    QCOMPARE(selectionStart(), before);
    QCOMPARE(selected(), QStringLiteral("Zeta"));
    escapeFromDialog();
    keyInListing(Qt::Key_F3);
    QCOMPARE(prompts_->messageBoxes().size(), std::size_t{2});
}

void FindTest::escapeReturnsToTheListingAndTypingReplacesTheMatch() {
    lookFor(QStringLiteral("readme"));
    pressEnter();
    pressEnter();
    const int at = selectionStart();
    escapeFromDialog();
    QCOMPARE(QApplication::focusWidget(), &doc());
    QCOMPARE(selected(), QStringLiteral("readme"));
    QCOMPARE(selectionStart(), at);
    QTest::keyClicks(&doc(), QStringLiteral("X"));
    // Save List writes what quarrow-list prints, with the second readme replaced.
    QByteArray expected = runQuarrowList({"--crlf", work_, zeta_, work_});
    const qsizetype second = expected.indexOf("readme", expected.indexOf("readme") + 1);
    QVERIFY(second > 0);
    expected.replace(second, 6, "X");
    prompts_->saveAnswer = QString::fromStdString((files_->path() / "replaced.txt").string());
    form_->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    QCOMPARE(readFile(*prompts_->saveAnswer), expected);
}

void FindTest::findsTheTextAsTheListingShowsIt_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("found");
    QTest::newRow("a control byte as its escape") << QStringLiteral("ctl\\x01") << QStringLiteral("ctl\\x01");
    QTest::newRow("an escape, case ignored") << QStringLiteral("\\X01NAME") << QStringLiteral("\\x01name");
    QTest::newRow("Latin-1 letters, case ignored") << QStringLiteral("caf\u00E9") << QStringLiteral("CAF\u00C9");
    QTest::newRow("a no-break space") << QStringLiteral("nb\u00A0sp") << QStringLiteral("nb\u00A0sp");
}

void FindTest::findsTheTextAsTheListingShowsIt() {
    QFETCH(QString, text);
    QFETCH(QString, found);
    form_->processFile(shown_);
    lookFor(text);
    QCOMPARE(count(), QStringLiteral("1 match in 1 report"));
    pressEnter();
    QCOMPARE(selected(), found);
}

void FindTest::findNeverChangesTheSavedBytes() {
    form_->processFile(shown_);
    const QByteArray before = saved();
    QCOMPARE(before, runQuarrowList({"--crlf", work_, zeta_, work_, shown_}));
    lookFor(QStringLiteral("\\x01"));
    pressEnter();
    findWhat().selectAll();
    QTest::keyClicks(&findWhat(), QStringLiteral("zeta"));
    QTest::mouseClick(&inDialog<QCheckBox>("matchCase"), Qt::LeftButton);
    for (int i = 0; i < 5; ++i) {
        pressEnter();
    }
    findWhat().selectAll();
    QTest::keyClicks(&findWhat(), QStringLiteral("nowhere"));
    pressEnter();
    escapeFromDialog();
    for (int i = 0; i < 3; ++i) {
        keyInListing(Qt::Key_F3);
        keyInListing(Qt::Key_F3, Qt::ShiftModifier);
    }
    QCOMPARE(saved(), before);
}

void FindTest::countFollowsEditsOfTheListing() {
    lookFor(QStringLiteral("zeta"));
    QCOMPARE(count(), QStringLiteral("6 matches in 3 reports"));
    // Typed at the top, before the first path: a report of its own.
    QTextCursor top(doc().document());
    top.insertText(QStringLiteral("       zeta\n"));
    QTRY_COMPARE(count(), QStringLiteral("7 matches in 4 reports"));
    // A line put in before /zetas starts a report, which /zetas's line then belongs to.
    const int inside = static_cast<int>(listingText().indexOf(QStringLiteral("       /zetas")));
    QTextCursor paste(doc().document());
    paste.setPosition(inside);
    paste.insertText(QStringLiteral("typed zeta\n"));
    QTRY_COMPARE(count(), QStringLiteral("8 matches in 5 reports"));
    doc().undo();
    QTRY_COMPARE(count(), QStringLiteral("7 matches in 4 reports"));
    form_->findChild<QPushButton*>(QStringLiteral("Button2"))->click();  // Clear List
    QTRY_COMPARE(count(), QStringLiteral("No matches"));
    form_->processFile(zeta_);
    QTRY_COMPARE(count(), QStringLiteral("4 matches in 1 report"));
    pressEnter();
    QCOMPARE(selected(), QStringLiteral("zeta"));
}

void FindTest::findWaitsWhileADropIsRead() {
    // Enough images that the drop is still being read when the checks below run.
    const std::filesystem::path many = files_->path() / "many";
    std::filesystem::create_directories(many);
    for (int i = 0; i < 3000; ++i) {
        std::filesystem::create_hard_link(zeta_, many / ("disk" + std::to_string(10000 + i) + ".adf"));
    }
    lookFor(QStringLiteral("zeta"));
    pressEnter();
    const int before = selectionStart();
    QVERIFY(startDragAndDrop(*form_->findChild<QLineEdit*>(QStringLiteral("edtDragFilesHere")),
                             *fileDrag({many.string()}))
                .dropAccepted);
    QVERIFY2(form_->readingDrop(), "the drop ended before Find could be checked; use more images");
    QVERIFY(!inDialog<QPushButton>("findNext").isEnabled());
    QVERIFY(!inDialog<QLabel>("matchCount").isEnabled());
    QCOMPARE(count(), QString());
    pressEnter();
    QTest::keyClick(&findWhat(), Qt::Key_F3);
    QCOMPARE(selectionStart(), before);
    escapeFromDialog();
    keyInListing(Qt::Key_F, Qt::ControlModifier);
    keyInListing(Qt::Key_F3);
    QVERIFY(!dialog()->isVisible());
    QCOMPARE(selectionStart(), before);
    QVERIFY(form_->readingDrop());
    waitForDrop(*form_);
    // The drop's reports are in the search: each new one holds "zeta" three times (its label,
    // /zeta and /zetas; its path is the link's).
    openDialog();
    QVERIFY(inDialog<QPushButton>("findNext").isEnabled());
    QCOMPARE(count(), QStringLiteral("%1 matches in %2 reports").arg(6 + 3 * 3000).arg(3 + 3000));
    QVERIFY(prompts_->shown.empty());
}

QUARROW_GUI_TEST_MAIN(FindTest)
#include "FindTest.moc"
