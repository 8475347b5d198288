// Drops through Qt's event path: what the drop box takes, what everything else refuses,
// drop order, errors part-way through a drop, and large drops and listings.

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QtTest/QtTest>
#include <filesystem>
#include <memory>

#include "DragDrop.h"
#include "GuiTestSupport.h"
#include "ListingText.h"

using quarrow::TForm1;
using namespace quarrow::testing;

namespace {

// Reads back the exact bytes Save List would write for the listing, so tests can compare them with
// what the command-line lister prints.
QByteArray savedBytes(QPlainTextEdit& doc) { return quarrow::listing::savedListing(*doc.document()).bytes; }

// Puts "--crlf" ahead of the paths so runQuarrowList prints with CR LF line ends, the form the
// saved listing has; the vector is taken by value so the caller's list is left alone.
std::vector<std::string> withCrlf(std::vector<std::string> paths) {
    paths.insert(paths.begin(), "--crlf");
    return paths;
}

}  // namespace

// Each test gets a new window and new prompt recorders from init, while the disk files made in
// initTestCase are shared by all tests.
class DropTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dropReportsEachFileInDragOrder();
    void dropBoxTakesOnlyLocalFiles_data();
    void dropBoxTakesOnlyLocalFiles();
    void nothingElseTakesFiles_data();
    void nothingElseTakesFiles();
    void pathsArriveWhole_data();
    void pathsArriveWhole();
    void loadErrorStopsTheRestOfTheDrop();
    void zeroByteInAPathIsAnInvalidFilename();
    void windowCarriesOnAfterAFailedDrop();
    void dropOfTwoThousandFiles();
    void dropOnAListingOfAHundredThousandLines();

private:
    // Looks the drop box up by object name and dereferences it unchecked, so the form must have a
    // child with exactly this name.
    QLineEdit& dropBox() { return *form_->findChild<QLineEdit*>(QStringLiteral("edtDragFilesHere")); }
    QPlainTextEdit& doc() { return *form_->findChild<QPlainTextEdit*>(QStringLiteral("doc")); }
    // Builds a drag carrying the paths as file URLs and runs its enter and drop on the drop box,
    // returning whether each step was accepted and with which action.
    DragOutcome dropFiles(const std::vector<std::string>& paths) { return dragAndDrop(dropBox(), *fileDrag(paths)); }

    // Lives for the whole test case; later tests may add files under it.
    std::unique_ptr<TempDir> files_;
    std::string work_;
    // A readable file that is not a disk image, so it gets a report rather than an error.
    std::string ndos_;
    // Never written, so loading it fails with "File not found."
    std::string missing_;
    // Records the boxes shown by the application's error handler, as opposed to prompts_, which
    // records what the window itself asks.
    std::unique_ptr<ApplicationPrompts> applicationPrompts_;
    std::unique_ptr<RecordingPrompts> prompts_;
    std::unique_ptr<TForm1> form_;
};

// Files are written once and reused, since no test changes them.
void DropTest::initTestCase() {
    files_ = std::make_unique<TempDir>();
    work_ = files_->write("work.adf", workDisk());
    ndos_ = files_->writeBytes("notes.txt", "not a disk image");
    missing_ = files_->path().string() + "/missing.adf";
}

