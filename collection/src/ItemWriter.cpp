#include "quarrow/collection/ItemWriter.h"

#include <array>

namespace quarrow::collection {
namespace {

void appendCodePoint(std::string& out, char32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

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
    appendCodePoint(out, code);
}

// The length of the valid UTF-8 sequence at text[i] and its code point, or 0 if there is none.
std::size_t utf8Sequence(std::string_view text, std::size_t i, char32_t& code) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1Fu, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0Fu, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07u, minimum = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (next & 0x3Fu);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code < minimum || code > 0x10FFFF || surrogate ? 0 : length;
}

void appendReportText(const TADFlib& reader, std::string_view path, const ItemFormat& format, std::string& out) {
    appendReport(reader, path, format.options, out, format.lineEnd);
}

void appendJsonObject(const TADFlib& reader, std::string_view path, const ItemFormat& format, std::string& out) {
    const bool amigaDos = reader.getBlockType(layout::kRootBlock) == kind::kRoot;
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

void appendJsonUtf8String(std::string& out, std::string_view text) {
    out.push_back('"');
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t code = 0;
        const std::size_t length = utf8Sequence(text, i, code);
        if (length == 0) {
            appendCodePoint(out, 0xFFFD);
            ++i;
            continue;
        }
        appendJsonCharacter(out, code);
        i += length;
    }
    out.push_back('"');
}

void appendJsonLatin1String(std::string& out, std::string_view latin1) {
    out.push_back('"');
    for (const char byte : latin1) {
        appendJsonCharacter(out, static_cast<unsigned char>(byte));
    }
    out.push_back('"');
}

}  // namespace quarrow::collection
