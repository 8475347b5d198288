/*
 * Builds the Item that reports one disk image, or one failure, as a JSON object, as report lines
 * or as report text, as chosen by the format. renamedItem reuses an item already built and puts a
 * new path in place of its old one. JSON strings are escaped one code point at a time, read either
 * from UTF-8, where bad bytes become U+FFFD, or from Latin-1 bytes, each taken as its own code
 * point.
 */
#include "quarrow/collection/ItemWriter.h"

#include <array>

#include "quarrow/Utf8.h"

namespace quarrow::collection {
namespace {

// Writes one character of a JSON string, escaping what JSON requires.
void appendJsonCharacter(std::string& out, char32_t code) {
    switch (code) {
    case '"': out.append("\\\""); return;
    case '\\': out.append("\\\\"); return;
    case '\n': out.append("\\n"); return;
    case '\r': out.append("\\r"); return;
    case '\t': out.append("\\t"); return;
    case '\b': out.append("\\b"); return;
    case '\f': out.append("\\f"); return;
    default: break;
    }
    if (code < 0x20 || code == 0x7F) {
        constexpr std::array<char, 16> kHex{'0', '1', '2', '3', '4', '5', '6', '7',
                                            '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
        out.append("\\u00");
        out.push_back(kHex[code >> 4]);
        out.push_back(kHex[code & 0xF]);
        return;
    }
    // Everything else is written as UTF-8 without escaping, non-ASCII included.
    utf8::append(out, code);
}

void appendReportText(const TADFlib& reader, std::string_view path, const ItemFormat& format, std::string& out) {
    appendReport(reader, path, format.options, out, format.lineEnd);
}

void appendJsonObject(const TADFlib& reader, std::string_view path, const ItemFormat& format, std::string& out) {
    const bool amigaDos = reader.getBlockType(layout::kRootBlock) == kind::kRoot;
    // With ndosOnly set, an AmigaDOS image adds nothing, so the item's text stays empty, and
    // renamedItem leaves empty text alone. Other images still get their path and "amigados":false.
    if (amigaDos && format.options.ndosOnly) {
        return;
    }
    out.append("{\"path\":");
    appendJsonUtf8String(out, path);
    out.append(amigaDos ? ",\"amigados\":true" : ",\"amigados\":false");
    if (amigaDos && format.options.diskLabel) {
        out.append(",\"label\":");
        appendJsonLatin1String(out, reader.getDiskName());
    }
    if (amigaDos && format.options.dirList) {
        out.append(",\"files\":[");
        // Each entry is its path joined to its name, with a comma before every entry but the
        // first.
        for (std::int32_t i = 0; i < reader.fileCount(); ++i) {
            const TFileDetails& entry = reader.fileDetails(i);
            if (i > 0) {
                out.push_back(',');
            }
            std::string key = entry.path;
            key.append(entry.name);
            appendJsonLatin1String(out, key);
        }
        out.push_back(']');
    }
    out.push_back('}');
    out.append(format.lineEnd);
}

}  // namespace

FileListing listingFor(const ItemFormat& format) {
    // A listing is built only when dirList is set and ndosOnly is not.
    return format.options.dirList && !format.options.ndosOnly ? FileListing::Build : FileListing::Skip;
}

Item imageItem(const TADFlib& reader, std::string path, const ItemFormat& format) {
    Item item;
    if (format.json) {
        appendJsonObject(reader, path, format, item.text);
    } else if (format.asLines) {
        item.lines = reportLines(reader, path, format.options);
    } else {
        appendReportText(reader, path, format, item.text);
    }
    // The path is moved only after formatting, because the formatters read it by view, and moving
    // it earlier would leave them an empty path.
    item.path = std::move(path);
    return item;
}

Item errorItem(std::string path, std::string message, ErrorPlace place) {
    Item item;
    item.path = std::move(path);
    item.error = std::move(message);
    item.errorPlace = place;
    return item;
}

Item renamedItem(const Item& item, std::string path, const ItemFormat& format) {
    // A failed item is rebuilt as an error under the new path, keeping its message and place.
    if (item.failed()) {
        return errorItem(std::move(path), item.error, item.errorPlace);
    }
    Item renamed = item;
    // Each form starts with the path and holds it nowhere else (see imageItem); a report the
    // options leave out is empty under any path.
    if (format.asLines) {
        // In line form the path sits at index 1. A list of one line or none is left as it is.
        if (renamed.lines.size() > 1) {
            renamed.lines[1] = path;
        }
    } else if (!item.text.empty()) {
        std::string head;
        std::string oldHead;
        if (format.json) {
            head = oldHead = "{\"path\":";
            appendJsonUtf8String(head, path);
            appendJsonUtf8String(oldHead, item.path);
        } else {
            head = oldHead = std::string(format.lineEnd);
            head.append(path);
            oldHead.append(item.path);
        }
        renamed.text = head;
        // The old head's length marks where the rest begins. For example, the JSON head for a.adf
        // is {"path":"a.adf", which is 15 characters, so everything from offset 15 on is copied
        // after the new head.
        renamed.text.append(std::string_view(item.text).substr(oldHead.size()));
    }
    renamed.path = std::move(path);
    return renamed;
}

void appendJsonUtf8String(std::string& out, std::string_view text) {
    out.push_back('"');
    std::size_t i = 0;
    while (i < text.size()) {
        const utf8::Char decoded = utf8::decode(text.substr(i));
        // A length of 0 means no valid sequence starts here, so one U+FFFD is written and decoding
        // resumes at the very next byte.
        if (decoded.length == 0) {
            utf8::append(out, 0xFFFD);
            ++i;
            continue;
        }
        appendJsonCharacter(out, decoded.codePoint);
        i += decoded.length;
    }
    out.push_back('"');
}

void appendJsonLatin1String(std::string& out, std::string_view latin1) {
    out.push_back('"');
    for (const char byte : latin1) {
        // The cast makes bytes 0x80 to 0xFF into code points U+0080 to U+00FF instead of negative
        // values.
        appendJsonCharacter(out, static_cast<unsigned char>(byte));
    }
    out.push_back('"');
}

}  // namespace quarrow::collection