// prompts_ is made before the form because the form keeps a reference to it.
void DropTest::init() {
    applicationPrompts_ = std::make_unique<ApplicationPrompts>();
    prompts_ = std::make_unique<RecordingPrompts>();
    form_ = std::make_unique<TForm1>(*prompts_);
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

// The form goes first, since it still refers to prompts_ until destroyed.
void DropTest::cleanup() {
    form_.reset();
    prompts_.reset();
    applicationPrompts_.reset();
}

void DropTest::dropReportsEachFileInDragOrder() {
    // ndos_ appears twice to show that a repeated path is reported again, in its place in the drag
    // order.
    const DragOutcome outcome = dropFiles({ndos_, work_, ndos_});
    QVERIFY(outcome.enterAccepted);
    QVERIFY(outcome.dropAccepted);
    // Files are only read: the drop is taken as a copy even when a move is offered.
    QCOMPARE(outcome.dropAction, Qt::CopyAction);
    const QString work = QString::fromStdString(work_);
    const QString ndos = QString::fromStdString(ndos_);
    QCOMPARE(doc().toPlainText(), asListing(ndosReport(ndos) + workDiskReport(work, true, true, false) + ndosReport(ndos)));
    QCOMPARE(dropBox().text(), QStringLiteral("Drag ADF files here..."));
    // No box at all: a file that is not a disk image is reported in the listing, not treated as an
    // error.
    QVERIFY(applicationPrompts_->prompts().shown.empty());
}

// Each row offers raw text/uri-list bytes (CR LF after each entry), optional plain text, the drop
// actions offered, and whether the drop box should take it.
void DropTest::dropBoxTakesOnlyLocalFiles_data() {
    QTest::addColumn<QByteArray>("uriList");  // "WORK" stands for the work disk's URL
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("actions");
    QTest::addColumn<bool>("taken");

    const int copyOrMove = Qt::CopyAction | Qt::MoveAction;
    // The first three rows carry no local file, so the drop box refuses them at enter and drop
    // alike.
    QTest::newRow("web address") << QByteArray("https://example.org/work.adf\r\n") << QString() << copyOrMove << false;
    QTest::newRow("plain text") << QByteArray() << QStringLiteral("/tmp/work.adf") << copyOrMove << false;
    QTest::newRow("file on another machine") << QByteArray("file://elsewhere.example/tmp/work.adf\r\n") << QString()
                                             << copyOrMove << false;
    // A move would tell the program the file comes from that it may delete it.
    QTest::newRow("move only") << QByteArray("WORK\r\n") << QString() << int(Qt::MoveAction) << false;
    // Link alone is accepted; the checks below then require only that the action taken is not a
    // move.
    QTest::newRow("link only") << QByteArray("WORK\r\n") << QString() << int(Qt::LinkAction) << true;
    // One local file among other entries is enough for the drop to be taken; only that file is
    // reported.
    QTest::newRow("web address and a file") << QByteArray("https://example.org/a.adf\r\nWORK\r\n") << QString()
                                            << copyOrMove << true;
    QTest::newRow("comment line and a file") << QByteArray("# from a file manager\r\nWORK\r\n")
                                             << QStringLiteral("WORK") << copyOrMove << true;
}

void DropTest::dropBoxTakesOnlyLocalFiles() {
    QFETCH(QByteArray, uriList);
    QFETCH(QString, text);
    QFETCH(int, actions);
    QFETCH(bool, taken);

    QMimeData data;
    if (!uriList.isEmpty()) {
        // The placeholder is swapped in place in the fetched copy for the work disk's file URL.
        data.setData(QStringLiteral("text/uri-list"), uriList.replace("WORK", fileUrl(work_)));
    }
    if (!text.isEmpty()) {
        data.setText(text);
    }
    const DragOutcome outcome = dragAndDrop(dropBox(), data, Qt::DropActions(actions));
    QCOMPARE(outcome.enterAccepted, taken);
    QCOMPARE(outcome.dropAccepted, taken);
    if (taken) {
        QVERIFY(outcome.dropAction != Qt::MoveAction);
    }
    // Every row that is taken carries only the work disk as a local file, so one report is all the
    // listing may hold.
    const QString expected = taken ? asListing(workDiskReport(QString::fromStdString(work_), true, true, false)) : QString();
    QCOMPARE(doc().toPlainText(), expected);
    // Nothing dropped ever turns into text in the drop box.
    QCOMPARE(dropBox().text(), QStringLiteral("Drag ADF files here..."));
}

// target is an object name; files says whether the drag carries the work disk's URL, text whether
// it also carries plain text.
void DropTest::nothingElseTakesFiles_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("files");
    QTest::addColumn<bool>("text");
    QTest::addColumn<bool>("taken");
    QTest::newRow("listing, files with their text") << "doc" << true << true << false;
    QTest::newRow("listing, files alone") << "doc" << true << false << false;
    // Dragging text within the listing is ordinary editing and stays so.
    QTest::newRow("listing, plain text") << "doc" << false << true << true;
    QTest::newRow("options panel") << "Panel1" << true << true << false;
    QTest::newRow("Save List button") << "Button1" << true << true << false;
    QTest::newRow("option box") << "cbNDOS" << true << true << false;
    QTest::newRow("window") << "Form1" << true << true << false;
}

