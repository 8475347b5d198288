// The listing's text as both windows show it, and the bytes Save List writes for it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarrow/ui/ListingBytes.h"
#include "quarrow/ui/ListingRuns.h"

namespace quarrow::ui {
namespace {

using namespace std::string_literals;

constexpr LineBreaks kRichEditBreaks{u'\r', u'\r'};

std::u16string textOf(const std::vector<TextRun>& runs) {
    std::u16string text;
    for (const TextRun& run : runs) {
        text += run.text;
    }
    return text;
}

SavedListing encode(const std::vector<TextRun>& runs) {
    ListingEncoder encoder;
    for (const TextRun& run : runs) {
        encoder.add(run.origin, run.text);
    }
    return encoder.finish();
}

struct LineCase {
    const char* name;
    std::string line;
    bool isPath;
    std::u16string shown;
};

const LineCase kLineCases[] = {
    {"plain_label", "        Disk Label: Work", false, u"        Disk Label: Work"},
    {"zero_byte_in_a_label", "        Disk Label: A\0B"s, false, u"        Disk Label: A\\x00B"},
    {"line_breaks_in_a_name", "       /a\nb\rc", false, u"       /a\\x0Ab\\x0Dc"},
    {"tab_in_a_name", "x\ty", false, u"x\\x09y"},
    {"DEL_and_C1_controls", "\x7F\x85\x9F", false, u"\\x7F\\x85\\x9F"},
    {"soft_hyphen", "a\xAD", false, u"a\\xAD"},
    {"Latin1_letters_and_no_break_space", "caf\xE9\xA0\xFF", false, u"caf\u00E9\u00A0\u00FF"},
    {"backslash_x_in_a_name_is_itself", "\\x41", false, u"\\x41"},
    {"UTF8_path", "/tmp/caf\xC3\xA9 \xE6\x97\xA5.adf", true, u"/tmp/caf\u00E9 \u65E5.adf"},
    {"Windows_path", "Z:\\tmp\\caf\xC3\xA9.adf", true, u"Z:\\tmp\\caf\u00E9.adf"},
    {"path_outside_the_BMP", "/tmp/\xF0\x9F\x98\x80", true, u"/tmp/\U0001F600"},
    {"path_byte_that_is_not_UTF8", "/tmp/\xE9.adf", true, u"/tmp/\\xE9.adf"},
    {"newline_in_a_path", "/tmp/a\nb.adf", true, u"/tmp/a\\x0Ab.adf"},
    {"line_separator_in_a_path", "/tmp/\xE2\x80\xA8.adf", true, u"/tmp/\\xE2\\x80\\xA8.adf"},
    {"format_character_in_a_path", "/tmp/\xE2\x80\x8B.adf", true, u"/tmp/\\xE2\\x80\\x8B.adf"},
    {"C1_control_in_a_path", "/tmp/\xC2\x85", true, u"/tmp/\\xC2\\x85"},
    {"overlong_UTF8_in_a_path", "/tmp/\xC0\xAF", true, u"/tmp/\\xC0\\xAF"},
    {"surrogate_in_a_path", "/tmp/\xED\xA0\x80", true, u"/tmp/\\xED\\xA0\\x80"},
    {"cut_off_sequence_ending_a_path", "/tmp/\xE6\x97", true, u"/tmp/\\xE6\\x97"},
};

class ShownLineTest : public ::testing::TestWithParam<LineCase> {};

// Each line shows on one line of its own, and an unedited listing saves as the line's bytes.
TEST_P(ShownLineTest, ShowsOnOneLineAndSavesItsBytes) {
    const LineCase& test = GetParam();
    const std::vector<TextRun> runs =
        reportRuns(ReportLines{test.line}, test.isPath ? test.line : "/some/other/path", kRichEditBreaks, false);
    EXPECT_EQ(textOf(runs), test.shown + u"\r");
    const SavedListing saved = encode(runs);
    EXPECT_EQ(saved.bytes, test.line + "\r\n");
    EXPECT_FALSE(saved.utf8);
}

std::string lineCaseName(const ::testing::TestParamInfo<LineCase>& line) { return line.param.name; }

INSTANTIATE_TEST_SUITE_P(Lines, ShownLineTest, ::testing::ValuesIn(kLineCases), lineCaseName);

TEST(ReportRuns, PartsLinesAsTheControlDoesAndStartsOnANewLineWhenAsked) {
    const ReportLines lines = {"", "/p", "", "        Not a standard AmigaDOS disk"};
    EXPECT_EQ(textOf(reportRuns(lines, "/p", LineBreaks{u'\u2028', u'\n'}, false)),
              u"\u2028/p\u2028\u2028        Not a standard AmigaDOS disk\n");
    EXPECT_EQ(textOf(reportRuns(lines, "/p", kRichEditBreaks, true)),
              u"\r\r/p\r\r        Not a standard AmigaDOS disk\r");
    EXPECT_TRUE(reportRuns({}, "/p", kRichEditBreaks, true).empty());
}

TEST(ReportRuns, MarksOnlyWhatStandsForBytes) {
    const std::vector<TextRun> runs = reportRuns(ReportLines{"A\x01" "B", "/t\xC3\xA9\xFF"}, "/t\xC3\xA9\xFF", kRichEditBreaks, false);
    ASSERT_EQ(runs.size(), 6u);
    EXPECT_EQ(runs[0].origin, Origin::Typed);
    EXPECT_EQ(runs[1].origin, Origin::DiskBytes);
    EXPECT_EQ(runs[1].text, u"\\x01");
    EXPECT_EQ(runs[2].origin, Origin::Typed);
    EXPECT_EQ(runs[2].text, u"B\r/t");
    EXPECT_EQ(runs[3].origin, Origin::FileName);
    EXPECT_EQ(runs[3].text, u"\u00E9");
    EXPECT_EQ(runs[4].origin, Origin::FileNameBytes);
    EXPECT_EQ(runs[4].text, u"\\xFF");
    EXPECT_EQ(runs[5].text, u"\r");
}

TEST(ListingEncoder, TypedLatin1KeepsTheFileLatin1) {
    ListingEncoder encoder;
    encoder.add(Origin::Typed, u"caf\u00E9 ");
    encoder.add(Origin::DiskBytes, u"\\xE9");
    encoder.add(Origin::FileName, u"\u00E9");
    const SavedListing saved = encoder.finish();
    EXPECT_FALSE(saved.utf8);
    EXPECT_EQ(saved.bytes, "caf\xE9 \xE9\xC3\xA9");  // the path character stays its UTF-8 name
}

TEST(ListingEncoder, TypedTextOutsideLatin1MakesTheWholeFileUtf8) {
    ListingEncoder encoder;
    encoder.add(Origin::DiskBytes, u"\\xE9\\x00");
    encoder.add(Origin::FileNameBytes, u"\\xFF");
    encoder.add(Origin::Typed, u"\u20AC \u00E9 \U0001F600");
    const SavedListing saved = encoder.finish();
    EXPECT_TRUE(saved.utf8);
    // Disk bytes as the Latin-1 characters they show, path bytes as they are.
    EXPECT_EQ(saved.bytes, "\xC3\xA9\x00\xFF\xE2\x82\xAC \xC3\xA9 \xF0\x9F\x98\x80"s);
}

TEST(ListingEncoder, TypedEscapeTextSavesAsTyped) {
    ListingEncoder encoder;
    encoder.add(Origin::Typed, u"\\x00");
    EXPECT_EQ(encoder.finish().bytes, "\\x00");
}

TEST(ListingEncoder, AMarkedRunThatNoLongerHoldsAnEscapeSavesWhatIsShown) {
    ListingEncoder encoder;
    encoder.add(Origin::DiskBytes, u"\\x0");    // the user deleted a digit
    encoder.add(Origin::DiskBytes, u"Q\\x41");  // and typed inside another run
    EXPECT_EQ(encoder.finish().bytes, "\\x0QA");
}

TEST(ListingEncoder, EveryKindOfLineBreakIsWrittenAsCrLf) {
    ListingEncoder encoder;
    encoder.add(Origin::Typed, u"a\rb\nc\r\nd\u2028e\u2029f\r");
    encoder.add(Origin::Typed, u"\ng");  // a CR LF split over two runs is one break
    encoder.lineBreak();
    EXPECT_EQ(encoder.finish().bytes, "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\n");
}

TEST(ListingEncoder, LoneSurrogateTypedSavesAsReplacementCharacter) {
    ListingEncoder encoder;
    encoder.add(Origin::Typed, std::u16string(1, char16_t{0xD800}));
    const SavedListing saved = encoder.finish();
    EXPECT_TRUE(saved.utf8);
    EXPECT_EQ(saved.bytes, "\xEF\xBF\xBD");
}

TEST(TextEdit, IsTheOneChangeBetweenTwoTexts) {
    constexpr std::size_t kNoCaret = std::u16string_view::npos;
    struct Case {
        std::u16string before, after;
        std::size_t caret;
        TextEdit edit;
    };
    const Case cases[] = {
        {u"abc", u"abc", kNoCaret, {0, 0, 0}},
        {u"abc", u"abXc", kNoCaret, {2, 0, 1}},
        {u"abc", u"ac", kNoCaret, {1, 1, 0}},
        {u"abc", u"aXYc", kNoCaret, {1, 1, 2}},
        {u"", u"new", kNoCaret, {0, 0, 3}},
        {u"old", u"", kNoCaret, {0, 3, 0}},
        {u"aaa", u"aaaa", kNoCaret, {0, 0, 1}},  // repeated text, no caret: the change goes first
        {u"aaa", u"aaaa", 2, {1, 0, 1}},         // the caret says where the typed 'a' went
        {u"abcabc", u"abc", kNoCaret, {0, 3, 0}},
        {u"abcabc", u"abc", 3, {3, 3, 0}},        // deleted after the caret
        {u"A\\x01B", u"A\\x41\\x01B", 5, {1, 0, 4}},
        {u"abc", u"abXc", 99, {2, 0, 1}},         // a caret past the end is no help, and no harm
    };
    for (const Case& test : cases) {
        EXPECT_EQ(editBetween(test.before, test.after, test.caret), test.edit);
    }
}

// A plain-text control's listing: the window appends reports and follows the user's edits.
class ListingRunsTest : public ::testing::Test {
protected:
    void append(const ReportLines& lines, const std::string& path) {
        const bool startOnNewLine = !text_.empty() && text_.back() != u'\r';
        const std::vector<TextRun> runs = reportRuns(lines, path, kRichEditBreaks, startOnNewLine);
        text_ += textOf(runs);
        runs_.append(runs);
    }
    void userEdits(std::size_t at, std::size_t removed, std::u16string_view inserted) {
        const std::u16string before = text_;
        text_.replace(at, removed, inserted);
        runs_.apply(editBetween(before, text_, at + inserted.size()));
    }
    std::string saved() const { return runs_.saved(text_).bytes; }

