// The window: its components, tab order, options, reports and lifetime of its reader.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QtTest/QtTest>
#include <memory>

#include "DragDrop.h"
#include "GuiTestSupport.h"
#include "quarrow/IoError.h"

using quarrow::TForm1;
using namespace quarrow::testing;

// Each test slot runs against a fresh form and prompts, which init builds and cleanup destroys.
// The temporary files are made once in initTestCase and shared by every slot, and each slot whose
// name ends in _data supplies the rows for the slot of the same name.
class WindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void componentsAreLaidOutAsDesigned_data();
    void componentsAreLaidOutAsDesigned();
    void windowIsFixedGreyAndPlaced();
    void tabVisitsTheControlsInOrder();
    void optionsInterlock_data();
    void optionsInterlock();
    void reportsFollowTheOptions_data();
    void reportsFollowTheOptions();
    void changedOptionsLeaveEarlierReports();
    void clearListEmptiesOnlyTheListing();
    void readerLivesFromCreationUntilClose();
    void loadErrorPassesThroughWithNothingAppended();

private:
    // Finds a child by object name and type anywhere under the form. A missing or renamed control
    // calls qFatal, which ends the whole run at once instead of returning a null reference that a
    // later call would dereference.
    template <typename Widget>
    Widget& component(const char* name) {
        auto* widget = form_->findChild<Widget*>(QString::fromLatin1(name));
        if (widget == nullptr) {
            qFatal("no component %s", name);
        }
        return *widget;
    }
    void setOptions(bool diskLabel, bool dirList, bool ndosOnly);
    QString options();

    // Outlives every form: workPath_ and ndosPath_ point into it, and the tests only read them.
    std::unique_ptr<TempDir> files_;
    std::string workPath_;
    std::string ndosPath_;
    // Reset after form_ in cleanup, which is the reverse of the order init creates them in,
    // because the form is constructed from *prompts_.
    std::unique_ptr<RecordingPrompts> prompts_;
    std::unique_ptr<TForm1> form_;
};

void WindowTest::initTestCase() {
    files_ = std::make_unique<TempDir>();
    workPath_ = files_->write("work.adf", workDisk());
    // The text file stands for the case the tests check as a file that is not a disk, reported by
    // ndosReport.
    ndosPath_ = files_->writeBytes("readme.txt", "not a disk image");
}

void WindowTest::init() {
    prompts_ = std::make_unique<RecordingPrompts>();
    form_ = std::make_unique<TForm1>(*prompts_);
}

void WindowTest::cleanup() {
    form_.reset();
    prompts_.reset();
}

void WindowTest::setOptions(bool diskLabel, bool dirList, bool ndosOnly) {
    // Through the boxes, as a user would: "Only list NDOS disks" first, since it clears the others.
    const std::pair<QCheckBox*, bool> wanted[] = {{&component<QCheckBox>("cbNDOS"), ndosOnly},
                                                  {&component<QCheckBox>("cbDiskLabel"), diskLabel},
                                                  {&component<QCheckBox>("cbDirList"), dirList}};
    // Only a box whose state differs is clicked, so each handler runs at most once per call. For
    // example, from the defaults "110", setOptions(true, false, false) clicks only cbDirList.
    for (const auto& [box, checked] : wanted) {
        if (box->isChecked() != checked) {
            QTest::mouseClick(box, Qt::LeftButton);
        }
    }
    // Checks the end state, so an interlock that a later click set off again would fail here. The
    // digits are in the order Disk Label, Directory List, Only list NDOS disks, the same order
    // options() uses.
    QCOMPARE(options(), QStringLiteral("%1%2%3").arg(int(diskLabel)).arg(int(dirList)).arg(int(ndosOnly)));
}

// Three digits, 1 for checked. The defaults read "110".
QString WindowTest::options() {
    return QStringLiteral("%1%2%3")
        .arg(int(component<QCheckBox>("cbDiskLabel").isChecked()))
        .arg(int(component<QCheckBox>("cbDirList").isChecked()))
        .arg(int(component<QCheckBox>("cbNDOS").isChecked()));
}

void WindowTest::componentsAreLaidOutAsDesigned_data() {
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("checked");  // -1: not a check box

    // The row name is the control's object name, since the test looks the control up by the data
    // tag.
    QTest::newRow("edtDragFilesHere") << "QLineEdit" << "Form1" << QRect(8, 8, 121, 25) << "Drag ADF files here..." << -1;
    QTest::newRow("doc") << "QPlainTextEdit" << "Form1" << QRect(144, 0, 545, 297) << "" << -1;
    QTest::newRow("Button1") << "QPushButton" << "Form1" << QRect(32, 48, 75, 25) << "Save List" << -1;
    QTest::newRow("Button2") << "QPushButton" << "Form1" << QRect(32, 80, 75, 25) << "Clear List" << -1;
    QTest::newRow("Panel1") << "QFrame" << "Form1" << QRect(0, 112, 137, 185) << "" << -1;
    QTest::newRow("Label1") << "QLabel" << "Panel1" << QRect(8, 8, 38, 13) << "Include:" << -1;
    QTest::newRow("cbDiskLabel") << "QCheckBox" << "Panel1" << QRect(8, 32, 97, 17) << "Disk Label" << 1;
    QTest::newRow("cbDirList") << "QCheckBox" << "Panel1" << QRect(8, 56, 97, 17) << "Directory List" << 1;
    QTest::newRow("cbNDOS") << "QCheckBox" << "Panel1" << QRect(8, 80, 121, 17) << "Only list NDOS disks" << 0;
}

