#include "ListingEdit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTextCursor>
#include <algorithm>

#include "ListingText.h"

namespace quarrow {

void ListingEdit::keyPressEvent(QKeyEvent* event) {
    // Keys that type text; shortcuts such as undo, which puts listing text back as it was, do not.
    const QString text = event->text();
    if (!text.isEmpty() && text.front().isPrint()) {
        takeAsTyped([this, event] { QPlainTextEdit::keyPressEvent(event); });
    } else {
        QPlainTextEdit::keyPressEvent(event);
    }
}

void ListingEdit::inputMethodEvent(QInputMethodEvent* event) {
    // An input method may replace characters before the cursor with what it commits.
    const int reachBack = std::max(0, -event->replacementStart());
    takeAsTyped([this, event] { QPlainTextEdit::inputMethodEvent(event); }, reachBack);
}

void ListingEdit::insertFromMimeData(const QMimeData* source) {
    takeAsTyped([this, source] { QPlainTextEdit::insertFromMimeData(source); });
}

template <typename Input>
void ListingEdit::takeAsTyped(Input input, int reachBack) {
    const int start = std::max(0, textCursor().selectionStart() - reachBack);
    input();
    const int end = textCursor().position();
    if (end > start) {
        listing::makeTyped(*document(), start, end - start);
    }
}

}  // namespace quarrow
