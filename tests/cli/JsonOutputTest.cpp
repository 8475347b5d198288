// quarrow-list --json, byte for byte: every control character, quotes and backslashes, and
// bytes that are not UTF-8, in a path (a real file name), a disk's label and a file's name on
// the disk, with both line ends. Paths keep valid UTF-8 and turn each other byte into U+FFFD;
// names and labels are Latin-1, so each byte is one character.

#include <gtest/gtest.h>

#include <cctype>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ImageBuilder.h"
#include "Process.h"
#include "TempDir.h"

namespace quarrow {
namespace {

using testing::ImageBuilder;
using testing::ProcessResult;
using testing::runProcess;
using testing::TempDir;

struct EscapeCase {
    // Bytes below 0x80 are the same character in UTF-8 and Latin-1: one JSON text for both.
    EscapeCase(const char* description, std::string raw, const std::string& json)
        : what(description), bytes(std::move(raw)), inPath(json), inLatin1(json) {}
    EscapeCase(const char* description, std::string raw, std::string pathJson, std::string latin1Json)
        : what(description), bytes(std::move(raw)), inPath(std::move(pathJson)), inLatin1(std::move(latin1Json)) {}

    const char* what;
    std::string bytes;
    std::string inPath;    // the JSON text of the bytes in a path
    std::string inLatin1;  // in a label or a name on the disk
};

void PrintTo(const EscapeCase& given, std::ostream* out) { *out << given.what; }

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

std::string replacements(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += kReplacement;
    }
    return text;
}

const EscapeCase kEscapes[] = {
    // The control characters: the short escapes JSON has, else \u00XX.
    {"0x00", std::string(1, '\0'), "\\u0000"},
    {"0x01", "\x01", "\\u0001"},
    {"0x02", "\x02", "\\u0002"},
    {"0x03", "\x03", "\\u0003"},
    {"0x04", "\x04", "\\u0004"},
    {"0x05", "\x05", "\\u0005"},
    {"0x06", "\x06", "\\u0006"},
    {"0x07", "\x07", "\\u0007"},
    {"0x08 backspace", "\x08", "\\b"},
    {"0x09 tab", "\x09", "\\t"},
    {"0x0A line feed", "\x0A", "\\n"},
    {"0x0B", "\x0B", "\\u000b"},
    {"0x0C form feed", "\x0C", "\\f"},
    {"0x0D carriage return", "\x0D", "\\r"},
    {"0x0E", "\x0E", "\\u000e"},
    {"0x0F", "\x0F", "\\u000f"},
    {"0x10", "\x10", "\\u0010"},
    {"0x11", "\x11", "\\u0011"},
    {"0x12", "\x12", "\\u0012"},
    {"0x13", "\x13", "\\u0013"},
    {"0x14", "\x14", "\\u0014"},
    {"0x15", "\x15", "\\u0015"},
    {"0x16", "\x16", "\\u0016"},
    {"0x17", "\x17", "\\u0017"},
    {"0x18", "\x18", "\\u0018"},
    {"0x19", "\x19", "\\u0019"},
    {"0x1A", "\x1A", "\\u001a"},
    {"0x1B", "\x1B", "\\u001b"},
    {"0x1C", "\x1C", "\\u001c"},
    {"0x1D", "\x1D", "\\u001d"},
    {"0x1E", "\x1E", "\\u001e"},
    {"0x1F", "\x1F", "\\u001f"},
    {"0x7F delete", "\x7F", "\\u007f"},
    // Their neighbours are written as they are.
    {"0x20 space", " ", " "},
    {"0x7E tilde", "~", "~"},
    {"quote", "\"", "\\\""},
    {"backslash", "\\", "\\\\"},
    {"backslash quote backslash", "\\\"\\", "\\\\\\\"\\\\"},
    {"escapes among letters", "a\tb\x1F" "c", "a\\tb\\u001fc"},
    // Valid UTF-8 in a path is kept; in a name each byte is a Latin-1 character.
    {"a-umlaut as UTF-8", "\xC3\xA4", "\xC3\xA4", "\xC3\x83\xC2\xA4"},
    {"U+0080, a C1 control", "\xC2\x80", "\xC2\x80", "\xC3\x82\xC2\x80"},
    {"U+D7FF, below the surrogates", "\xED\x9F\xBF", "\xED\x9F\xBF", "\xC3\xAD\xC2\x9F\xC2\xBF"},
    {"U+E000, above the surrogates", "\xEE\x80\x80", "\xEE\x80\x80", "\xC3\xAE\xC2\x80\xC2\x80"},
    {"U+10FFFF, the last", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF", "\xC3\xB4\xC2\x8F\xC2\xBF\xC2\xBF"},
    // Not UTF-8: each byte of a path becomes U+FFFD.
    {"encoded surrogate U+D800", "\xED\xA0\x80", replacements(3), "\xC3\xAD\xC2\xA0\xC2\x80"},
    {"encoded surrogate U+DFFF", "\xED\xBF\xBF", replacements(3), "\xC3\xAD\xC2\xBF\xC2\xBF"},
    {"overlong NUL", "\xC0\x80", replacements(2), "\xC3\x80\xC2\x80"},
    {"overlong two bytes", "\xC1\xBF", replacements(2), "\xC3\x81\xC2\xBF"},
    {"overlong three bytes", "\xE0\x80\xAF", replacements(3), "\xC3\xA0\xC2\x80\xC2\xAF"},
    {"overlong four bytes", "\xF0\x80\x80\x80", replacements(4), "\xC3\xB0\xC2\x80\xC2\x80\xC2\x80"},
    {"past U+10FFFF", "\xF4\x90\x80\x80", replacements(4), "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},
    {"lead byte 0xF5", "\xF5\x80", replacements(2), "\xC3\xB5\xC2\x80"},
    {"byte 0xFF", "\xFF", replacements(1), "\xC3\xBF"},
    {"lone continuation byte", "\x80", replacements(1), "\xC2\x80"},
    {"three-byte sequence cut short before a letter", "\xE2\x82" "a", replacements(2) + "a",
     "\xC3\xA2\xC2\x82" "a"},
    {"four-byte sequence cut short before a control", "\xF0\x9F\x98\x01", replacements(3) + "\\u0001",
     "\xC3\xB0\xC2\x9F\xC2\x98\\u0001"},
};

// Names hold any byte but the zero byte (it ends a name on the disk, and a C string) and the
// slash (it separates a path's folders, and a file list's key).
bool nameHolds(const std::string& bytes) { return bytes.find_first_of(std::string("\0/", 2)) == std::string::npos; }

class QuarrowListJson : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(QuarrowListJson, EscapesPathsLabelsAndNamesByteForByte) {
    const EscapeCase& given = GetParam();
    const bool named = nameHolds(given.bytes);
    ImageBuilder disk("L" + given.bytes + "l");
    disk.addFile(testing::adf::kRootBlock, named ? "n" + given.bytes + "m" : "plain");
    const TempDir folder;
    const std::string file = folder.write(named ? "p" + given.bytes + "q.adf" : "plain.adf", disk);

    const std::string path = folder.path().string() + (named ? "/p" + given.inPath + "q.adf" : "/plain.adf");
    const std::string name = named ? "n" + given.inLatin1 + "m" : "plain";
    const std::string object = "{\"path\":\"" + path + "\",\"amigados\":true,\"label\":\"L" + given.inLatin1 +
                               "l\",\"files\":[\"/" + name + "\"]}";
    ASSERT_TRUE(nlohmann::json::accept(object)) << "the expected object is not JSON: " << object;
    for (const std::string lineEnd : {"\n", "\r\n"}) {
        const bool crlf = lineEnd == "\r\n";
        const ProcessResult result = runProcess(crlf ? std::vector<std::string>{QUARROW_LIST_PATH, "--json", "--crlf", file}
                                                     : std::vector<std::string>{QUARROW_LIST_PATH, "--json", file});
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, object + lineEnd) << (crlf ? "with --crlf" : "without --crlf");
    }
}

// The case's description as a test name: letters and digits, each run of anything else "_".
std::string nameOf(const ::testing::TestParamInfo<EscapeCase>& test) {
    std::string name;
    for (const char c : std::string_view(test.param.what)) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
            name += c;
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Escapes, QuarrowListJson, ::testing::ValuesIn(kEscapes), nameOf);

}  // namespace
}  // namespace quarrow