void DropTest::nothingElseTakesFiles() {
    QFETCH(QString, target);
    QFETCH(bool, files);
    QFETCH(bool, text);
    QFETCH(bool, taken);
    // findChild searches children only, so the window itself is taken directly.
    QWidget* widget = target == QLatin1String("Form1") ? form_.get() : form_->findChild<QWidget*>(target);
    if (target == QLatin1String("doc")) {
        widget = doc().viewport();  // where Qt delivers drags for the listing
    }
    QVERIFY(widget != nullptr);
    // Without files, the drag is an empty QMimeData given only plain text below.
    std::unique_ptr<QMimeData> data = files ? fileDrag({work_}, text) : std::make_unique<QMimeData>();
    if (!files) {
        data->setText(QStringLiteral("some words"));
    }
    const DragOutcome outcome = dragAndDrop(*widget, *data);
    QCOMPARE(outcome.enterAccepted, taken);
    QCOMPARE(outcome.dropAccepted, taken);
    // Only the plain-text row is taken, and its text becomes the listing's content as an ordinary
    // edit.
    QCOMPARE(doc().toPlainText(), taken ? QStringLiteral("some words") : QString());
}

void DropTest::pathsArriveWhole_data() {
    QTest::addColumn<QByteArray>("name");
    // A 240-character folder and a 204-character file name make a relative path of 445 characters,
    // while each part stays a valid name on its own.
    QTest::newRow("longer than 254 characters") << QByteArray(std::string(240, 'd').c_str()) + "/" +
                                                       QByteArray(std::string(200, 'f').c_str()) + ".adf";
    QTest::newRow("spaces and quotes") << QByteArray("my \"best\" 'disk' #1%20.adf");
    QTest::newRow("UTF-8 name") << QByteArray("caf\xC3\xA9 \xE6\x97\xA5.adf");
    // 0xE9 on its own is not a valid UTF-8 sequence, so the path cannot round-trip through a UTF-8
    // string.
    QTest::newRow("byte that is not UTF-8") << QByteArray("caf\xE9.adf");
    QTest::newRow("newline in the name") << QByteArray("two\nlines.adf");
}

void DropTest::pathsArriveWhole() {
    QFETCH(QByteArray, name);
    const std::filesystem::path file = files_->path() / name.toStdString();
    // Only the long-name row has a folder part to create; for the others this is the temporary
    // folder itself.
    std::filesystem::create_directories(file.parent_path());
    workDisk().writeTo(file);
    const std::string path = file.string();

    // ndos_ follows the odd path to show the drop goes on to the next file after it.
    QVERIFY(dropFiles({path, ndos_}).dropAccepted);
    // The saved listing holds the path byte for byte, as quarrow-list prints it.
    QCOMPARE(savedBytes(doc()), runQuarrowList(withCrlf({path, ndos_})));
    QVERIFY(applicationPrompts_->prompts().shown.empty());
}

