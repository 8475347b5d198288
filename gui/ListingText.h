#pragma once
// The listing's text in a QTextDocument. How report lines show, and the bytes Save List
// writes for them, are the windows' shared rules (quarrow/ui/ListingBytes.h): shown-as-\xNN
// runs, in grey, and non-ASCII path characters carry what they stand for in their character
// format, so that an unedited listing saves as exactly the bytes of its report lines, each
// line ending in CR LF: the bytes that quarrow-list --crlf prints. Text the user types,
// pastes or enters through an input method never carries the mark (ListingEdit sees to
// that): a typed "\x00" saves as those four characters.

#include <QByteArray>
#include <QString>
#include <string_view>

#include "quarrow/Report.h"

class QTextDocument;

namespace quarrow::listing {

// Appends the lines at the end of the document as one edit (one undo step), starting on
// a new line even when the document ends in text without a line break. Lines equal to
// path are shown as a file path, every other line as disk text. The lines become one text
// block, parted by line separators, which Save List writes as line breaks. No lines: no edit.
void appendLines(QTextDocument& document, const ReportLines& lines, std::string_view path);

// Makes length characters from position typed text, saved as the characters they show:
// for what the user puts in, which Qt gives the format of the text it replaces or follows.
// The change joins the edit before it, so that one undo takes both away.
void makeTyped(QTextDocument& document, int position, int length);

struct SavedListing {
    QByteArray bytes;
    bool utf8 = false;  // false: Latin-1
};

// The document as Save List writes it: lines joined by CR LF, encoded as described above.
SavedListing savedListing(const QTextDocument& document);

}  // namespace quarrow::listing
