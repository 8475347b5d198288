// Drops of folders, archives and DMS files on the real window: their reports as quarrow-list
// gives them, Save List's bytes, errors inside and on the dropped files, a long drop with its
// progress dialog: cancelled, closed, and with drops and commands waiting meanwhile, and one
// archive of many images, which fills the listing while it is read.

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QtTest/QtTest>
#include <filesystem>
#include <memory>

#include "ArchiveWriter.h"
#include "DmsWriter.h"
#include "DragDrop.h"
#include "GuiTestSupport.h"
#include "ListingText.h"

using quarrow::TForm1;
using namespace quarrow::testing;

namespace {

std::string bytesOf(const ImageBuilder& image) {
    const std::vector<std::uint8_t> bytes = image.bytes();
    return {bytes.begin(), bytes.end()};
}

std::string dmsOf(const ImageBuilder& image, DmsMode mode) {
    DmsOptions options;
    options.mode = mode;
    return writeDms(image.bytes(), options);
}


}  // namespace

class CollectionDropTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void savedListingIsQuarrowListsCrlf_data();
    void savedListingIsQuarrowListsCrlf();
    void errorsInsideShowOneBoxAtTheEnd();
    void errorBoxNamesTheFirstFive_data();
    void errorBoxNamesTheFirstFive();
    void aDroppedFileThatCannotBeReadEndsTheDrop();
    void longDropCancelledFromItsProgressDialog();
    void closingTheWindowDuringALongDrop();
    void aLargeArchiveFillsTheListingWhileItIsRead();

private:
    QLineEdit& dropBox() { return *form_->findChild<QLineEdit*>(QStringLiteral("edtDragFilesHere")); }
    QPlainTextEdit& doc() { return *form_->findChild<QPlainTextEdit*>(QStringLiteral("doc")); }
    QPushButton& button(const char* name) { return *form_->findChild<QPushButton*>(QString::fromLatin1(name)); }
    QProgressDialog* progressDialog() { return form_->findChild<QProgressDialog*>(QStringLiteral("DropProgress")); }
    QByteArray saveList(const QString& path);
    int reportsShown() { return static_cast<int>(doc().toPlainText().count(QStringLiteral("Disk Label: Work"))); }

    std::unique_ptr<TempDir> files_;
    std::string folder_;   // images, a zip and a subfolder
    std::string zip_;      // a zip alone
    std::string dms_;      // a DMS file alone
    std::string faulty_;   // a folder with a broken link, a damaged zip and a cut DMS file
    static constexpr int kLong = 3000;
    std::string many_;  // kLong zipped images
    // One zip of many more images than the drop's reading lets wait for the window, each a
    // file too short to be a disk; the window appends their reports for a while.
    static constexpr int kLargeArchiveImages = 20000;
    std::string largeZip_;
    std::unique_ptr<ApplicationPrompts> applicationPrompts_;
    std::unique_ptr<RecordingPrompts> prompts_;
    std::unique_ptr<TForm1> form_;
};