void DropTest::loadErrorStopsTheRestOfTheDrop() {
    dropFiles({work_, missing_, ndos_});
    // The first report stays; the third file is not processed.
    QCOMPARE(doc().toPlainText(), asListing(workDiskReport(QString::fromStdString(work_), true, true, false)));
    const auto boxes = applicationPrompts_->prompts().messageBoxes();
    QCOMPARE(boxes.size(), std::size_t{1});
    QCOMPARE(boxes.front().title, QStringLiteral("DropTest"));
    QCOMPARE(boxes.front().text, QStringLiteral("File not found."));
    QCOMPARE(boxes.front().icon, QMessageBox::Critical);
    QCOMPARE(boxes.front().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

void DropTest::zeroByteInAPathIsAnInvalidFilename() {
    // file:///.../work.adf%00.txt: the system would open work.adf, a file that was not dropped.
    const std::string cutShort = work_ + std::string("\0.txt", 5);
    QVERIFY(dropFiles({cutShort, ndos_}).dropAccepted);
    QCOMPARE(doc().toPlainText(), QString());
    const auto boxes = applicationPrompts_->prompts().messageBoxes();
    QCOMPARE(boxes.size(), std::size_t{1});
    QCOMPARE(boxes.front().text, QStringLiteral("Invalid filename."));
    QCOMPARE(boxes.front().icon, QMessageBox::Critical);
}

void DropTest::windowCarriesOnAfterAFailedDrop() {
    dropFiles({missing_});
    QCOMPARE(applicationPrompts_->prompts().messageBoxes().size(), std::size_t{1});
    QCOMPARE(doc().toPlainText(), QString());

    // The failed drop left no drag behind: files dragged to the listing are still refused.
    const DragOutcome onListing = dragAndDrop(*doc().viewport(), *fileDrag({work_}));
    QVERIFY(!onListing.enterAccepted);
    QVERIFY(!onListing.dropAccepted);
    QCOMPARE(doc().toPlainText(), QString());

    // A later drop works normally, and no further box appears.
    QVERIFY(dropFiles({ndos_}).dropAccepted);
    QCOMPARE(doc().toPlainText(), asListing(ndosReport(QString::fromStdString(ndos_))));
    QCOMPARE(applicationPrompts_->prompts().messageBoxes().size(), std::size_t{1});
}

void DropTest::dropOfTwoThousandFiles() {
    // Hard links give 2,000 distinct paths without 2,000 copies of an image.
    const std::filesystem::path folder = files_->path() / "many";
    std::filesystem::create_directories(folder);
    std::vector<std::string> paths;
    // i runs from 2000 down to 1: even numbers link to the work disk as .adf, odd ones to ndos_ as
    // .txt, 1,000 of each.
    for (int i = 2000; i > 0; --i) {  // descending: drag order, not name order, decides
        const std::filesystem::path link = folder / ("disk-" + std::to_string(i) + (i % 2 == 0 ? ".adf" : ".txt"));
        std::filesystem::create_hard_link(i % 2 == 0 ? work_ : ndos_, link);
        paths.push_back(link.string());
    }

    QElapsedTimer timer;
    timer.start();
    QVERIFY(dropFiles(paths).dropAccepted);
    QVERIFY2(timer.elapsed() < 60000, "a drop of 2,000 files must end within a minute");
    QCOMPARE(savedBytes(doc()), runQuarrowList(withCrlf(paths)));
    QVERIFY(applicationPrompts_->prompts().shown.empty());
    // The links are removed so the temporary folder holds only the shared files again.
    std::filesystem::remove_all(folder);
}

void DropTest::dropOnAListingOfAHundredThousandLines() {
    QString lines;
    for (int i = 1; i <= 100000; ++i) {
        lines += QStringLiteral("line %1\n").arg(i);
    }
    lines.chop(1);  // typed text ending without a line break
    doc().setPlainText(lines);
    // Scrolled to the end before the drop, so the check at the end shows the view follows the new
    // report.
    doc().verticalScrollBar()->setValue(doc().verticalScrollBar()->maximum());

    QElapsedTimer timer;
    timer.start();
    QVERIFY(dropFiles({work_}).dropAccepted);
    QVERIFY2(timer.elapsed() < 60000, "a drop on a long listing must end within a minute");

    // The typed lines, the report as one block, and the empty block after its last break.
    QCOMPARE(doc().document()->blockCount(), 100000 + 1 + 1);
    // Each typed line break becomes CR LF, and one more CR LF closes the last typed line before
    // the report, which starts on a line of its own.
    QByteArray expected = lines.toLatin1().replace("\n", "\r\n") + "\r\n";
    QCOMPARE(savedBytes(doc()), expected + runQuarrowList(withCrlf({work_})));
    // The view stays at the end, on the new report.
    QCOMPARE(doc().verticalScrollBar()->value(), doc().verticalScrollBar()->maximum());
}

QUARROW_GUI_TEST_MAIN(DropTest)
#include "DropTest.moc"
