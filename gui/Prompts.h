#pragma once
// Runs the program's modal dialogs and message boxes.

class QDialog;

namespace quarrow {

// The window and the error handler build each dialog or box fully and hand it here to be
// run. Tests install their own Prompts, which reads and answers a dialog without showing it.
class Prompts {
public:
    Prompts() = default;
    virtual ~Prompts() = default;
    Prompts(const Prompts&) = delete;
    Prompts& operator=(const Prompts&) = delete;

    // Shows the dialog modally and returns its result (a QDialog::DialogCode, or the
    // button a QMessageBox was closed with).
    virtual int exec(QDialog& dialog);

    // The Prompts that shows every dialog to the user.
    static Prompts& standard();
};

}  // namespace quarrow