void CollectionDropTest::initTestCase() {
    files_ = std::make_unique<TempDir>();
    const std::filesystem::path root = files_->path();
    std::filesystem::create_directories(root / "set" / "more");
    files_->write("set/work.adf", workDisk());
    files_->writeBytes("set/notes.adf", "not a disk image");
    files_->write("set/more/empty.adf", ImageBuilder("Empty"));
    files_->writeBytes("set/more/packed.dms", dmsOf(workDisk(), DmsMode::Quick));
    writeArchive(root / "set" / "disks.zip", ArchiveKind{"zip", ""},
                 {Member{"a/work.adf", bytesOf(workDisk())}, Member{"label.adz", gzipped(bytesOf(ImageBuilder("Z")))},
                  Member{"readme.txt", "skipped"}, Member{"Packed.DMS", dmsOf(ImageBuilder("D"), DmsMode::Heavy2)}});
    folder_ = (root / "set").string();
    zip_ = (root / "alone.zip").string();
    writeArchive(zip_, ArchiveKind{"zip", ""},
                 {Member{"one.adf", bytesOf(workDisk())}, Member{"two.adf", bytesOf(ImageBuilder::blank())}});
    dms_ = files_->writeBytes("alone.dms", dmsOf(workDisk(), DmsMode::Heavy1));

    std::filesystem::create_directories(root / "faulty");
    files_->write("faulty/good.adf", workDisk());
    std::filesystem::create_symlink(root / "gone", root / "faulty" / "broken.adf");
    files_->writeBytes("faulty/damaged.zip", "PK\x03\x04 and then nothing a zip holds");
    std::string damagedDms = dmsOf(workDisk(), DmsMode::None);
    damagedDms.resize(damagedDms.size() / 2);
    files_->writeBytes("faulty/damaged.dms", damagedDms);

    // A long drop: a folder of zipped images, each read by inflating a whole image.
    std::filesystem::create_directories(root / "many");
    const std::filesystem::path zipped = root / "zipped.zip";
    writeArchive(zipped, ArchiveKind{"zip", ""}, {Member{"work.adf", bytesOf(workDisk())}});
    for (int i = 0; i < kLong; ++i) {
        std::filesystem::copy_file(zipped, root / "many" / (std::to_string(10000 + i) + ".zip"));
    }
    many_ = (root / "many").string();

    largeZip_ = (root / "large.zip").string();
    ArchiveFile large(largeZip_, ArchiveKind{"zip", ""});
    for (int i = 0; i < kLargeArchiveImages; ++i) {
        large.add("disk" + std::to_string(100000 + i) + ".adf", "x");
    }
    large.close();
}

void CollectionDropTest::init() {
    applicationPrompts_ = std::make_unique<ApplicationPrompts>();
    prompts_ = std::make_unique<RecordingPrompts>();
    form_ = std::make_unique<TForm1>(*prompts_);
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

void CollectionDropTest::cleanup() {
    form_.reset();
    prompts_.reset();
    applicationPrompts_.reset();
}

// Save List as the user runs it; returns the file's bytes.
QByteArray CollectionDropTest::saveList(const QString& path) {
    prompts_->saveAnswer = path;
    button("Button1").click();
    return readFile(path);
}

void CollectionDropTest::savedListingIsQuarrowListsCrlf_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("uncheck");
    QTest::addColumn<QString>("flag");
    QTest::newRow("folder") << "folder" << "" << "";
    QTest::newRow("folder, no label") << "folder" << "cbDiskLabel" << "--no-label";
    QTest::newRow("folder and zip, NDOS only") << "both" << "" << "--ndos-only";
    QTest::newRow("zip alone") << "zip" << "" << "";
    QTest::newRow("zip alone, no list") << "zip" << "cbDirList" << "--no-list";
    QTest::newRow("DMS file alone") << "dms" << "" << "";
}

void CollectionDropTest::savedListingIsQuarrowListsCrlf() {
    QFETCH(QString, what);
    QFETCH(QString, uncheck);
    QFETCH(QString, flag);
    if (!uncheck.isEmpty()) {
        form_->findChild<QCheckBox*>(uncheck)->setChecked(false);
    }
    if (flag == QLatin1String("--ndos-only")) {
        form_->findChild<QCheckBox*>(QStringLiteral("cbNDOS"))->setChecked(true);
    }
    std::vector<std::string> dropped;
    if (what == QLatin1String("dms")) {
        dropped.push_back(dms_);
    }
    if (what == QLatin1String("folder") || what == QLatin1String("both")) {
        dropped.push_back(folder_);
    }
    if (what == QLatin1String("zip") || what == QLatin1String("both")) {
        dropped.push_back(zip_);
    }
    QVERIFY(dragAndDrop(dropBox(), *fileDrag(dropped)).dropAccepted);

    std::vector<std::string> arguments{"--crlf"};
    if (!flag.isEmpty()) {
        arguments.push_back(flag.toStdString());
    }
    arguments.insert(arguments.end(), dropped.begin(), dropped.end());
    const QByteArray expected = runQuarrowList(arguments);
    QVERIFY(!expected.isEmpty() || flag == QLatin1String("--ndos-only"));
    const QString saved = QString::fromStdString((files_->path() / "saved.txt").string());
    QCOMPARE(saveList(saved), expected);
    QVERIFY(applicationPrompts_->prompts().shown.empty());
}

