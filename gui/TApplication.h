#pragma once
// The application object: the one place where an error raised by any handler ends up.

#include <QApplication>
#include <QString>
#include <exception>

namespace quarrow {

class Prompts;

// The title of the program's message boxes: the program file's name up to its first full stop.
QString applicationTitle();
// The same for a given program file ("/usr/bin/quarrow.bin" -> "quarrow").
QString titleOfProgram(const QString& programFile);

// The message as the error box shows it: a full stop is added unless the message is empty
// or its last character is a full stop or sorts below one ("File not found" -> "File not found.").
QString withFullStop(const QString& message);

// The top-level error handler for what a handler caught: shows the error in the running
// TApplication's error box (TApplication::showException). Handlers catch their errors and
// hand them here, since Qt does not let exceptions pass through its code.
void showError(const std::exception_ptr& error);
// The same for an error's message.
void showError(const QString& message);

class TApplication : public QApplication {
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);

    // Dispatches every event. An exception that a handler lets out is caught here and shown
    // by showException, as a last resort: the program's own handlers catch theirs (showError).
    bool notify(QObject* receiver, QEvent* event) override;

    // The top-level error handler: an error box with the application's title, the error
    // icon, one OK button and the message under the full-stop rule.
    void showException(const QString& message);

    // Where the error box is run; Prompts::standard() unless a test installs its own.
    void setPrompts(Prompts& prompts) { prompts_ = &prompts; }

private:
    Prompts* prompts_;
};

}  // namespace quarrow
