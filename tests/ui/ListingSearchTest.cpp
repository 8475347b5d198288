// Find in the listing: matching as the listing shows its text, the direction and the wrap
// round its ends, the count of matches and reports, and the copy of the text kept edit by
// edit.

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "quarrow/ui/ListingBytes.h"
#include "quarrow/ui/ListingSearch.h"

namespace quarrow::ui {
namespace {

using namespace std::string_literals;

// Each case searches its own copy: assign loads the whole text into a fresh ListingSearch, which
// is then returned by value.
ListingSearch searchOver(std::u16string_view text) {
    ListingSearch search;
    search.assign(text);
    return search;
}

// The listing's text for reports as the Win32 window shows them (lines ended by CR).
std::u16string shownListing(const std::vector<std::pair<std::string, ReportLines>>& reports) {
    // Reports are joined in the given order, with nothing added between them beyond what
    // reportRuns produces.
    std::u16string text;
    for (const auto& [path, lines] : reports) {
        // Both fields of LineBreaks are CR, so every line of the listing ends with a single CR, as
        // the Win32 window holds it.
        for (const TextRun& run : reportRuns(lines, path, LineBreaks{u'\r', u'\r'}, false)) {
            text += run.text;
        }
    }
    return text;
}

// A report is an empty line, the path, an empty line, the label line indented by 8 spaces and an
// empty line, then each key indented by only 7 spaces. The count cases rely on that difference:
// eight spaces appear in label lines but never in key lines.
ReportLines diskReport(const std::string& path, const std::string& label, const std::vector<std::string>& keys) {
    ReportLines lines{"", path, "", "        Disk Label: " + label, ""};
    for (const std::string& key : keys) {
        lines.push_back("       " + key);
    }
    return lines;
}

// Reduces a match to its start, so that a missing match stays nullopt and compares directly with
// FindCase::expected.
std::optional<std::size_t> startOf(const std::optional<TextMatch>& match) {
    return match ? std::optional<std::size_t>(match->start) : std::nullopt;
}

// One find: search text for what, beginning at from and going in direction; expected is the start
// of the match found, or nullopt when there is none.
struct FindCase {
    const char* name;
    std::u16string text;
    std::u16string what;
    FindOptions options;
    FindDirection direction;
    std::size_t from;
    std::optional<std::size_t> expected;
};

// FindOptions is an aggregate whose first field turns on case matching and whose second turns on
// whole words, as the cases below bear out; value-initialised, both are off.
constexpr FindOptions kIgnoreCase{};
constexpr FindOptions kMatchCase{true, false};
constexpr FindOptions kWholeWord{false, true};
constexpr FindOptions kWholeWordMatchCase{true, true};
constexpr auto kDown = FindDirection::Down;
constexpr auto kUp = FindDirection::Up;

// Down takes the first match starting at or after from, and wraps to the text's first match
// otherwise: "ab ab ab" from 7 gives 0. Up takes the last match ending at or before from: from 6
// gives 3, because the match at 3 ends at 5. From 1 it wraps to 6, because the match at 0 ends at
// 2, past 1.
const FindCase kFindCases[] = {
    // Direction and wrap-around.
    {"down_from_the_start", u"ab ab ab", u"ab", kIgnoreCase, kDown, 0, 0},
    {"down_after_a_selected_match", u"ab ab ab", u"ab", kIgnoreCase, kDown, 2, 3},
    {"down_wraps_to_the_start", u"ab ab ab", u"ab", kIgnoreCase, kDown, 7, 0},
    {"down_from_the_very_end_wraps", u"ab ab ab", u"ab", kIgnoreCase, kDown, 8, 0},
    {"up_before_a_selected_match", u"ab ab ab", u"ab", kIgnoreCase, kUp, 6, 3},
    {"up_wraps_to_the_end", u"ab ab ab", u"ab", kIgnoreCase, kUp, 1, 6},
    {"up_from_the_start_wraps", u"ab ab ab", u"ab", kIgnoreCase, kUp, 0, 6},
    {"only_match_found_again_after_wrapping", u"xx ab xx", u"ab", kIgnoreCase, kDown, 5, 3},
    {"nothing_anywhere", u"ab ab ab", u"ba", kIgnoreCase, kDown, 0, std::nullopt},
    {"nothing_looked_for", u"ab ab ab", u"", kIgnoreCase, kDown, 0, std::nullopt},
    {"longer_than_the_text", u"ab", u"abc", kIgnoreCase, kDown, 0, std::nullopt},
    {"never_across_a_line_break", u"a\rb a", u"ab", kIgnoreCase, kDown, 0, std::nullopt},
    // Case.
    {"case_ignored", u"Disk DISK disk", u"dIsK", kIgnoreCase, kDown, 1, 5},
    {"match_case", u"Disk DISK disk", u"disk", kMatchCase, kDown, 0, 10},
    {"match_case_nothing", u"Disk DISK", u"disk", kMatchCase, kDown, 0, std::nullopt},
    {"Latin1_letters_fold", u"/CAF\u00C9.adf", u"caf\u00E9", kIgnoreCase, kDown, 0, 1},
    {"Latin1_letters_kept_with_match_case", u"/CAF\u00C9 caf\u00E9", u"caf\u00E9", kMatchCase, kDown, 0, 6},
    {"Cyrillic_path_folds", u"/\u0414\u0418\u0421\u041A.adf", u"\u0434\u0438\u0441\u043A", kIgnoreCase, kDown, 0, 1},
    {"Greek_folds", u"/\u0391\u0392\u0393", u"\u03B1\u03B2\u03B3", kIgnoreCase, kDown, 0, 1},
    {"outside_the_BMP_as_typed", u"/\U0001F600.adf", u"\U0001F600", kIgnoreCase, kDown, 0, 1},
    // The shown escape is text like any other.
    {"escape_as_shown", u"Disk Label: A\\x00B", u"\\X00", kIgnoreCase, kDown, 0, 13},
    // Whole words: letters, digits and "_" join a word; punctuation and spaces do not.
    {"whole_word_skips_inside_words", u"readme reader read", u"read", kWholeWord, kDown, 0, 14},
    {"whole_word_after_slash", u"docs/readme", u"readme", kWholeWord, kDown, 0, 5},
    {"whole_word_before_dot", u"readme.txt", u"readme", kWholeWord, kDown, 0, 0},
    {"whole_word_digit_joins", u"disk1 disk", u"disk", kWholeWord, kDown, 0, 6},
    {"whole_word_underscore_joins", u"_disk disk_ disk", u"disk", kWholeWord, kDown, 0, 12},
    {"whole_word_Latin1_letter_joins", u"\u00E9disk disk", u"disk", kWholeWord, kDown, 0, 6},
    {"whole_word_at_line_ends", u"x\rdisk\ry", u"disk", kWholeWord, kDown, 0, 2},
    {"whole_word_up", u"read readme read", u"read", kWholeWord, kUp, 16, 12},
    {"whole_word_and_case", u"Read read", u"read", kWholeWordMatchCase, kDown, 0, 5},
    {"whole_word_nowhere", u"readme", u"read", kWholeWord, kDown, 0, std::nullopt},
    // Overlapping occurrences: Up sees each start.
    {"overlapping_down", u"aaa", u"aa", kIgnoreCase, kDown, 1, 1},
    {"overlapping_up", u"aaa", u"aa", kIgnoreCase, kUp, 3, 1},
};

// Parameterised over kFindCases, so each row runs as a test of its own.
class FindTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindTest, FindsTheExpectedMatch) {
    const FindCase& c = GetParam();
    const ListingSearch search = searchOver(c.text);
    const std::optional<TextMatch> match = search.find(c.what, c.options, c.direction, c.from);
    EXPECT_EQ(startOf(match), c.expected);
    if (match) {
        // The match always spans what.size() UTF-16 units. Case folding keeps the length, and the
        // character outside the BMP counts as its two units.
        EXPECT_EQ(match->length, c.what.size());
    }
}

// Test names must be made of letters, digits and underscores, which every name in kFindCases
// already is.
std::string findCaseName(const ::testing::TestParamInfo<FindCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Cases, FindTest, ::testing::ValuesIn(kFindCases), findCaseName);

// One listing of four reports, one of them without a label, counted for several patterns.
TEST(FindCount, CountsMatchesAndTheReportsHoldingThem) {
    const std::u16string listing = shownListing({
        {"/disks/Work.adf", diskReport("/disks/Work.adf", "Work", {"/notes", "docs/readme", "docs/Zeta"})},
        {"/disks/Games.adf", diskReport("/disks/Games.adf", "Games", {"/Lotus", "s/startup-sequence"})},
        {"/disks/blank.adf", {"", "/disks/blank.adf", "", "        Not a standard AmigaDOS disk"}},
        {"/disks/Readme.adf", diskReport("/disks/Readme.adf", "Docs", {"/readme", "docs/README.info"})},
    });
    const ListingSearch search = searchOver(listing);
    struct Case {
        std::u16string what;
        FindOptions options;
        MatchCount expected;
    };
    // MatchCount is {matches, reports}. For "readme" with case matching, only Work's docs/readme
    // and the Docs disk's /readme match, in two reports. For "disks", each path line holds it
    // once, so the result is 4 in 4. An empty pattern counts nothing.
    const Case cases[] = {
        {u"readme", kIgnoreCase, {4, 2}},  // the Readme disk's path, /readme and README.info; Work's docs/readme
        {u"readme", kMatchCase, {2, 2}},
        {u"readme", kWholeWord, {4, 2}},
        {u"docs", kIgnoreCase, {4, 2}},  // Work's two keys; the Docs label and docs/README.info
        {u"disks", kIgnoreCase, {4, 4}},  // each report's path
        {u"Not a standard", kIgnoreCase, {1, 1}},
        {u"        ", kIgnoreCase, {4, 4}},  // 8 spaces: the label lines and the NDOS note
        {u"absent", kIgnoreCase, {0, 0}},
        {u"", kIgnoreCase, {0, 0}},
    };
    for (const Case& c : cases) {
        // Narrowing each char16_t to char keeps the trace readable, because every pattern here is
        // ASCII.
        SCOPED_TRACE(std::string(c.what.begin(), c.what.end()));
        EXPECT_EQ(search.count(c.what, c.options), c.expected);
    }
}

// The count defines a report by the listing's text alone, whatever was typed into it.
TEST(FindCount, ReportsComeFromPathLinesOfTheTextAsEdited) {
    struct Case {
        const char* name;
        std::u16string text;
        std::u16string what;
        MatchCount expected;
    };
    // A report starts at each non-empty line that is not indented, and any indented lines before
    // the first such line form one report. In the line-end case, " e x" begins with a space, so it
    // joins "/d x": 5 matches, 4 reports. "/aaaa" gives 2 for "aa", not the 3 that find sees.
    const Case cases[] = {
        {"indented_lines_belong_to_the_path_above", u"\r/a.adf\r\r       x\r       x\r/b.adf\r\r       x", u"x",
         {3, 2}},
        {"text_before_the_first_path_is_one_report", u"       x\r\r       x\r/a.adf\r       x", u"x", {3, 2}},
        {"an_empty_line_starts_no_report", u"/a.adf\r\r\r       x\r\r       x", u"x", {2, 1}},
        {"a_typed_unindented_line_starts_one", u"/a.adf\r       x\rtyped x\r       x", u"x", {3, 2}},
        {"CR_LF_and_LF_and_separators_end_lines", u"/a x\r\n/b x\n/c x\u2028/d x\u2029 e x", u"x", {5, 4}},
        {"matches_are_counted_one_after_another", u"/aaaa", u"aa", {2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(searchOver(c.text).count(c.what, kIgnoreCase), c.expected);
    }
}

TEST(FindTexts, SayTheCountAndTheTextNotFound) {
    // Singular "match" and "report" appear only when the count is exactly 1, and a zero count has
    // its own text.
    EXPECT_EQ(matchCountText({12, 9}), "12 matches in 9 reports");
    EXPECT_EQ(matchCountText({1, 1}), "1 match in 1 report");
    EXPECT_EQ(matchCountText({3, 1}), "3 matches in 1 report");
    EXPECT_EQ(matchCountText({0, 0}), "No matches");
    EXPECT_EQ(cannotFindText(u"readme"), "Cannot find \"readme\"");
    // The pattern comes back converted from UTF-16 to UTF-8, so é becomes two bytes and the
    // surrogate pair becomes four.
    EXPECT_EQ(cannotFindText(u"caf\u00E9 \U0001F600"), "Cannot find \"caf\xC3\xA9 \xF0\x9F\x98\x80\"");
}

// The simplest search there is, over the whole text: what the chunked copy must agree with.
std::optional<std::size_t> naiveFirst(const std::u16string& text, const std::u16string& what, std::size_t from) {
    // There is no wrap here; the caller retries from 0 itself.
    const std::size_t at = text.find(what, from);
    return at == std::u16string::npos ? std::nullopt : std::optional<std::size_t>(at);
}

std::size_t naiveCount(const std::u16string& text, const std::u16string& what) {
    std::size_t count = 0;
    // Each search resumes after the previous match's end, so overlapping occurrences are counted
    // once, as count does.
    for (std::size_t at = text.find(what); at != std::u16string::npos; at = text.find(what, at + what.size())) {
        ++count;
    }
    return count;
}

// Edits anywhere in a listing of many chunks, across their seams too: the copy stays the
// text, and finds what a search of the whole text finds.
TEST(FindCopy, FollowsEditsAcrossChunks) {
    // The fixed seed makes every run apply the same 400 edits.
    std::mt19937 random(25);
    std::u16string model;
    // 3000 lines, every seventh a path line, with the final letter cycling through a to z.
    for (int line = 0; line < 3000; ++line) {
        model += line % 7 == 0 ? u"/disks/d" + std::u16string(1, static_cast<char16_t>(u'a' + line % 26)) + u".adf\r"
                               : u"       dir/file" + std::u16string(1, static_cast<char16_t>(u'a' + line % 26)) + u"\r";
    }
    ListingSearch search;
    search.assign(model);
    // The empty piece makes pure deletions, CR pieces add line breaks, and the 5000 "z" piece
    // forces one edit to span many chunks.
    const std::u16string pieces[] = {u"", u"x", u"\r", u"ab\rcd", u"fileq", u"\r\r/new.adf\r", std::u16string(5000, u'z')};
    for (int edit = 0; edit < 400; ++edit) {
        // at may equal the size, so some edits append at the end.
        const std::size_t at = random() % (model.size() + 1);
        // About 59 edits in 60 remove up to 7 units and the rest up to 8999. The removal is
        // clamped so that it never runs past the end.
        const std::size_t removed = std::min<std::size_t>(random() % 6000 < 5900 ? random() % 8 : random() % 9000,
                                                          model.size() - at);
        const std::u16string& inserted = pieces[random() % std::size(pieces)];
        model.replace(at, removed, inserted);
        search.replace(at, removed, inserted);
        ASSERT_EQ(search.size(), model.size());
        // The size is checked after every edit, but the whole text only on edits 0, 40, … 360, and
        // once more after the loop.
        if (edit % 40 == 0) {
            ASSERT_EQ(search.text(), model) << "after edit " << edit;
        }
    }
    ASSERT_EQ(search.text(), model);
    for (std::size_t at = 0; at < model.size(); at += 4001) {
        // The substr call clamps the last slice at the end, so text(at, 9000) must clamp the same
        // way.
        ASSERT_EQ(search.text(at, 9000), model.substr(at, 9000)) << "from " << at;
    }
    // All these patterns are ASCII and searched with case matching, so std::u16string::find is an
    // exact reference for them.
    for (const std::u16string what : {u"fileq", u"zz", u"/new", u"filea", u"adf"}) {
        SCOPED_TRACE(std::string(what.begin(), what.end()));
        EXPECT_EQ(search.count(what, kMatchCase).matches, naiveCount(model, what));
        // The step of size / 50 + 1 gives about 51 starting points from 0 up to the size.
        for (std::size_t from = 0; from <= model.size(); from += model.size() / 50 + 1) {
            std::optional<std::size_t> expected = naiveFirst(model, what, from);
            // This mirrors Down's wrap: with nothing at or after from, the first match in the
            // whole text is expected.
            if (!expected) {
                expected = naiveFirst(model, what, 0);
            }
            ASSERT_EQ(startOf(search.find(what, kMatchCase, kDown, from)), expected) << "from " << from;
        }
    }
}

TEST(FindCopy, ClearsAndAppends) {
    ListingSearch search;
    // An empty ListingSearch that was never assigned finds nothing.
    EXPECT_EQ(search.find(u"a", kIgnoreCase, kDown, 0), std::nullopt);
    search.replace(0, 0, u"/a.adf\r");
    // Replacing nothing at size() appends, so two path lines make two reports.
    search.replace(search.size(), 0, u"/b.adf\r");
    EXPECT_EQ(search.text(), u"/a.adf\r/b.adf\r");
    EXPECT_EQ(search.count(u"adf", kIgnoreCase), (MatchCount{2, 2}));
    search.clear();
    EXPECT_EQ(search.size(), 0U);
    EXPECT_EQ(search.count(u"adf", kIgnoreCase), (MatchCount{0, 0}));
    // What lies outside the text is kept within it.
    search.replace(10, 5, u"/c.adf");
    EXPECT_EQ(search.text(), u"/c.adf");
}

}  // namespace
}  // namespace quarrow::ui
