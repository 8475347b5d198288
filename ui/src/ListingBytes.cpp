/*
 * Turns report lines into display text split into runs by origin, and turns edited display text
 * back into bytes to save. reportRuns sends the line equal to path through addPathLine, which
 * decodes UTF-8, and every other line through addDiskLine, which reads bytes as Latin-1. Bytes
 * that cannot show become \xNN escapes in runs of their own, and Runs merges neighbouring pieces
 * of one origin. ListingEncoder goes back the other way, appending to a Latin-1 and a UTF-8 string
 * at once and sharing pendingCr_ across calls, so a CR and an LF split between two add calls still
 * make one line break.
 */
#include "quarrow/ui/ListingBytes.h"

#include "quarrow/ControlCharacters.h"
#include "quarrow/Utf8.h"

#include <array>
#include <utility>

namespace quarrow::ui {
namespace {

constexpr char16_t kLineSeparator = u'\u2028';
constexpr char16_t kParagraphSeparator = u'\u2029';
constexpr char32_t kReplacement = U'\uFFFD';

// Unicode's format characters (category Cf), first and last of each range.
constexpr std::array<std::pair<char32_t, char32_t>, 21> kFormatCharacters{{
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
    {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x202A, 0x202E},
    {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
}};

bool isFormatCharacter(char32_t codePoint) {
    for (const auto& [first, last] : kFormatCharacters) {
        if (codePoint >= first && codePoint <= last) {
            return true;
        }
    }
    return false;
}

bool isNonCharacter(char32_t codePoint) {
    // The second test catches the last two code points of every plane, e.g. 0x1FFFF, since 0x1FFFF
    // & 0xFFFE == 0xFFFE; the first covers the U+FDD0 block.
    return (codePoint >= 0xFDD0 && codePoint <= 0xFDEF) || (codePoint & 0xFFFE) == 0xFFFE;
}

bool isLineBreak(char16_t unit) {
    return unit == u'\r' || unit == u'\n' || unit == kLineSeparator || unit == kParagraphSeparator;
}

// The code point starting at text[at] and the UTF-16 units it takes; a lone surrogate is U+FFFD.
std::pair<char32_t, std::size_t> codePointAt(std::u16string_view text, std::size_t at) {
    const char16_t unit = text[at];
    // A high surrogate followed by a low one combines, e.g. D83D DE00 gives 0x10000 + (0x3D << 10)
    // + 0x200 = 0x1F600, taking two units.
    if (unit >= 0xD800 && unit <= 0xDBFF && at + 1 < text.size() && text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDFFF) {
        return {0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (static_cast<char32_t>(text[at + 1]) - 0xDC00),
                2};
    }
    // A lone surrogate, high or low, still takes its one unit, so callers always advance.
    return {utf8::isSurrogate(unit) ? kReplacement : static_cast<char32_t>(unit), 1};
}

// Always four units with uppercase digits, e.g. byte 0x9C gives \x9C; escapedByte reads exactly
// this shape back.
void appendEscape(std::u16string& text, std::uint8_t byte) {
    static constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";
    text += u"\\x";
    text += kHexDigits[byte >> 4];
    text += kHexDigits[byte & 0x0F];
}

bool latin1Shows(std::uint8_t byte) {
    // Built once on first use: a Latin-1 byte's value is its code point, so showsAsItself answers
    // for each of the 256 values.
    static const std::array<bool, 256> table = [] {
        std::array<bool, 256> shows{};
        for (std::size_t value = 0; value < shows.size(); ++value) {
            shows[value] = showsAsItself(static_cast<char32_t>(value));
        }
        return shows;
    }();
    return table[byte];
}

// Asking for the origin the last run already has returns that run's string, so consecutive pieces
// of one origin form one run and a new run opens only when the origin changes.
class Runs {
public:
    std::u16string& text(Origin origin) {
        if (runs_.empty() || runs_.back().origin != origin) {
            runs_.push_back(TextRun{origin, {}});
        }
        return runs_.back().text;
    }
    std::vector<TextRun> take() { return std::move(runs_); }

private:
    std::vector<TextRun> runs_;
};

void addDiskLine(Runs& runs, std::string_view line) {
    for (const char ch : line) {
        const auto byte = static_cast<std::uint8_t>(ch);
        if (latin1Shows(byte)) {
            // A byte that shows becomes the Latin-1 character of the same value, marked Typed, so
            // saving writes it as that byte in Latin-1 and as its UTF-8 form otherwise.
            runs.text(Origin::Typed) += static_cast<char16_t>(byte);
        } else {
            // Marked DiskBytes so the encoder writes the byte back instead of the escape's four
            // characters.
            appendEscape(runs.text(Origin::DiskBytes), byte);
        }
    }
}

void addPathLine(Runs& runs, std::string_view line) {
    std::size_t at = 0;
    while (at < line.size()) {
        const utf8::Char decoded = utf8::decode(line.substr(at));
        if (decoded.length != 0 && showsAsItself(decoded.codePoint)) {
            // ASCII that shows is marked Typed and other shown characters FileName.
            utf8::appendUtf16(runs.text(decoded.codePoint < 0x80 ? Origin::Typed : Origin::FileName), decoded.codePoint);
            at += decoded.length;
            continue;
        }
        // A failed decode (length 0) escapes one byte and moves on, so the loop always advances; a
        // sequence that decodes to a character that cannot show has every byte escaped, e.g.
        // U+200B's three bytes give three escapes.
        const std::size_t count = decoded.length == 0 ? 1 : decoded.length;
        std::u16string& escapes = runs.text(Origin::FileNameBytes);
        for (std::size_t i = 0; i < count; ++i) {
            appendEscape(escapes, static_cast<std::uint8_t>(line[at + i]));
        }
        at += count;
    }
}

int hexValue(char16_t unit) {
    if (unit >= u'0' && unit <= u'9') {
        return unit - u'0';
    }
    if (unit >= u'A' && unit <= u'F') {
        return unit - u'A' + 10;
    }
    if (unit >= u'a' && unit <= u'f') {
        return unit - u'a' + 10;
    }
    return -1;
}

// The byte of a \xNN escape at the start of text, or -1.
int escapedByte(std::u16string_view text) {
    // Reads exactly four units, e.g. \x4f gives 79 and \x4g gives -1.
    if (text.size() < 4 || text[0] != u'\\' || text[1] != u'x') {
        return -1;
    }
    const int high = hexValue(text[2]);
    const int low = hexValue(text[3]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

}  // namespace

bool showsAsItself(char32_t codePoint) {
    return !isControlCharacter(codePoint) && !isFormatCharacter(codePoint) && codePoint != kLineSeparator &&
           codePoint != kParagraphSeparator && !utf8::isSurrogate(codePoint) && !isNonCharacter(codePoint) &&
           codePoint <= 0x10FFFF;
}

std::vector<TextRun> reportRuns(const ReportLines& lines, std::string_view path, LineBreaks breaks, bool startOnNewLine) {
    Runs runs;
    // No lines gives no runs at all, not even the leading break.
    if (lines.empty()) {
        return runs.take();
    }
    if (startOnNewLine) {
        runs.text(Origin::Typed) += breaks.after;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Only a line equal to path byte for byte is decoded as UTF-8.
        if (lines[i] == path) {
            addPathLine(runs, lines[i]);
        } else {
            addDiskLine(runs, lines[i]);
        }
        // Each line but the last is followed by breaks.between and the last by breaks.after, e.g.
        // three lines get between, between, after.
        runs.text(Origin::Typed) += i + 1 < lines.size() ? breaks.between : breaks.after;
    }
    return runs.take();
}

void ListingEncoder::add(Origin origin, std::u16string_view text) {
    switch (origin) {
    case Origin::Typed:
        addTyped(text);
        break;
    case Origin::FileName:
        addPathText(text);
        break;
    case Origin::DiskBytes:
    case Origin::FileNameBytes:
        // Both byte origins share addEscapes, which hands the origin to addByte where they differ.
        addEscapes(text, origin);
        break;
    }
}

void ListingEncoder::lineBreak() {
    // Every break is saved as CR LF in both encodings, whichever of the four break units was
    // typed.
    latin1_ += "\r\n";
    utf8_ += "\r\n";
    pendingCr_ = false;
}

SavedListing ListingEncoder::finish() const {
    // Once any character above U+00FF has been added the UTF-8 text is chosen, so the '?' written
    // into latin1_ for it is never saved.
    return needsUtf8_ ? SavedListing{utf8_, true} : SavedListing{latin1_, false};
}

// CR, LF, U+2028 and U+2029 each give one CR LF, except an LF right after a CR; e.g. "a\r\nb"
// gives one break, "\n\n" and "\r\r" two each.
void ListingEncoder::addTyped(std::u16string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const char16_t unit = text[at];
        if (isLineBreak(unit)) {
            // The LF of a CR LF pair adds nothing of its own.
            if (!(unit == u'\n' && pendingCr_)) {
                lineBreak();
            }
            // Only a CR arms the pairing, and as a member it also pairs with an LF at the start of
            // the next call.
            pendingCr_ = unit == u'\r';
            ++at;
            continue;
        }
        pendingCr_ = false;
        const auto [codePoint, units] = codePointAt(text, at);
        addChar(codePoint);
        at += units;
    }
}

// A code point up to 0xFF is its own byte in Latin-1, e.g. é is 0xE9 there and C3 A9 in UTF-8.
void ListingEncoder::addChar(char32_t codePoint) {
    if (codePoint > 0xFF) {
        needsUtf8_ = true;
        latin1_ += '?';
    } else {
        latin1_ += static_cast<char>(codePoint);
    }
    utf8::append(utf8_, codePoint);
}

// A name keeps its UTF-8 bytes in both outputs and never sets needsUtf8_, so a Latin-1 save still
// writes the file name as UTF-8.
void ListingEncoder::addPathText(std::u16string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        if (isLineBreak(text[at])) {
            // Breaks go one unit at a time through addTyped so CR LF pairing still applies.
            addTyped(text.substr(at, 1));
            ++at;
            continue;
        }
        pendingCr_ = false;
        const auto [codePoint, units] = codePointAt(text, at);
        utf8::append(latin1_, codePoint);
        utf8::append(utf8_, codePoint);
        at += units;
    }
}

// A marked run holds escapes; what the user may have typed inside it is saved as typed.
void ListingEncoder::addEscapes(std::u16string_view text, Origin origin) {
    // E.g. "\xFFab\xFE" gives byte FF, typed "ab", byte FE; anything that is not a whole escape,
    // such as "\xZ", is passed over one unit at a time and saved as typed.
    std::size_t typedStart = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const int byte = escapedByte(text.substr(at));
        if (byte < 0) {
            ++at;
            continue;
        }
        // The typed text before the escape is written first, keeping display order.
        addTyped(text.substr(typedStart, at - typedStart));
        addByte(static_cast<std::uint8_t>(byte), origin);
        at += 4;
        typedStart = at;
    }
    addTyped(text.substr(typedStart));
}

void ListingEncoder::addByte(std::uint8_t byte, Origin origin) {
    // A byte between a CR and an LF separates them, so that LF gives a break of its own.
    pendingCr_ = false;
    latin1_ += static_cast<char>(byte);
    // A path's bytes are its name whatever the file's encoding; a disk byte is the Latin-1
    // character it shows.
    if (origin == Origin::DiskBytes) {
        // E.g. disk byte 0x85 becomes C2 85 in UTF-8, while a file-name byte 0x85 stays 0x85 in
        // both outputs.
        utf8::append(utf8_, byte);
    } else {
        utf8_ += static_cast<char>(byte);
    }
}

}  // namespace quarrow::ui
