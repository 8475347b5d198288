// Save List and Clear List: the save dialog, the saved bytes, failures that keep what was
// there, and text the user typed.

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QtTest/QtTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <map>
#include <memory>

#include "DragDrop.h"
#include "GuiTestSupport.h"
#include "TmpfsMount.h"

using quarrow::TForm1;
using namespace quarrow::testing;

namespace {

// A disk whose label and names hold control bytes, Latin-1 letters and look-alikes of escapes.
ImageBuilder oddDisk() {
    ImageBuilder disk("x");
    disk.setLabel(std::string_view("Odd\0Label\xE9\x85", 11));
    const std::int32_t root = quarrow::layout::kRootBlock;
    for (const char* name : {"ctl\x01name", "c1\x85" "byte", "nb\xA0sp", "soft\xADhyphen", "line\nfeed", "\\x41", "caf\xE9"}) {
        disk.addFile(root, name, 1);
    }
    const std::int32_t dir = disk.addDirectory(root, "dir\x7F");
    disk.addFile(dir, "inside", 1);
    return disk;
}

QString fileMessage(const QString& path) { return QStringLiteral("File saved as ") + path; }

QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

const QByteArray kOldListing = "old listing\r\n" + QByteArray(5000, 'o');

}  // namespace

class SaveTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void saveDialogIsSetUpAsDesigned();
    void savedListingIsWhatQuarrowListPrints_data();
    void savedListingIsWhatQuarrowListPrints();
    void nameWithoutSuffixGetsTxt();
    void existingFileIsReplacedWithoutAsking();
    void clearThenSaveWritesAnEmptyFile();
    void cancelWritesNothingAndSaysNothing();
    void failedSaveKeepsWhatWasThere_data();
    void failedSaveKeepsWhatWasThere();
    void fullOrReadOnlyDiskKeepsWhatWasThere_data();
    void fullOrReadOnlyDiskKeepsWhatWasThere();
    void typedTextIsSavedWithTheListing();
    void typedCharactersOutsideLatin1AreSavedAsUtf8();
    void textPutInIsSavedAsTyped_data();
    void textPutInIsSavedAsTyped();
    void undoKeyPutsTheListingBack_data();
    void undoKeyPutsTheListingBack();
    void fifoTakesTheListingAndStays_data();
    void fifoTakesTheListingAndStays();
    void linksAreFollowedAndKept_data();
    void linksAreFollowedAndKept();

