/*
 * Stands in for the application's dialogs and drag sources in window tests. RecordingPrompts logs
 * every dialog it is asked to run, answers message boxes with OK, and answers file dialogs with a
 * typed path or a cancel. ApplicationPrompts installs one on the TApplication for its lifetime and
 * puts back the standard prompts when destroyed. The drag helpers build file-URL drag data, send
 * enter, move and drop events to the top-level window, and then wait for the form to finish
 * reading the drop. The rest run quarrow-list, read files and build the expected work-disk
 * listings.
 */
#include "GuiTestSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWindow>
#include <stdexcept>

#include "DragDrop.h"
#include "Process.h"

namespace quarrow::testing {

namespace {

// The answer goes into the file name box, as a user types it. (selectFile would take a path
// in a folder that does not exist as relative to the dialog's folder.)
void answerAsTyped(QFileDialog& dialog, const QString& path) {
    // The box is found by its object name. Without it the test stops with a logic_error instead of
    // answering nothing.
    auto* nameBox = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (nameBox == nullptr) {
        throw std::logic_error("the save dialog has no file name box");
    }
    nameBox->setText(path);
}

}  // namespace

// The dialog itself is never shown. Every kind is pushed to shown before returning, so tests see
// dialogs in the order they arrived.
int RecordingPrompts::exec(QDialog& dialog) {
    ShownPrompt prompt;
    prompt.objectName = dialog.objectName();
    prompt.title = dialog.windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
        prompt.isMessageBox = true;
        prompt.text = box->text();
        prompt.icon = box->icon();
        prompt.buttons = box->standardButtons();
        shown.push_back(prompt);
        return QMessageBox::Ok;
    }
    if (auto* fileDialog = qobject_cast<QFileDialog*>(&dialog)) {
        prompt.isFileDialog = true;
        prompt.acceptsSave = fileDialog->acceptMode() == QFileDialog::AcceptSave;
        // Confirmation counts as on unless DontConfirmOverwrite is set, which matches the field's
        // default of true.
        prompt.confirmsOverwrite = !fileDialog->testOption(QFileDialog::DontConfirmOverwrite);
        prompt.nameFilters = fileDialog->nameFilters();
        prompt.defaultSuffix = fileDialog->defaultSuffix();
        // This is read before the answer is typed, so it holds what the caller preset rather than
        // the answer.
        prompt.initialSelection = fileDialog->selectedFiles();
        shown.push_back(prompt);
        // An empty saveAnswer stands for the user pressing Cancel.
        if (!saveAnswer) {
            return QDialog::Rejected;
        }
        answerAsTyped(*fileDialog, *saveAnswer);
        return QDialog::Accepted;
    }
    // Any other dialog is recorded, but it is rejected.
    shown.push_back(prompt);
    return QDialog::Rejected;
}

std::vector<ShownPrompt> RecordingPrompts::messageBoxes() const {
    std::vector<ShownPrompt> boxes;
    for (const ShownPrompt& prompt : shown) {
        if (prompt.isMessageBox) {
            boxes.push_back(prompt);
        }
    }
    return boxes;
}

ApplicationPrompts::ApplicationPrompts() {
    // The application object must be a TApplication, as QUARROW_GUI_TEST_MAIN creates it; the cast
    // is not checked.
    static_cast<TApplication*>(QCoreApplication::instance())->setPrompts(prompts_);
}

ApplicationPrompts::~ApplicationPrompts() {
    // Restores the standard prompts, so dialogs after this object is gone no longer reach its
    // recorder.
    static_cast<TApplication*>(QCoreApplication::instance())->setPrompts(Prompts::standard());
}

QByteArray fileUrl(const std::string& path) {
    const QByteArray bytes(path.data(), static_cast<qsizetype>(path.size()));
    return "file://" + bytes.toPercentEncoding("/");
}

std::unique_ptr<QMimeData> fileDrag(const std::vector<std::string>& paths, bool withText) {
    QByteArray uriList;
    for (const std::string& path : paths) {
        // Each URL ends in CRLF, as text/uri-list lines do.
        uriList += fileUrl(path) + "\r\n";
    }
    auto data = std::make_unique<QMimeData>();
    data->setData(QStringLiteral("text/uri-list"), uriList);
    if (withText) {
        data->setText(QString::fromLatin1(uriList));
    }
    return data;
}

