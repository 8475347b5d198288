#pragma once
// How the listing shows report lines, and the bytes Save List writes for the listing.
//
// Report lines are bytes. A disk's names and label are Latin-1: each byte shows as the
// Latin-1 character it codes. A report's path line holds the file-name bytes, which are
// UTF-8: it shows as the characters they decode to. Whatever would not show, or would break
// the line, shows as \xNN (two upper-case hex digits) per byte: control characters (bytes
// 0x00-0x1F, 0x7F-0x9F), format characters such as the soft hyphen 0xAD, line and paragraph
// separators, and path bytes that are not valid UTF-8.
//
// Each shown-as-\xNN run and each run of non-ASCII path characters has an origin other than
// Typed, which the window keeps with the text. Saving writes those bytes back, so an unedited
// listing saves as exactly the bytes of its report lines, each line ending in CR LF: the
// bytes that quarrow-list --crlf prints. Text the user types is Typed: a typed "\x00" saves
// as those four characters.
//
// Encoding of a saved listing: Latin-1, so that disk names keep their bytes. If a character
// typed into the listing is outside Latin-1, the whole file is UTF-8 instead, so that nothing
// is lost: disk bytes are then written as the Latin-1 characters they show, in UTF-8, and
// paths as their UTF-8 names. Paths are written as their file-name bytes in either case.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "quarrow/Report.h"

namespace quarrow::ui {

// What a run of listing text stands for when it is saved.
enum class Origin : std::uint8_t {
    Typed,          // the characters themselves: ordinary report text and typed text
    DiskBytes,      // \xNN per Latin-1 byte of a name or label
    FileName,       // non-ASCII characters of a path, saved as UTF-8
    FileNameBytes,  // \xNN per byte of a path, saved as the bytes
};

// Consecutive listing text of one origin, in UTF-16.
struct TextRun {
    Origin origin = Origin::Typed;
    std::u16string text;
};

// How a toolkit's text control parts lines.
struct LineBreaks {
    char16_t between = u'\n';  // between the lines of one report
    char16_t after = u'\n';    // after a report's last line, and before a report that must start a new line
};

// The runs that show lines, in order; lines equal to path show as a file path, every other
// line as disk text. With startOnNewLine the runs begin with a line break (the listing ends
// in text without one).
std::vector<TextRun> reportRuns(const ReportLines& lines, std::string_view path, LineBreaks breaks, bool startOnNewLine);

// False for what would not show as a glyph of its own or would break the line: control and
// format characters, line and paragraph separators, surrogates and non-characters.
bool showsAsItself(char32_t codePoint);

struct SavedListing {
    std::string bytes;
    bool utf8 = false;  // false: Latin-1
};

// Collects the listing's text, run by run in order, and gives the bytes Save List writes.
// CR, LF, CR LF, U+2028 and U+2029 in any run are line breaks, written as CR LF.
class ListingEncoder {
public:
    void add(Origin origin, std::u16string_view text);
    void lineBreak();
    SavedListing finish() const;

private:
    void addTyped(std::u16string_view text);
    void addEscapes(std::u16string_view text, Origin origin);
    void addChar(char32_t codePoint);
    void addPathText(std::u16string_view text);
    void addByte(std::uint8_t byte, Origin origin);

    // Both encodings are built as the text comes; which one is saved is known only at the end.
    std::string latin1_;
    std::string utf8_;
    bool needsUtf8_ = false;
    bool pendingCr_ = false;  // a CR ended the last run: an LF starting the next one joins it
};

}  // namespace quarrow::ui
