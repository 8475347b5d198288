#pragma once
// Shared fixtures of the window tests: dialogs answered without showing them, drags sent the
// way Qt delivers them, drag data for files, and the quarrow-list command run for comparison.

#include <QByteArray>
#include <QDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QString>
#include <QStringList>
#include <QtTest/QtTest>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ImageBuilder.h"
#include "Prompts.h"
#include "TApplication.h"
#include "TempDir.h"

class QPlainTextEdit;
class QWidget;

namespace quarrow::testing {

// One dialog or message box as it was about to be shown.
struct ShownPrompt {
    QString objectName;
    QString title;
    QString text;
    bool isMessageBox = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool isFileDialog = false;
    bool acceptsSave = false;
    bool confirmsOverwrite = true;
    QStringList nameFilters;
    QString defaultSuffix;
    QStringList initialSelection;
};

// Records each dialog and box, presses OK on boxes, and answers a file dialog with
// saveAnswer (a path) or cancels it when saveAnswer is empty.
class RecordingPrompts : public Prompts {
public:
    int exec(QDialog& dialog) override;

    std::vector<ShownPrompt> shown;
    std::optional<QString> saveAnswer;

    std::vector<ShownPrompt> messageBoxes() const;
};

// Installs a fresh RecordingPrompts as the application's error box runner for one test.
class ApplicationPrompts {
public:
    ApplicationPrompts();
    ~ApplicationPrompts();
    ApplicationPrompts(const ApplicationPrompts&) = delete;
    ApplicationPrompts& operator=(const ApplicationPrompts&) = delete;
    RecordingPrompts& prompts() { return prompts_; }

private:
    RecordingPrompts prompts_;
};

// Drag data as a file manager sends it: a text/uri-list of file URLs, percent-encoded
// byte for byte, plus the same list as plain text when withText is set.
std::unique_ptr<QMimeData> fileDrag(const std::vector<std::string>& paths, bool withText = true);
QByteArray fileUrl(const std::string& path);

struct DragOutcome {
    bool enterAccepted = false;
    bool dropAccepted = false;
    Qt::DropAction dropAction = Qt::IgnoreAction;
};

// Drags data onto the middle of target as the platform delivers a drag: DragEnter, DragMove,
// then Drop, each sent to target's shown top-level window through the application's dispatch.
// Events posted meanwhile are then delivered, as the event loop would. A drop the window
// took is then read to its end, the event loop running meanwhile (waitForDrop).
DragOutcome dragAndDrop(QWidget& target, const QMimeData& data,
                        Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction);
// The same, returning while the drop is still being read.
DragOutcome startDragAndDrop(QWidget& target, const QMimeData& data,
                             Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction);
// Runs the event loop until the window holding widget has read its drop (throws after a minute).
void waitForDrop(QWidget& widget);

// Runs the real quarrow-list with the arguments (raw bytes) and returns what it printed.
QByteArray runQuarrowList(const std::vector<std::string>& arguments);

QByteArray readFile(const QString& path);

// A disk labelled "Work" holding the files notes (in the root), docs/readme and docs/Zeta.
ImageBuilder workDisk();

// The listing text that the lines make: each line followed by a line break.
QString asListing(const QStringList& lines);

// The report of the work disk under the given options at path, as listing lines.
QStringList workDiskReport(const QString& path, bool diskLabel, bool dirList, bool ndosOnly);
QStringList ndosReport(const QString& path);

}  // namespace quarrow::testing

// main() for a window test class: the real application object, then the tests.
#define QUARROW_GUI_TEST_MAIN(TestClass)                     \
    int main(int argc, char** argv) {                        \
        quarrow::TApplication application(argc, argv);       \
        TestClass test;                                      \
        return QTest::qExec(&test, argc, argv);              \
    }