private:
    QPlainTextEdit& doc() { return *form_->findChild<QPlainTextEdit*>(QStringLiteral("doc")); }
    void click(const char* name) {
        QTest::mouseClick(form_->findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
    }
    // Clicks Save List and answers the dialog with path. The click is made directly, not
    // through the application's event dispatch, whose handler would catch and show an
    // exception the slot let out: here it reaches the test and fails it.
    void saveAs(const QString& path) {
        prompts_->saveAnswer = path;
        form_->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    }
    QString output(const char* name) const { return QString::fromStdString((files_->path() / name).string()); }
    // Types text at the cursor, one key event per character as a keyboard layout delivers
    // them (QTest::keyClicks knows ASCII keys only).
    void typeKeys(const QString& text) {
        for (const QChar ch : text) {
            QTest::sendKeyEvent(QTest::Click, &doc(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }
    void typeAtEnd(const QString& text) {
        doc().moveCursor(QTextCursor::End);
        typeKeys(text);
    }
    // Drops the image on the listing again and again until the listing holds at least bytes.
    void growListing(const std::string& image, qsizetype bytes) {
        while (doc().toPlainText().size() < bytes) {
            form_->processFile(image);
        }
    }

    std::unique_ptr<TempDir> files_;
    std::map<std::string, std::string> images_;
    std::unique_ptr<ApplicationPrompts> applicationPrompts_;
    std::unique_ptr<RecordingPrompts> prompts_;
    std::unique_ptr<TForm1> form_;
};

void SaveTest::initTestCase() {
    files_ = std::make_unique<TempDir>();
    images_["work"] = files_->write("work.adf", workDisk());
    images_["text"] = files_->writeBytes("notes.txt", "not a disk image");
    images_["odd"] = files_->write("odd.adf", oddDisk());
    images_["utf8 path"] = files_->write("caf\xC3\xA9 \"d'isk\".adf", workDisk());
    images_["raw path"] = files_->write("raw\xE9\n.adf", oddDisk());
    images_["latin label"] = files_->write("cafe.adf", ImageBuilder("Caf\xE9"));
    images_["control label"] = files_->write("control.adf", ImageBuilder("Lab\x01\x02"));
    images_["utf8 path, latin label"] = files_->write("caf\xC3\xA9 label.adf", ImageBuilder("Caf\xE9"));
}

void SaveTest::init() {
    applicationPrompts_ = std::make_unique<ApplicationPrompts>();
    prompts_ = std::make_unique<RecordingPrompts>();
    form_ = std::make_unique<TForm1>(*prompts_);
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

void SaveTest::cleanup() {
    form_.reset();
    prompts_.reset();
    applicationPrompts_.reset();
}

void SaveTest::saveDialogIsSetUpAsDesigned() {
    click("Button1");
    QCOMPARE(prompts_->shown.size(), std::size_t{1});
    const ShownPrompt& dialog = prompts_->shown.front();
    QVERIFY(dialog.isFileDialog);
    QCOMPARE(dialog.objectName, QStringLiteral("SaveDialog1"));
    QVERIFY(dialog.acceptsSave);
    QVERIFY(!dialog.confirmsOverwrite);
    QCOMPARE(dialog.nameFilters, QStringList{QStringLiteral("Text Files (*.txt)")});
    QCOMPARE(dialog.defaultSuffix, QStringLiteral("txt"));
    QCOMPARE(dialog.initialSelection.size(), 1);
    QCOMPARE(QFileInfo(dialog.initialSelection.front()).fileName(), QStringLiteral("results.txt"));
}

void SaveTest::savedListingIsWhatQuarrowListPrints_data() {
    QTest::addColumn<QStringList>("images");
    QTest::addColumn<QString>("options");  // Disk Label, Directory List, Only list NDOS disks

    QTest::newRow("disk and text file") << QStringList{"work", "text", "work"} << "110";
    QTest::newRow("label only") << QStringList{"work", "text"} << "100";
    QTest::newRow("list only") << QStringList{"work", "text"} << "010";
    QTest::newRow("path only") << QStringList{"work"} << "000";
    QTest::newRow("only NDOS disks") << QStringList{"work", "text"} << "001";
    QTest::newRow("control bytes and Latin-1 in names") << QStringList{"odd", "latin label"} << "110";
    QTest::newRow("UTF-8 and raw bytes in paths") << QStringList{"utf8 path", "raw path"} << "110";
}

void SaveTest::savedListingIsWhatQuarrowListPrints() {
    QFETCH(QStringList, images);
    QFETCH(QString, options);

    const char* const boxes[] = {"cbNDOS", "cbDiskLabel", "cbDirList"};
    const bool wanted[] = {options[2] == u'1', options[0] == u'1', options[1] == u'1'};
    for (std::size_t i = 0; i < 3; ++i) {
        auto* box = form_->findChild<QAbstractButton*>(QString::fromLatin1(boxes[i]));
        if (box->isChecked() != wanted[i]) {
            QTest::mouseClick(box, Qt::LeftButton);
        }
    }
    std::vector<std::string> arguments{"--crlf"};
    arguments.push_back(options[0] == u'1' ? "--crlf" : "--no-label");
    arguments.push_back(options[1] == u'1' ? "--crlf" : "--no-list");
    arguments.push_back(options[2] == u'1' ? "--ndos-only" : "--crlf");
    std::vector<std::string> paths;
    for (const QString& image : images) {
        paths.push_back(images_.at(image.toStdString()));
    }
    arguments.insert(arguments.end(), paths.begin(), paths.end());
    QVERIFY(dragAndDrop(*form_->findChild<QWidget*>(QStringLiteral("edtDragFilesHere")), *fileDrag(paths)).dropAccepted);

    const QString target = output("listing.txt");
    saveAs(target);
    QCOMPARE(readFile(target), runQuarrowList(arguments));
    const auto boxesShown = prompts_->messageBoxes();
    QCOMPARE(boxesShown.size(), std::size_t{1});
    QCOMPARE(boxesShown.front().text, fileMessage(target));
    QCOMPARE(boxesShown.front().title, QStringLiteral("SaveTest"));
    QCOMPARE(boxesShown.front().icon, QMessageBox::NoIcon);
    QCOMPARE(boxesShown.front().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(applicationPrompts_->prompts().shown.empty());
}

void SaveTest::nameWithoutSuffixGetsTxt() {
    form_->processFile(images_.at("text"));
    saveAs(output("plain"));
    QVERIFY(QFileInfo::exists(output("plain.txt")));
    QCOMPARE(prompts_->messageBoxes().back().text, fileMessage(output("plain.txt")));
}

void SaveTest::existingFileIsReplacedWithoutAsking() {
    const QString target = output("replaced.txt");
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(5000, 'x'));
    old.close();
    form_->processFile(images_.at("text"));
    saveAs(target);
    QCOMPARE(readFile(target), runQuarrowList({"--crlf", images_.at("text")}));
    QCOMPARE(prompts_->shown.size(), std::size_t{2});  // the dialog, then "File saved as"
}

void SaveTest::clearThenSaveWritesAnEmptyFile() {
    form_->processFile(images_.at("work"));
    click("Button2");
    const QString target = output("empty.txt");
    saveAs(target);
    QVERIFY(QFileInfo::exists(target));
    QCOMPARE(QFileInfo(target).size(), 0);
    QCOMPARE(prompts_->messageBoxes().back().text, fileMessage(target));
}

void SaveTest::cancelWritesNothingAndSaysNothing() {
    form_->processFile(images_.at("work"));
    const QStringList before = QDir(output("")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    prompts_->saveAnswer.reset();
    click("Button1");
    QCOMPARE(prompts_->shown.size(), std::size_t{1});  // the dialog alone
    QVERIFY(applicationPrompts_->prompts().shown.empty());
    QCOMPARE(QDir(output("")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

void SaveTest::failedSaveKeepsWhatWasThere_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("existingFolder");
    QTest::newRow("folder does not exist") << "missing-folder/results.txt" << false;
    QTest::newRow("path is a folder") << "folder.txt" << true;
    QTest::newRow("folder is a file") << "notes.txt/results.txt" << false;
}

void SaveTest::failedSaveKeepsWhatWasThere() {
    QFETCH(QString, target);
    QFETCH(bool, existingFolder);

    const QString path = output("") + target;
    if (existingFolder) {
        QVERIFY(QDir().mkpath(path));
        QFile kept(path + QStringLiteral("/kept.txt"));
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write(kOldListing);
    }
    const QStringList namesBefore = namesIn(output(""));
    form_->processFile(images_.at("work"));
    saveAs(path);

    const auto errors = applicationPrompts_->prompts().messageBoxes();
    QCOMPARE(errors.size(), std::size_t{1});
    QCOMPARE(errors.front().text, QStringLiteral("Cannot create file %1.").arg(path));
    QCOMPARE(errors.front().icon, QMessageBox::Critical);
    QCOMPARE(errors.front().title, QStringLiteral("SaveTest"));
    QVERIFY(prompts_->messageBoxes().empty());  // no "File saved as"
    if (existingFolder) {
        QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(namesIn(path), QStringList{QStringLiteral("kept.txt")});
        QCOMPARE(readFile(path + QStringLiteral("/kept.txt")), kOldListing);
    } else {
        QVERIFY(!QFileInfo::exists(path));
    }
    // Nothing is left behind.
    QCOMPARE(namesIn(output("")), namesBefore);
    // The window carries on: the next save works.
    saveAs(output("after-failure.txt"));
    QCOMPARE(readFile(output("after-failure.txt")), runQuarrowList({"--crlf", images_.at("work")}));
}

// Each case on a small file system of its own, holding the listing saved before.
void SaveTest::fullOrReadOnlyDiskKeepsWhatWasThere_data() {
    QTest::addColumn<int>("listingBytes");
    QTest::addColumn<int>("freeBytes");  // -1: the file system is read-only
    // Below 16 KB a buffered writer hands the system nothing until it is flushed.
    QTest::newRow("under 16 KB, no space") << 9870 << 0;
    QTest::newRow("under 16 KB, room for part") << 9870 << 4096;
    QTest::newRow("over 16 KB, no space") << 40000 << 0;
    QTest::newRow("over 16 KB, room for part") << 40000 << 16384;
    QTest::newRow("read-only") << 9870 << -1;
}

void SaveTest::fullOrReadOnlyDiskKeepsWhatWasThere() {
    QFETCH(int, listingBytes);
    QFETCH(int, freeBytes);

    TmpfsMount disk(256 * 1024);
    if (!disk.mounted()) {
        QSKIP(qPrintable(QString::fromStdString(disk.why())));
    }
    const QString target = QString::fromStdString((disk.path() / "results.txt").string());
    {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        QCOMPARE(old.write(kOldListing), kOldListing.size());
    }
    growListing(images_.at("work"), listingBytes);
    // Root may write into any folder: only a read-only mount shuts it out.
    const std::string prepared = freeBytes < 0 ? disk.makeReadOnly() : disk.fillLeaving(static_cast<std::size_t>(freeBytes));
    QCOMPARE(QString::fromStdString(prepared), QString());
    const QStringList namesBefore = namesIn(QString::fromStdString(disk.path().string()));

    saveAs(target);

    const auto errors = applicationPrompts_->prompts().messageBoxes();
    QCOMPARE(errors.size(), std::size_t{1});
    QCOMPARE(errors.front().text, QStringLiteral("Cannot create file %1.").arg(target));
    QCOMPARE(errors.front().icon, QMessageBox::Critical);
    QVERIFY(prompts_->messageBoxes().empty());  // no "File saved as"
    QCOMPARE(readFile(target), kOldListing);
    QCOMPARE(namesIn(QString::fromStdString(disk.path().string())), namesBefore);
}

void SaveTest::typedTextIsSavedWithTheListing() {
    typeAtEnd(QStringLiteral("note before"));
    form_->processFile(images_.at("work"));
    typeAtEnd(QStringLiteral("note after"));
    const QString target = output("typed.txt");
    saveAs(target);
    QCOMPARE(readFile(target), "note before\r\n" + runQuarrowList({"--crlf", images_.at("work")}) + "note after");
}

void SaveTest::typedCharactersOutsideLatin1AreSavedAsUtf8() {
    form_->processFile(images_.at("latin label"));
    const QString typed = QStringLiteral(u"\u03A9 and \u20AC, not Latin-1");
    typeAtEnd(typed);
    const QString target = output("utf8.txt");
    saveAs(target);
    // Nothing is lost: the label's Latin-1 letter and the typed characters, all in UTF-8.
    const QByteArray listing = runQuarrowList({"--crlf", images_.at("latin label")});
    QCOMPARE(readFile(target), (QString::fromLatin1(listing) + typed).toUtf8());
}

// However text is put into the listing, it is saved as the characters it is: it never takes
// on what the listing text it replaces or follows stands for.
void SaveTest::textPutInIsSavedAsTyped_data() {
    QTest::addColumn<QString>("way");  // keys, paste or input method
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("at");   // listing text found and typed over ...
    QTest::addColumn<bool>("over");    // ... or typed right after
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArrayList>("listed");  // bytes of quarrow-list's listing ...
    QTest::addColumn<QByteArrayList>("saved");   // ... and what the saved file holds instead

    // The listing of "utf8 path, latin label" shows é twice: first in the path (UTF-8 bytes
    // C3 A9), then in the label (the Latin-1 byte E9). A character outside Latin-1 makes
    // the whole file UTF-8, the label's letter too.
    const QString e = QStringLiteral(u"\u00E9");
    for (const char* way : {"keys", "paste", "input method"}) {
        const auto row = [way](const char* what) -> QTestData& { return QTest::addRow("%s, %s", way, what); };
        row("outside Latin-1 over a path letter")
            << way << "utf8 path, latin label" << e << true << QStringLiteral(u"\u03A9")
            << QByteArrayList{"caf\xC3\xA9 l", "Caf\xE9"} << QByteArrayList{"caf\xCE\xA9 l", "Caf\xC3\xA9"};
        row("Latin-1 over a path letter") << way << "utf8 path, latin label" << e << true << QStringLiteral(u"\u00E8")
                                          << QByteArrayList{"caf\xC3\xA9 l"} << QByteArrayList{"caf\xE8 l"};
        // "Lab\x01\x02": the escape typed over follows another one.
        row("escape text over a shown byte") << way << "control label" << "\\x02" << true << "\\x00"
                                             << QByteArrayList{"Lab\x01\x02"} << QByteArrayList{"Lab\x01\\x00"};
        row("escape text after a shown byte") << way << "control label" << "\\x02" << false << "X\\x41"
                                              << QByteArrayList{"Lab\x01\x02"} << QByteArrayList{"Lab\x01\x02X\\x41"};
    }
}

void SaveTest::textPutInIsSavedAsTyped() {
    QFETCH(QString, way);
    QFETCH(QString, image);
    QFETCH(QString, at);
    QFETCH(bool, over);
    QFETCH(QString, typed);
    QFETCH(QByteArrayList, listed);
    QFETCH(QByteArrayList, saved);

    const std::string& file = images_.at(image.toStdString());
    form_->processFile(file);
    QTextCursor cursor = doc().document()->find(at);
    QVERIFY(cursor.hasSelection());
    if (!over) {
        cursor.clearSelection();
    }
    doc().setTextCursor(cursor);
    if (way == u"keys") {
        typeKeys(typed);
    } else if (way == u"paste") {
        QGuiApplication::clipboard()->setText(typed);
        doc().paste();
    } else {
        QInputMethodEvent commit;
        commit.setCommitString(typed);
        QCoreApplication::sendEvent(&doc(), &commit);
    }
    const QString target = output("typed-in.txt");
    saveAs(target);

    QByteArray expected = runQuarrowList({"--crlf", file});
    for (qsizetype i = 0; i < listed.size(); ++i) {
        QCOMPARE(expected.count(listed[i]), 1);
        expected.replace(listed[i], saved[i]);
    }
    QCOMPARE(readFile(target), expected);
}

// Ctrl+Z brings back listing text as it was listed: a key whose text is a control character
// types nothing. The key event carries the text a keyboard gives it, "\x1A" (QTest::keyClick
// would send "z").
void SaveTest::undoKeyPutsTheListingBack_data() {
    QTest::addColumn<QString>("typed");  // over the shown byte \x02; empty: deleted
    QTest::newRow("deleted escape") << QString();
    QTest::newRow("escape typed over") << QStringLiteral("Q");
}

void SaveTest::undoKeyPutsTheListingBack() {
    QFETCH(QString, typed);
    const std::string& file = images_.at("control label");
    form_->processFile(file);
    QTextCursor cursor = doc().document()->find(QStringLiteral("\\x02"));
    QVERIFY(cursor.hasSelection());
    doc().setTextCursor(cursor);
    if (typed.isEmpty()) {
        QTest::sendKeyEvent(QTest::Click, &doc(), Qt::Key_Delete, QString(), Qt::NoModifier);
    } else {
        typeKeys(typed);
    }
    QVERIFY(doc().document()->find(QStringLiteral("\\x02")).isNull());

    QTest::sendKeyEvent(QTest::Click, &doc(), Qt::Key_Z, QString(QChar(0x1A)), Qt::ControlModifier);

    QVERIFY(!doc().document()->find(QStringLiteral("\\x02")).isNull());
    const QString target = output("undone.txt");
    saveAs(target);
    QCOMPARE(readFile(target), runQuarrowList({"--crlf", file}));
}

// A FIFO is written into, never replaced; with no one reading it the save fails at once
// instead of the window waiting for a reader.
void SaveTest::fifoTakesTheListingAndStays_data() {
    QTest::addColumn<bool>("throughLink");
    QTest::addColumn<bool>("reader");
    QTest::newRow("fifo with a reader") << false << true;
    QTest::newRow("link to a fifo with a reader") << true << true;
    QTest::newRow("fifo without a reader") << false << false;
}

void SaveTest::fifoTakesTheListingAndStays() {
    QFETCH(bool, throughLink);
    QFETCH(bool, reader);
    const TempDir folder;
    const std::filesystem::path fifo = folder.path() / "pipe.txt";
    QCOMPARE(::mkfifo(fifo.c_str(), 0644), 0);
    std::filesystem::path chosen = fifo;
    if (throughLink) {
        chosen = folder.path() / "link.txt";
        std::filesystem::create_symlink("pipe.txt", chosen);
    }
    const int readEnd = reader ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    QCOMPARE(readEnd >= 0, reader);
    form_->processFile(images_.at("work"));
    const QString path = QString::fromStdString(chosen.string());

    saveAs(path);

    QByteArray received;
    if (readEnd >= 0) {
        std::array<char, 4096> buffer{};
        for (ssize_t got = 0; (got = ::read(readEnd, buffer.data(), buffer.size())) > 0;) {
            received.append(buffer.data(), got);
        }
        ::close(readEnd);
    }
    QCOMPARE(std::filesystem::symlink_status(fifo).type(), std::filesystem::file_type::fifo);
    if (reader) {
        QCOMPARE(received, runQuarrowList({"--crlf", images_.at("work")}));
        QCOMPARE(prompts_->messageBoxes().back().text, fileMessage(path));
    } else {
        const auto errors = applicationPrompts_->prompts().messageBoxes();
        QCOMPARE(errors.size(), std::size_t{1});
        QCOMPARE(errors.front().text, QStringLiteral("Cannot create file %1.").arg(path));
    }
    const QStringList names = throughLink ? QStringList{"link.txt", "pipe.txt"} : QStringList{"pipe.txt"};
    QCOMPARE(namesIn(QString::fromStdString(folder.path().string())), names);
}

// A link that leads nowhere yet creates the file it names; a loop of links is refused.
void SaveTest::linksAreFollowedAndKept_data() {
    QTest::addColumn<QString>("leadsTo");  // what the chosen link holds
    QTest::addColumn<QString>("created");  // the file made; empty: the save fails
    QTest::newRow("dangling link") << "sub/made.txt" << "sub/made.txt";
    QTest::newRow("link to itself") << "link.txt" << QString();
}

void SaveTest::linksAreFollowedAndKept() {
    QFETCH(QString, leadsTo);
    QFETCH(QString, created);
    const TempDir folder;
    std::filesystem::create_directory(folder.path() / "sub");
    const std::filesystem::path link = folder.path() / "link.txt";
    std::filesystem::create_symlink(leadsTo.toStdString(), link);
    form_->processFile(images_.at("work"));
    const QString path = QString::fromStdString(link.string());

    saveAs(path);

    std::error_code notALink;
    QCOMPARE(QString::fromStdString(std::filesystem::read_symlink(link, notALink).string()), leadsTo);
    const QString folderPath = QString::fromStdString(folder.path().string());
    if (created.isEmpty()) {
        QCOMPARE(applicationPrompts_->prompts().messageBoxes().front().text,
                 QStringLiteral("Cannot create file %1.").arg(path));
        QCOMPARE(namesIn(folderPath), (QStringList{"link.txt", "sub"}));
        QVERIFY(namesIn(folderPath + "/sub").isEmpty());
    } else {
        QCOMPARE(prompts_->messageBoxes().back().text, fileMessage(path));
        QCOMPARE(readFile(folderPath + "/" + created), runQuarrowList({"--crlf", images_.at("work")}));
    }
}

QUARROW_GUI_TEST_MAIN(SaveTest)
#include "SaveTest.moc"
