#include "GuiTestSupport.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace quarrow::testing {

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
        prompt.confirmsOverwrite = !fileDialog->testOption(QFileDialog::DontConfirmOverwrite);
        prompt.nameFilters = fileDialog->nameFilters();
        prompt.defaultSuffix = fileDialog->defaultSuffix();
        prompt.initialSelection = fileDialog->selectedFiles();
        shown.push_back(prompt);
        if (!saveAnswer) {
            return QDialog::Rejected;
        }
        fileDialog->selectFile(*saveAnswer);
        return QDialog::Accepted;
    }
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
    static_cast<TApplication*>(QCoreApplication::instance())->setPrompts(prompts_);
}

ApplicationPrompts::~ApplicationPrompts() {
    static_cast<TApplication*>(QCoreApplication::instance())->setPrompts(Prompts::standard());
}

QByteArray fileUrl(const std::string& path) {
    const QByteArray bytes(path.data(), static_cast<qsizetype>(path.size()));
    return "file://" + bytes.toPercentEncoding("/");
}

std::unique_ptr<QMimeData> fileDrag(const std::vector<std::string>& paths, bool withText) {
    QByteArray uriList;
    for (const std::string& path : paths) {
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
    DragOutcome outcome;
    const QPointF inside(target.width() / 2.0, target.height() / 2.0);
    QDragEnterEvent enter(inside.toPoint(), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    outcome.enterAccepted = enter.isAccepted();
    QDragMoveEvent move(inside.toPoint(), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &move);
    QDropEvent drop(inside, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &drop);
    outcome.dropAccepted = drop.isAccepted();
    outcome.dropAction = drop.dropAction();
    QCoreApplication::sendPostedEvents();
    return outcome;
}

QByteArray runQuarrowList(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{QUARROW_LIST_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (std::string& argument : argv) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);

    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv.front().c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        throw std::runtime_error("cannot start quarrow-list");
    }
    QByteArray output;
    char buffer[65536];
    for (ssize_t got = 0; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        output.append(buffer, static_cast<qsizetype>(got));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return output;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

}  // namespace quarrow::testing

#include <QPlainTextEdit>

namespace quarrow::testing {

ImageBuilder workDisk() {
    ImageBuilder disk("Work");
    disk.addFile(layout::kRootBlock, "notes", 120);
    const std::int32_t docs = disk.addDirectory(layout::kRootBlock, "docs");
    disk.addFile(docs, "readme", 2000);
    disk.addFile(docs, "Zeta", 5);
    return disk;
}

QString asListing(const QStringList& lines) { return lines.isEmpty() ? QString() : lines.join(u'\n') + u'\n'; }

QStringList workDiskReport(const QString& path, bool diskLabel, bool dirList, bool ndosOnly) {
    if (ndosOnly) {
        return {};
    }
    QStringList lines{QString(), path};
    if (diskLabel) {
        lines << QString() << QStringLiteral("        Disk Label: Work");
    }
    if (dirList) {
        lines << QString() << QStringLiteral("       /notes") << QStringLiteral("       docs/readme")
              << QStringLiteral("       docs/Zeta");
    }
    return lines;
}

QStringList ndosReport(const QString& path) {
    return {QString(), path, QString(), QStringLiteral("        Not a standard AmigaDOS disk")};
}

}  // namespace quarrow::testing
