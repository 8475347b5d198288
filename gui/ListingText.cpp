#include "ListingText.h"

#include <QChar>
#include <QColor>
#include <QStringView>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <array>
#include <cstdint>
#include <vector>

namespace quarrow::listing {
namespace {

// What a run of listing text stands for when it is saved; kept in the run's character format.
enum class Origin : int {
    Typed = 0,          // the characters themselves: ordinary report text and typed text
    DiskBytes = 1,      // \xNN per Latin-1 byte of a name or label
    FileName = 2,       // non-ASCII characters of a path, saved as UTF-8
    FileNameBytes = 3,  // \xNN per byte of a path, saved as the bytes
};

constexpr int kOriginProperty = QTextFormat::UserProperty + 1;

Origin originOf(const QTextCharFormat& format) {
    switch (format.intProperty(kOriginProperty)) {
    case static_cast<int>(Origin::DiskBytes):
        return Origin::DiskBytes;
    case static_cast<int>(Origin::FileName):
        return Origin::FileName;
    case static_cast<int>(Origin::FileNameBytes):
        return Origin::FileNameBytes;
    default:
        return Origin::Typed;
    }
}

QTextCharFormat formatFor(Origin origin) {
    QTextCharFormat format;
    if (origin == Origin::Typed) {
        return format;
    }
    format.setProperty(kOriginProperty, static_cast<int>(origin));
    if (origin != Origin::FileName) {
        format.setForeground(QColor(112, 112, 112));
    }
    return format;
}

// False for what would not show as a glyph of its own or would break the line.
bool showsAsItself(char32_t codePoint) {
    switch (QChar::category(codePoint)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Surrogate:
        return false;
    default:
        return !QChar::isNonCharacter(codePoint);
    }
}

std::array<bool, 256> latin1ShowsAsItself() {
    std::array<bool, 256> table{};
    for (std::size_t byte = 0; byte < table.size(); ++byte) {
        table[byte] = showsAsItself(static_cast<char32_t>(byte));
    }
    return table;
}

bool latin1Shows(std::uint8_t byte) {
    static const std::array<bool, 256> table = latin1ShowsAsItself();
    return table[byte];
}

void appendEscape(QString& text, std::uint8_t byte) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    text += QLatin1String("\\x");
    text += QLatin1Char(kHexDigits[byte >> 4]);
    text += QLatin1Char(kHexDigits[byte & 0x0F]);
}

bool isMarked(const QTextCharFormat& format) { return format.hasProperty(kOriginProperty); }

bool holdsMarkedText(const QTextDocument& document, int from, int to) {
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < to; block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() < to && fragment.position() + fragment.length() > from &&
                isMarked(fragment.charFormat())) {
                return true;
            }
        }
    }
    return false;
}

// Consecutive text of one origin, inserted with one format.
struct Run {
    Origin origin;
    QString text;
};

class Runs {
public:
    QString& text(Origin origin) {
        if (runs_.empty() || runs_.back().origin != origin) {
            runs_.push_back(Run{origin, {}});
        }
        return runs_.back().text;
    }
    const std::vector<Run>& runs() const { return runs_; }

private:
    std::vector<Run> runs_;
};

void addDiskLine(Runs& runs, std::string_view line) {
    bool allShow = true;
    for (const char ch : line) {
        allShow = allShow && latin1Shows(static_cast<std::uint8_t>(ch));
    }
    if (allShow) {
        runs.text(Origin::Typed) += QLatin1String(line.data(), static_cast<qsizetype>(line.size()));
        return;
    }
    for (const char ch : line) {
        const auto byte = static_cast<std::uint8_t>(ch);
        if (latin1Shows(byte)) {
            runs.text(Origin::Typed) += QLatin1Char(ch);
        } else {
            appendEscape(runs.text(Origin::DiskBytes), byte);
        }
    }
}

struct Utf8Char {
    char32_t codePoint = 0;
    std::size_t length = 0;  // 0: the bytes do not start with a valid UTF-8 sequence
};

Utf8Char decodeUtf8(std::string_view bytes) {
    const auto lead = static_cast<std::uint8_t>(bytes.front());
    if (lead < 0x80) {
        return {lead, 1};
    }
    std::size_t length = 0;
    char32_t codePoint = 0;
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1Fu;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0Fu;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07u;
        smallest = 0x10000;
    } else {
        return {};
    }
    if (bytes.size() < length) {
        return {};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<std::uint8_t>(bytes[i]);
        if ((next & 0xC0) != 0x80) {
            return {};
        }
        codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not valid UTF-8.
    if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return {};
    }
    return {codePoint, length};
}

void addPathLine(Runs& runs, std::string_view line) {
    std::size_t at = 0;
    while (at < line.size()) {
        const Utf8Char decoded = decodeUtf8(line.substr(at));
        if (decoded.length != 0 && showsAsItself(decoded.codePoint)) {
            const Origin origin = decoded.codePoint < 0x80 ? Origin::Typed : Origin::FileName;
            runs.text(origin) += QStringView(QChar::fromUcs4(decoded.codePoint));
            at += decoded.length;
            continue;
        }
        const std::size_t count = decoded.length == 0 ? 1 : decoded.length;
        QString& escapes = runs.text(Origin::FileNameBytes);
        for (std::size_t i = 0; i < count; ++i) {
            appendEscape(escapes, static_cast<std::uint8_t>(line[at + i]));
        }
        at += count;
    }
}

