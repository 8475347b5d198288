/*
 * Routes errors to one modal error box. showError finds the running TApplication and calls
 * showException, and notify sends exceptions escaping event handlers down the same path.
 * showException builds a critical box over the active window and runs it through the installed
 * Prompts, so a test's Prompts sees every error box. The title and full-stop helpers convert to
 * and from std::string and defer to the shared ui rules.
 */
#include "TApplication.h"

#include <QFileInfo>
#include <QMessageBox>
#include <exception>

#include "Prompts.h"
#include "quarrow/ui/ErrorText.h"

namespace quarrow {

QString titleOfProgram(const QString& programFile) {
    return QString::fromStdString(ui::titleOfProgram(programFile.toStdString()));
}

QString applicationTitle() {
    const QString title = titleOfProgram(QCoreApplication::applicationFilePath());
    // A program file whose title comes out empty falls back to the application's name.
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

QString withFullStop(const QString& message) { return QString::fromStdString(ui::withFullStop(message.toStdString())); }

void showError(const QString& message) {
    // qobject_cast yields null when no application exists or it is not a TApplication; then the
    // message goes to Qt's log instead.
    if (auto* application = qobject_cast<TApplication*>(QCoreApplication::instance())) {
        application->showException(message);
    } else {
        // "%s" keeps a percent sign in the message from being read as a format directive.
        qCritical("%s", qUtf8Printable(message));
    }
}

void showError(const std::exception_ptr& error) { showError(QString::fromStdString(ui::messageOf(error))); }

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv), prompts_(&Prompts::standard()) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showException(QString::fromStdString(ui::messageOf(std::current_exception())));
    }
    // Reached only after an exception, reporting the event as handled.
    return true;
}

void TApplication::showException(const QString& message) {
    QMessageBox box(QMessageBox::Critical, applicationTitle(), withFullStop(message), QMessageBox::Ok,
                    activeWindow());
    prompts_->exec(box);
}

}  // namespace quarrow