void WindowTest::componentsAreLaidOutAsDesigned() {
    QFETCH(QString, className);
    QFETCH(QString, parentName);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(int, checked);

    auto& widget = component<QWidget>(QTest::currentDataTag());
    // The kind of control; the listing's is a QPlainTextEdit of the window's own.
    QVERIFY2(widget.inherits(qPrintable(className)), widget.metaObject()->className());
    QCOMPARE(widget.parentWidget()->objectName(), parentName);
    if (className == QLatin1String("QLabel")) {
        // A label sizes itself to its caption, from its designed size up.
        QCOMPARE(widget.pos(), geometry.topLeft());
        QVERIFY(widget.width() >= geometry.width() && widget.height() >= geometry.height());
    } else {
        QCOMPARE(widget.geometry(), geometry);
    }
    // A QPlainTextEdit exposes its contents as plainText, not text. A QFrame has neither, so its
    // row's text is never compared.
    const char* textProperty = className == QLatin1String("QPlainTextEdit") ? "plainText" : "text";
    if (className != QLatin1String("QFrame")) {
        QCOMPARE(widget.property(textProperty).toString(), text);
    }
    // Only the check-box rows carry 0 or 1, so the static_cast is reached only for QCheckBox
    // widgets.
    if (checked >= 0) {
        QCOMPARE(static_cast<QCheckBox&>(widget).isChecked(), checked == 1);
    }
}

void WindowTest::windowIsFixedGreyAndPlaced() {
    QCOMPARE(form_->windowTitle(), QStringLiteral("Quarrow"));
    // Equal minimum and maximum sizes mean the window cannot be resized by the user.
    QCOMPARE(form_->minimumSize(), QSize(688, 303));
    QCOMPARE(form_->maximumSize(), QSize(688, 303));
    QCOMPARE(form_->pos(), QPoint(233, 172));
    QCOMPARE(form_->palette().color(QPalette::Window), QColor(160, 160, 164));
    QCOMPARE(form_->font().pointSize(), 8);
}

// Focus starts on the drop field. The seven tabs visit the other six controls and then wrap around
// to the drop field, so the last name closes the cycle.
void WindowTest::tabVisitsTheControlsInOrder() {
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    QCOMPARE(QApplication::focusWidget(), &component<QLineEdit>("edtDragFilesHere"));
    const char* order[] = {"doc", "Button1", "Button2", "cbDiskLabel", "cbDirList", "cbNDOS", "edtDragFilesHere"};
    for (const char* name : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(name));
    }
    // Tab in the listing moves on; it types nothing.
    QCOMPARE(component<QPlainTextEdit>("doc").toPlainText(), QString());
}

void WindowTest::optionsInterlock_data() {
    // A click prefixed with "code:" toggles the box with setChecked instead of a mouse click, to
    // show that a programmatic change runs the same interlock.
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("options");  // Disk Label, Directory List, Only list NDOS disks

    QTest::newRow("defaults") << QStringList{} << "110";
    QTest::newRow("NDOS on clears both") << QStringList{"cbNDOS"} << "001";
    QTest::newRow("NDOS, then label") << QStringList{"cbNDOS", "cbDiskLabel"} << "100";
    QTest::newRow("NDOS, then list") << QStringList{"cbNDOS", "cbDirList"} << "010";
    // On clears both others (001); off again gives 000, so the cleared boxes are not restored.
    QTest::newRow("NDOS on and off again") << QStringList{"cbNDOS", "cbNDOS"} << "000";
    QTest::newRow("label off changes nothing else") << QStringList{"cbDiskLabel"} << "010";
    QTest::newRow("list off changes nothing else") << QStringList{"cbDirList"} << "100";
    QTest::newRow("both off, then NDOS, then both on")
        << QStringList{"cbDiskLabel", "cbDirList", "cbNDOS", "cbDiskLabel", "cbDirList"} << "110";
    // A change made by code raises the same handler as a click.
    QTest::newRow("NDOS set by code") << QStringList{"code:cbNDOS"} << "001";
    // After cbNDOS (001), checking Disk Label by code gives 100: it clears NDOS just as a click
    // does.
    QTest::newRow("label set by code after NDOS") << QStringList{"cbNDOS", "code:cbDiskLabel"} << "100";
}

