/*
 * Copies report text with each control character written as \xNN. Disk text is handled a byte at a
 * time, and paths a UTF-8 character at a time. appendTerminalReport picks one of the two for each
 * line.
 */
#include "TerminalText.h"

#include <cstdint>

#include "quarrow/ControlCharacters.h"
#include "quarrow/Utf8.h"

namespace quarrow::cli {
namespace {

// A tab moves to the next column, as it would in any listing; it is text, not a command.
bool shownEscaped(char32_t codePoint) { return isControlCharacter(codePoint) && codePoint != U'\t'; }

// Byte 0x1B is written as "\x1B": the high nibble, then the low.
void appendEscape(std::string& out, std::uint8_t byte) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0x0F];
}

}  // namespace

void appendTerminalDiskText(std::string& out, std::string_view latin1) {
    for (const char ch : latin1) {
        const auto byte = static_cast<std::uint8_t>(ch);
        // A Latin-1 byte is its own code point, so 0x85 (C1) is escaped while 0xE9 is kept.
        if (shownEscaped(byte)) {
            appendEscape(out, byte);
        } else {
            out += ch;
        }
    }
}

void appendTerminalPath(std::string& out, std::string_view path) {
    std::size_t at = 0;
    while (at < path.size()) {
        const utf8::Char decoded = utf8::decode(path.substr(at));
        // A length of 0 marks a byte that is not valid UTF-8. The loop then steps one byte, so it
        // always advances and "a\xFFb" becomes "a\xFFb" with the FF escaped.
        const std::size_t length = decoded.length == 0 ? 1 : decoded.length;
        if (decoded.length != 0 && !shownEscaped(decoded.codePoint)) {
            out.append(path.substr(at, length));
        } else {
            // A control character is escaped byte by byte, so U+0085 is written as "\xC2\x85".
            for (const char ch : path.substr(at, length)) {
                appendEscape(out, static_cast<std::uint8_t>(ch));
            }
        }
        at += length;
    }
}

void appendTerminalReport(std::string& out, const ReportLines& lines, std::string_view path,
                          std::string_view lineEnd) {
    for (const std::string& line : lines) {
        if (line == path) {
            appendTerminalPath(out, line);
        } else {
            appendTerminalDiskText(out, line);
        }
        out.append(lineEnd);
    }
}

}  // namespace quarrow::cli
