#include "TApplication.h"

#include <QFileInfo>
#include <QMessageBox>
#include <exception>

#include "Prompts.h"

namespace quarrow {

QString titleOfProgram(const QString& programFile) { return QFileInfo(programFile).fileName().section(u'.', 0, 0); }

QString applicationTitle() {
    const QString title = titleOfProgram(QCoreApplication::applicationFilePath());
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

QString withFullStop(const QString& message) {
    if (!message.isEmpty() && message.back() > u'.') {
        return message + u'.';
    }
    return message;
}

namespace {

QString messageOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return QString::fromUtf8(caught.what());
    } catch (...) {
        return QStringLiteral("Unexpected error");
    }
}

}  // namespace

void showError(const std::exception_ptr& error) {
    if (auto* application = qobject_cast<TApplication*>(QCoreApplication::instance())) {
        application->showException(messageOf(error));
    } else {
        qCritical("%s", qUtf8Printable(messageOf(error)));
    }
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv), prompts_(&Prompts::standard()) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showException(messageOf(std::current_exception()));
    }
    return true;
}

void TApplication::showException(const QString& message) {
    QMessageBox box(QMessageBox::Critical, applicationTitle(), withFullStop(message), QMessageBox::Ok,
                    activeWindow());
    prompts_->exec(box);
}

}  // namespace quarrow