void WindowTest::optionsInterlock() {
    QFETCH(QStringList, clicks);
    QFETCH(QString, options);
    for (const QString& click : clicks) {
        if (click.startsWith(QLatin1String("code:"))) {
            // mid(5) drops the five-character "code:" prefix.
            auto& box = component<QCheckBox>(click.mid(5).toLatin1().constData());
            box.setChecked(!box.isChecked());
        } else {
            QTest::mouseClick(&component<QCheckBox>(click.toLatin1().constData()), Qt::LeftButton);
        }
    }
    // this-> is needed because the local QFETCH variable named options hides the member function.
    QCOMPARE(this->options(), options);
}

void WindowTest::reportsFollowTheOptions_data() {
    QTest::addColumn<bool>("diskLabel");
    QTest::addColumn<bool>("dirList");
    QTest::addColumn<bool>("ndosOnly");
    // In the NDOS row both other options are false, because checking NDOS clears them and
    // setOptions' final compare would fail for any other combination.
    QTest::newRow("label and list") << true << true << false;
    QTest::newRow("label only") << true << false << false;
    QTest::newRow("list only") << false << true << false;
    QTest::newRow("neither: path only") << false << false << false;
    QTest::newRow("only NDOS disks") << false << false << true;
}

void WindowTest::reportsFollowTheOptions() {
    QFETCH(bool, diskLabel);
    QFETCH(bool, dirList);
    QFETCH(bool, ndosOnly);
    setOptions(diskLabel, dirList, ndosOnly);
    // Both files go into one listing, so the expected text is the two reports concatenated in
    // processing order.
    form_->processFile(workPath_);
    form_->processFile(ndosPath_);
    // A file that is not a disk gives the same four lines whatever the options.
    const QString work = QString::fromStdString(workPath_);
    const QString ndos = QString::fromStdString(ndosPath_);
    QCOMPARE(component<QPlainTextEdit>("doc").toPlainText(),
             asListing(workDiskReport(work, diskLabel, dirList, ndosOnly) + ndosReport(ndos)));
}

void WindowTest::changedOptionsLeaveEarlierReports() {
    form_->processFile(workPath_);
    setOptions(false, false, true);
    form_->processFile(workPath_);
    // Expected is only the first report, made with the defaults (true, true, false): the second
    // processFile with only NDOS disks listed adds nothing for this disk, and the earlier text
    // stays untouched.
    QCOMPARE(component<QPlainTextEdit>("doc").toPlainText(),
             asListing(workDiskReport(QString::fromStdString(workPath_), true, true, false)));
}

void WindowTest::clearListEmptiesOnlyTheListing() {
    setOptions(true, false, false);
    form_->processFile(workPath_);
    // Kept to check that Clear List neither replaces nor drops the reader.
    const auto* reader = form_->reader();
    QTest::mouseClick(&component<QPushButton>("Button2"), Qt::LeftButton);
    QCOMPARE(component<QPlainTextEdit>("doc").toPlainText(), QString());
    // The options survive clearing: still "100" as set above.
    QCOMPARE(options(), QStringLiteral("100"));
    QCOMPARE(form_->reader(), reader);
    form_->processFile(ndosPath_);
    // After clearing, the listing holds only reports made since.
    QCOMPARE(component<QPlainTextEdit>("doc").toPlainText(), asListing(ndosReport(QString::fromStdString(ndosPath_))));
}

void WindowTest::readerLivesFromCreationUntilClose() {
    // No drop can come before the window is created, so the reader is there from the start.
    const auto* reader = form_->reader();
    QVERIFY(reader != nullptr);
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    form_->processFile(workPath_);
    const QString listing = component<QPlainTextEdit>("doc").toPlainText();

    // Maximising and restoring: size notifications keep the reader and the listing.
    QResizeEvent maximised(QSize(1024, 768), form_->size());
    QApplication::sendEvent(form_.get(), &maximised);
    QResizeEvent restored(QSize(688, 303), QSize(1024, 768));
    QApplication::sendEvent(form_.get(), &restored);
    QCOMPARE(form_->reader(), reader);
    QCOMPARE(component<QPlainTextEdit>("doc").toPlainText(), listing);

    form_->close();
    // Closing is what releases the reader: reader() returns null afterwards.
    QCOMPARE(form_->reader(), nullptr);
}

void WindowTest::loadErrorPassesThroughWithNothingAppended() {
    form_->processFile(ndosPath_);
    const QString before = component<QPlainTextEdit>("doc").toPlainText();
    // A path inside the temporary directory that is never written.
    const std::string missing = files_->path().string() + "/missing.adf";
    try {
        form_->processFile(missing);
        // Reached only when processFile returns without throwing.
        QFAIL("no error for a missing file");
    } catch (const quarrow::IoError& error) {
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("File not found"));
    }
    // The failed load left the listing exactly as before.
    QCOMPARE(component<QPlainTextEdit>("doc").toPlainText(), before);
    // The reader serves the next file as before.
    form_->processFile(ndosPath_);
    // The same file under the same options gives the same report again, so the text doubles.
    QCOMPARE(component<QPlainTextEdit>("doc").toPlainText(), before + before);
}

QUARROW_GUI_TEST_MAIN(WindowTest)
#include "WindowTest.moc"