DragOutcome dragAndDrop(QWidget& target, const QMimeData& data, Qt::DropActions actions) {
    const DragOutcome outcome = startDragAndDrop(target, data, actions);
    waitForDrop(target);
    return outcome;
}

void waitForDrop(QWidget& widget) {
    // Only a TForm1 window is waited on; for any other window the drop counts as read.
    const auto* form = qobject_cast<const TForm1*>(widget.window());
    if (form == nullptr) {
        return;
    }
    QDeadlineTimer deadline(std::chrono::minutes(1));
    while (form->readingDrop()) {
        if (deadline.hasExpired()) {
            throw std::runtime_error("waitForDrop: the drop was not read within a minute");
        }
        // Each pass runs events for up to 20 ms, so reading proceeds while the deadline is
        // checked.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Delivers events posted as the reading finished.
    QCoreApplication::sendPostedEvents();
}

DragOutcome startDragAndDrop(QWidget& target, const QMimeData& data, Qt::DropActions actions) {
    // The platform hands a drag to the top-level window, which passes each event on to the
    // widget under the pointer that takes drops; so does this.
    QWindow* window = target.window()->windowHandle();
    if (window == nullptr) {
        throw std::logic_error("dragAndDrop: the window is not shown");
    }
    // The centre of target in window coordinates: a 200x100 widget at (10,20) gives (10+100,
    // 20+50) = (110,70).
    const QPoint at = target.mapTo(target.window(), QPoint(target.width() / 2, target.height() / 2));
    DragOutcome outcome;
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    outcome.enterAccepted = enter.isAccepted();
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    // The move carries the enter's acceptance, so a widget that took the enter and leaves the move
    // untouched still accepts.
    move.setAccepted(enter.isAccepted());
    QApplication::sendEvent(window, &move);
    QDropEvent drop(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    outcome.dropAccepted = drop.isAccepted();
    outcome.dropAction = drop.dropAction();
    QCoreApplication::sendPostedEvents();
    return outcome;
}

QByteArray runQuarrowList(const std::vector<std::string>& arguments) {
    // The program path comes first and the arguments follow unchanged.
    std::vector<std::string> command{QUARROW_LIST_PATH};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const ProcessResult result = runProcess(command);
    // Only the output bytes are returned; the rest of the result is dropped.
    return QByteArray(result.out.data(), static_cast<qsizetype>(result.out.size()));
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A missing or unreadable file gives an empty array, the same as an empty file.
        return {};
    }
    return file.readAll();
}

ImageBuilder workDisk() {
    ImageBuilder disk("Work");
    disk.addFile(layout::kRootBlock, "notes", 120);
    // The directory's block number becomes the parent for the next two files.
    const std::int32_t docs = disk.addDirectory(layout::kRootBlock, "docs");
    disk.addFile(docs, "readme", 2000);
    disk.addFile(docs, "Zeta", 5);
    return disk;
}

// An empty list gives an empty string, not a lone line break; ["a","b"] gives "a\nb\n".
QString asListing(const QStringList& lines) { return lines.isEmpty() ? QString() : lines.join(u'\n') + u'\n'; }

QStringList workDiskReport(const QString& path, bool diskLabel, bool dirList, bool ndosOnly) {
    // With ndosOnly set, the work disk reports nothing.
    if (ndosOnly) {
        return {};
    }
    QStringList lines{QString(), path};
    if (diskLabel) {
        lines << QString() << QStringLiteral("        Disk Label: Work");
    }
    if (dirList) {
        // The root file is listed with a leading slash, then the entries of docs.
        lines << QString() << QStringLiteral("       /notes") << QStringLiteral("       docs/readme")
              << QStringLiteral("       docs/Zeta");
    }
    return lines;
}

QStringList ndosReport(const QString& path) {
    return {QString(), path, QString(), QStringLiteral("        Not a standard AmigaDOS disk")};
}

}  // namespace quarrow::testing