    std::u16string text_;
    ListingRuns runs_;
};

TEST_F(ListingRunsTest, UneditedListingSavesAsItsReportBytes) {
    append({"", "Z:\\d\xC3\xA9.adf", "", "        Disk Label: A\0B"s}, "Z:\\d\xC3\xA9.adf");
    append({"", "Z:\\n.adf", "", "        Not a standard AmigaDOS disk"}, "Z:\\n.adf");
    EXPECT_EQ(runs_.size(), text_.size());
    EXPECT_EQ(saved(), "\r\nZ:\\d\xC3\xA9.adf\r\n\r\n        Disk Label: A\0B\r\n\r\nZ:\\n.adf\r\n\r\n"
                       "        Not a standard AmigaDOS disk\r\n"s);
}

TEST_F(ListingRunsTest, TextTypedInsideAnEscapeSplitsItAndSavesAsTyped) {
    append({"A\x01" "B"}, "/p");  // shows A\x01B
    userEdits(2, 0, u"\\x02");    // A\\x02x01B: typed text between the backslash and x
    EXPECT_EQ(text_, u"A\\\\x02x01B\r");
    // The escape's pieces no longer form an escape; the typed one is text.
    EXPECT_EQ(saved(), "A\\\\x02x01B\r\n");
}

TEST_F(ListingRunsTest, TypingBesideAnEscapeKeepsItsByte) {
    append({"A\x01" "B"}, "/p");
    userEdits(1, 0, u"\\x41");  // typed right before the escape
    userEdits(9, 0, u"!");      // and right after it
    EXPECT_EQ(text_, u"A\\x41\\x01!B\r");
    EXPECT_EQ(saved(), "A\\x41\x01!B\r\n");
}

TEST_F(ListingRunsTest, DeletingAcrossRunsKeepsTheRest) {
    append({"\x01" "middle" "\x02"}, "/p");  // \x01middle\x02
    userEdits(1, 8, u"");                    // deletes x01middl
    EXPECT_EQ(text_, u"\\e\\x02\r");
    EXPECT_EQ(saved(), "\\e\x02\r\n");
}

// A removal that starts inside typed text takes only its end from it: what is left of the
// typed text stays typed, even where it reads as an escape.
TEST_F(ListingRunsTest, DeletingFromInsideTypedTextThroughAnEscapeKeepsTheTypedStart) {
    struct Case {
        std::u16string typed;  // right before the escape of A\x01B
        std::size_t at;
        std::size_t removed;
        std::u16string text;
        std::string saved;
    };
    const Case cases[] = {
        {u"\\x41!", 5, 5, u"A\\x41B\r", "A\\x41B\r\n"},   // the typed ! and the whole escape
        {u"\\x41\\x42", 5, 8, u"A\\x41B\r", "A\\x41B\r\n"},  // the typed \x42 and the whole escape
        {u"\\x41", 4, 5, u"A\\x4B\r", "A\\x4B\r\n"},      // the typed 1 and the whole escape
        {u"\\x41", 4, 3, u"A\\x401B\r", "A\\x401B\r\n"},  // the typed 1 and the escape's start
    };
    for (const Case& test : cases) {
        runs_.clear();
        text_.clear();
        append({"A\x01" "B"}, "/p");
        userEdits(1, 0, test.typed);
        userEdits(test.at, test.removed, u"");
        EXPECT_EQ(text_, test.text);
        EXPECT_EQ(saved(), test.saved) << test.at << "+" << test.removed;
    }
}

TEST_F(ListingRunsTest, AppendAfterTypedTextStartsANewLine) {
    userEdits(0, 0, u"note");
    append({"/p"}, "/p");
    EXPECT_EQ(text_, u"note\r/p\r");
    EXPECT_EQ(saved(), "note\r\n/p\r\n");
}

TEST_F(ListingRunsTest, ClearedListingSavesEmpty) {
    append({"/p"}, "/p");
    runs_.clear();
    text_.clear();
    EXPECT_EQ(saved(), "");
}

}  // namespace
}  // namespace quarrow::ui