void CollectionDropTest::errorsInsideShowOneBoxAtTheEnd() {
    const QString faulty = QString::fromStdString(faulty_ = (files_->path() / "faulty").string());
    QVERIFY(dragAndDrop(dropBox(), *fileDrag({faulty_, folder_})).dropAccepted);
    // The reports of the good image and of the folder after it are all there.
    QCOMPARE(quarrow::listing::savedListing(*doc().document()).bytes, runQuarrowList({"--crlf", faulty_, folder_}));
    const auto boxes = applicationPrompts_->prompts().messageBoxes();
    QCOMPARE(boxes.size(), std::size_t{1});
    QCOMPARE(boxes[0].icon, QMessageBox::Critical);
    QVERIFY2(boxes[0].text.startsWith(QStringLiteral("3 files, folders or members could not be read:\n") + faulty +
                                      QStringLiteral("/broken.adf: File not found\n") + faulty +
                                      QStringLiteral("/damaged.dms: Truncated DMS\n") + faulty +
                                      QStringLiteral("/damaged.zip: ")),
             qPrintable(boxes[0].text));
    QVERIFY(button("Button1").isEnabled());
}

void CollectionDropTest::errorBoxNamesTheFirstFive_data() {
    QTest::addColumn<int>("unreadable");
    QTest::addColumn<QString>("text");  // "@" stands for the folder
    const QString line = QStringLiteral("\n@/%1.adf: File not found");
    QString five;
    for (int n = 1; n <= 5; ++n) {
        five += line.arg(n);
    }
    // The box ends its text with a full stop, as every error box does.
    QTest::newRow("one") << 1 << QStringLiteral("1 file, folder or member could not be read:") + line.arg(1) + QLatin1Char('.');
    QTest::newRow("five") << 5 << QStringLiteral("5 files, folders or members could not be read:") + five + QLatin1Char('.');
    QTest::newRow("six") << 6 << QStringLiteral("6 files, folders or members could not be read:") + five + QStringLiteral("\n...and 1 more.");
    QTest::newRow("seven") << 7 << QStringLiteral("7 files, folders or members could not be read:") + five + QStringLiteral("\n...and 2 more.");
}

