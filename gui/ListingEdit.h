#pragma once
// The listing's text box.

#include <QPlainTextEdit>

class QInputMethodEvent;
class QKeyEvent;
class QMimeData;

namespace quarrow {

// Text the user puts in, by typing, pasting, dropping text or through an input method, is
// typed text: it never takes on what the listing text it replaces or follows stands for
// (see ListingText.h), so it is saved as the characters it shows.
class ListingEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit ListingEdit(QWidget* parent = nullptr) : QPlainTextEdit(parent) {}

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Runs the base class's handling of one input, then makes typed text of what it put in:
    // from where the selection (or the cursor) began, less reachBack characters that the
    // input replaced before it, to where the cursor ends.
    template <typename Input>
    void takeAsTyped(Input input, int reachBack = 0);
};

}  // namespace quarrow