// Walks the document in order and tells the sink what each piece of text is to be saved as.
// Sink: text(typed characters), utf8Text(path characters), rawByte(path byte),
// diskByte(Latin-1 disk byte), lineBreak().
template <typename Sink>
void walkTyped(QStringView text, Sink& sink) {
    // A soft line break (Shift+Enter) is a line break in the saved file too.
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QChar::LineSeparator || text[i] == QChar::ParagraphSeparator) {
            sink.text(text.sliced(start, i - start));
            sink.lineBreak();
            start = i + 1;
        }
    }
    sink.text(text.sliced(start));
}

int hexValue(QChar ch) {
    const char16_t unit = ch.unicode();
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
int escapedByte(QStringView text) {
    if (text.size() < 4 || text[0] != u'\\' || text[1] != u'x') {
        return -1;
    }
    const int high = hexValue(text[2]);
    const int low = hexValue(text[3]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// A marked run holds escapes; what the user may have typed inside it is saved as typed.
template <typename Sink, typename ByteHandler>
void walkEscapes(QStringView text, Sink& sink, ByteHandler handleByte) {
    qsizetype typedStart = 0;
    qsizetype at = 0;
    while (at < text.size()) {
        const int byte = escapedByte(text.sliced(at));
        if (byte < 0) {
            ++at;
            continue;
        }
        walkTyped(text.sliced(typedStart, at - typedStart), sink);
        (sink.*handleByte)(static_cast<std::uint8_t>(byte));
        at += 4;
        typedStart = at;
    }
    walkTyped(text.sliced(typedStart), sink);
}

template <typename Sink>
void walkListing(const QTextDocument& document, Sink& sink) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin()) {
            sink.lineBreak();
        }
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString text = fragment.text();
            switch (originOf(fragment.charFormat())) {
            case Origin::DiskBytes:
                walkEscapes(text, sink, &Sink::diskByte);
                break;
            case Origin::FileNameBytes:
                walkEscapes(text, sink, &Sink::rawByte);
                break;
            case Origin::FileName:
                sink.utf8Text(text);
                break;
            case Origin::Typed:
                walkTyped(text, sink);
                break;
            }
        }
    }
}

// Finds whether typed text needs UTF-8.
struct EncodingProbe {
    bool utf8 = false;

    void text(QStringView typed) {
        for (const QChar ch : typed) {
            utf8 = utf8 || ch.unicode() > 0xFF;
        }
    }
    void utf8Text(QStringView) {}
    void rawByte(std::uint8_t) {}
    void diskByte(std::uint8_t) {}
    void lineBreak() {}
};

struct Encoder {
    bool utf8 = false;
    QByteArray bytes;

    void text(QStringView typed) { bytes += utf8 ? typed.toUtf8() : typed.toLatin1(); }
    void utf8Text(QStringView path) { bytes += path.toUtf8(); }
    void rawByte(std::uint8_t byte) { bytes += static_cast<char>(byte); }
    void diskByte(std::uint8_t byte) {
        if (utf8 && byte >= 0x80) {
            bytes += static_cast<char>(0xC0 | (byte >> 6));
            bytes += static_cast<char>(0x80 | (byte & 0x3F));
        } else {
            bytes += static_cast<char>(byte);
        }
    }
    void lineBreak() { bytes += "\r\n"; }
};

}  // namespace

void appendLines(QTextDocument& document, const ReportLines& lines, std::string_view path) {
    if (lines.empty()) {
        return;
    }
    Runs runs;
    if (document.lastBlock().length() > 1) {
        runs.text(Origin::Typed) += u'\n';
    }
    // A report is one text block, its lines parted by line separators: the document's cost
    // grows with its blocks, and a drop of thousands of images adds a hundred thousand lines.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == path) {
            addPathLine(runs, lines[i]);
        } else {
            addDiskLine(runs, lines[i]);
        }
        runs.text(Origin::Typed) += i + 1 < lines.size() ? QChar(QChar::LineSeparator) : QChar(u'\n');
    }
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    for (const Run& run : runs.runs()) {
        cursor.insertText(run.text, formatFor(run.origin));
    }
    cursor.endEditBlock();
}

void makeTyped(QTextDocument& document, int position, int length) {
    const int end = position + length;
    if (!holdsMarkedText(document, position, end)) {
        return;  // no edit: consecutive typing stays one undo step
    }
    QTextCursor cursor(&document);
    cursor.setPosition(position);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.joinPreviousEditBlock();
    cursor.setCharFormat(formatFor(Origin::Typed));
    cursor.endEditBlock();
}

SavedListing savedListing(const QTextDocument& document) {
    EncodingProbe probe;
    walkListing(document, probe);
    Encoder encoder;
    encoder.utf8 = probe.utf8;
    encoder.bytes.reserve(document.characterCount() + document.blockCount());
    walkListing(document, encoder);
    return SavedListing{encoder.bytes, encoder.utf8};
}

}  // namespace quarrow::listing