// A dropped folder of images that cannot be read (links to nothing): the one box at the end
// counts them all and names the first five, in the folder's order.
void CollectionDropTest::errorBoxNamesTheFirstFive() {
    QFETCH(int, unreadable);
    QFETCH(QString, text);
    const std::filesystem::path folder = files_->path() / ("unreadable" + std::to_string(unreadable));
    std::filesystem::create_directories(folder);
    for (int n = 1; n <= unreadable; ++n) {
        std::filesystem::create_symlink(files_->path() / "gone", folder / (std::to_string(n) + ".adf"));
    }
    QVERIFY(dragAndDrop(dropBox(), *fileDrag({folder.string()})).dropAccepted);
    const auto boxes = applicationPrompts_->prompts().messageBoxes();
    QCOMPARE(boxes.size(), std::size_t{1});
    QCOMPARE(boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(boxes[0].text, text.replace(QLatin1Char('@'), QString::fromStdString(folder.string())));
    QVERIFY(doc().toPlainText().isEmpty());
}

void CollectionDropTest::aDroppedFileThatCannotBeReadEndsTheDrop() {
    const std::string missing = (files_->path() / "missing.adf").string();
    QVERIFY(dragAndDrop(dropBox(), *fileDrag({folder_, missing, zip_})).dropAccepted);
    QCOMPARE(quarrow::listing::savedListing(*doc().document()).bytes, runQuarrowList({"--crlf", folder_}));
    const auto boxes = applicationPrompts_->prompts().messageBoxes();
    QCOMPARE(boxes.size(), std::size_t{1});
    QCOMPARE(boxes[0].text, QStringLiteral("File not found."));
    QCOMPARE(boxes[0].icon, QMessageBox::Critical);
}

void CollectionDropTest::longDropCancelledFromItsProgressDialog() {
    QVERIFY(startDragAndDrop(dropBox(), *fileDrag({many_})).dropAccepted);
    QTRY_VERIFY_WITH_TIMEOUT(progressDialog() != nullptr && progressDialog()->isVisible(), 10000);
    QProgressDialog& dialog = *progressDialog();
    QCOMPARE(dialog.windowModality(), Qt::WindowModal);
    // Images read, the total once the folder is walked, and the image at hand.
    const QRegularExpression label(QStringLiteral("^[0-9]+ images? read, [0-9]+ of 3000 files\n.*/[0-9]+\\.zip/work\\.adf$"));
    QTRY_VERIFY2(label.match(dialog.labelText()).hasMatch(), qPrintable(dialog.labelText()));
    QCOMPARE(dialog.maximum(), kLong);

    // Meanwhile another drop is refused and Save List and Clear List wait.
    const DragOutcome second = startDragAndDrop(dropBox(), *fileDrag({folder_}));
    QVERIFY(!second.enterAccepted);
    QVERIFY(!second.dropAccepted);
    QVERIFY(!button("Button1").isEnabled());
    QVERIFY(!button("Button2").isEnabled());
    button("Button1").click();
    QVERIFY(prompts_->shown.empty());

    QTest::keyClick(&dialog, Qt::Key_Escape);
    waitForDrop(*form_);
    QVERIFY(progressDialog() == nullptr || !progressDialog()->isVisible());
    const int kept = reportsShown();
    QVERIFY2(kept > 0 && kept < kLong, qPrintable(QString::number(kept)));
    // The reports so far, whole and in order, and nothing after them.
    const QByteArray listing = quarrow::listing::savedListing(*doc().document()).bytes;
    QVERIFY(runQuarrowList({"--crlf", many_}).startsWith(listing));
    QTest::qWait(100);
    QCOMPARE(reportsShown(), kept);
    QVERIFY(applicationPrompts_->prompts().shown.empty());

    // The window carries on: drops, Save List and Clear List work.
    QVERIFY(button("Button1").isEnabled());
    QVERIFY(dragAndDrop(dropBox(), *fileDrag({zip_})).dropAccepted);
    const QString saved = QString::fromStdString((files_->path() / "after-cancel.txt").string());
    QCOMPARE(saveList(saved), listing + runQuarrowList({"--crlf", zip_}));
    button("Button2").click();
    QVERIFY(doc().toPlainText().isEmpty());
}

void CollectionDropTest::closingTheWindowDuringALongDrop() {
    QVERIFY(startDragAndDrop(dropBox(), *fileDrag({many_})).dropAccepted);
    QTRY_VERIFY_WITH_TIMEOUT(progressDialog() != nullptr && progressDialog()->isVisible(), 10000);
    QVERIFY(form_->close());
    QVERIFY(!form_->readingDrop());
    const int shown = reportsShown();
    QVERIFY(shown < kLong);
    QTest::qWait(100);
    QCOMPARE(reportsShown(), shown);
    QVERIFY(applicationPrompts_->prompts().shown.empty());
}

// The listing holds the archive's first reports while it, the drop's one file, is still
// read (the reading counts its images as they are read: see DropReadingTest); at the end the
// listing is quarrow-list's.
void CollectionDropTest::aLargeArchiveFillsTheListingWhileItIsRead() {
    QVERIFY(startDragAndDrop(dropBox(), *fileDrag({largeZip_})).dropAccepted);
    const auto reportsListed = [&] {
        return doc().toPlainText().count(QStringLiteral("Not a standard AmigaDOS disk"));
    };
    QTRY_VERIFY(form_->readingDrop() && reportsListed() > 0);
    waitForDrop(*form_);
    QCOMPARE(quarrow::listing::savedListing(*doc().document()).bytes, runQuarrowList({"--crlf", largeZip_}));
    QVERIFY(applicationPrompts_->prompts().shown.empty());
}

QUARROW_GUI_TEST_MAIN(CollectionDropTest)
#include "CollectionDropTest.moc"
