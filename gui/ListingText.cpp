#include "ListingText.h"

#include <QColor>
#include <QStringView>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <string_view>
#include <vector>

#include "quarrow/ui/ListingBytes.h"

namespace quarrow::listing {
namespace {

using ui::Origin;

// What a run of listing text stands for when it is saved, kept in the run's character format.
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

// Text that stands for bytes carries its origin; \xNN escapes show in grey.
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

bool isMarked(const QTextCharFormat& format) { return format.hasProperty(kOriginProperty); }

bool holdsMarkedText(const QTextDocument& document, int from, int to) {
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < to; block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() >= to) {
                return false;  // fragments come in document order
            }
            if (fragment.position() + fragment.length() > from && isMarked(fragment.charFormat())) {
                return true;
            }
        }
    }
    return false;
}

std::u16string_view unitsOf(const QString& text) {
    return {QStringView(text).utf16(), static_cast<std::size_t>(text.size())};
}

// A view of the run's characters, copied once, by the document.
QString viewOf(std::u16string_view text) {
    return QString::fromRawData(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

}  // namespace

void appendLines(QTextDocument& document, const ReportLines& lines, std::string_view path) {
    // A report is one text block, its lines parted by line separators: the document's cost
    // grows with its blocks, and a drop of thousands of images adds a hundred thousand lines.
    const bool startOnNewLine = document.lastBlock().length() > 1;
    const std::vector<ui::TextRun> runs =
        ui::reportRuns(lines, path, ui::LineBreaks{u'\u2028', u'\n'}, startOnNewLine);
    if (runs.empty()) {
        return;
    }
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    for (const ui::TextRun& run : runs) {
        cursor.insertText(viewOf(run.text), formatFor(run.origin));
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
    ui::ListingEncoder encoder;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin()) {
            encoder.lineBreak();
        }
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            encoder.add(originOf(fragment.charFormat()), unitsOf(fragment.text()));
        }
    }
    const ui::SavedListing saved = encoder.finish();
    return SavedListing{QByteArray(saved.bytes.data(), static_cast<qsizetype>(saved.bytes.size())), saved.utf8};
}

}  // namespace quarrow::listing
