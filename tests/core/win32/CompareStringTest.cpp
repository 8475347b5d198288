// The key order on Windows: CompareStringEx ignoring case, in the locale asked for, and the
// reader's sort following it exactly.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImageBuilder.h"
#include "TempDir.h"
#include "quarrow/ADF_file_routines.h"
#include "TestName.h"

namespace quarrow {
namespace {

using testing::ImageBuilder;
using testing::TempDir;

// Each byte becomes the code point of the same value. Casting through unsigned char first keeps
// bytes above 0x7F positive, so "\xE4" widens to U+00E4 and not to a sign-extended value.
std::wstring widen(std::string_view latin1) {
    std::wstring text;
    for (const char c : latin1) {
        text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    }
    return text;
}

// CompareStringEx's own answer, asked directly: <0, 0 or >0.
int platformOrder(const wchar_t* locale, std::string_view a, std::string_view b) {
    const std::wstring wa = widen(a);
    const std::wstring wb = widen(b);
    // CompareStringEx answers CSTR_LESS_THAN, CSTR_EQUAL or CSTR_GREATER_THAN (1, 2, 3), so
    // subtracting CSTR_EQUAL gives -1, 0 or 1.
    return CompareStringEx(locale, NORM_IGNORECASE, wa.c_str(), static_cast<int>(wa.size()), wb.c_str(),
                           static_cast<int>(wb.size()), nullptr, nullptr, 0) -
           CSTR_EQUAL;
}

// Stores each name as a file in the root, or, for "dir/file", as a file in a new directory of the
// root. It then loads the image and returns the reader's keys in the reader's index order, which
// is the order under test. Keys come back as paths such as "/b".
std::vector<std::string> sortedKeys(TADFlib& reader, const std::vector<std::string>& names) {
    TempDir dir;
    ImageBuilder image;
    for (const std::string& name : names) {
        const auto slash = name.find('/');
        if (slash == std::string::npos) {
            image.addFile(layout::kRootBlock, name);
        } else {
            image.addFile(image.addDirectory(layout::kRootBlock, name.substr(0, slash)), name.substr(slash + 1));
        }
    }
    reader.loadFile(dir.write("sorted.adf", image));
    std::vector<std::string> keys;
    for (std::int32_t i = 0; i < reader.fileCount(); ++i) {
        keys.push_back(reader.listFile(i));
    }
    return keys;
}

// Swedish puts "ä" after "z" while the invariant locale puts it before, and case is ignored. "/b"
// before "a/a" shows that a root key's leading slash sorts ahead of letters.
TEST(CompareStringCollator, FollowsTheNamedLocaleAndIgnoresCase) {
    const KeyCollator swedish("sv-SE");
    const KeyCollator invariant("");
    EXPECT_GT(swedish.compare("\xE4", "z"), 0);
    EXPECT_LT(invariant.compare("\xE4", "z"), 0);
    EXPECT_EQ(invariant.compare("README", "readme"), 0);
    EXPECT_LT(invariant.compare("/b", "a/a"), 0);
    // An unknown name falls back to the invariant locale rather than failing.
    EXPECT_LT(KeyCollator("no-such-locale").compare("\xE4", "z"), 0);
}

TEST(CompareStringCollator, DefaultIsTheUsersLocale) {
    const KeyCollator user;
    // Only the signs are compared: (x > 0) - (x < 0) folds any result to -1, 0 or 1, since the
    // collator need not return CompareStringEx's exact values.
    for (const auto& [a, b] : {std::pair{"a-b", "ab"}, {"_x", "-y"}, {"\xE4", "z"}, {"B", "a"}, {"/z", "a/a"}}) {
        const int expected = platformOrder(LOCALE_NAME_USER_DEFAULT, a, b);
        EXPECT_EQ((user.compare(a, b) > 0) - (user.compare(a, b) < 0), (expected > 0) - (expected < 0)) << a << " " << b;
    }
}

// Windows' word sort ignores the hyphen, where ICU's root collation puts it among the
// punctuation before the digits.
TEST(CompareStringCollator, WordSortIgnoresTheHyphen) {
    TADFlib reader{KeyCollator("")};
    // With the hyphen ignored, "-y" sorts as "y" and lands after "/b", while "_x" and "1" both
    // come before it.
    EXPECT_EQ(sortedKeys(reader, {"b", "_x", "1", "-y"}), (std::vector<std::string>{"/_x", "/1", "/b", "/-y"}));
}

// what names the case, and through namedBy the test too. locale goes both to the collator and to
// CompareStringEx, and names are the files stored.
struct SortCase {
    const char* what;
    const char* locale;
    std::vector<std::string> names;
};

class CompareStringSort : public ::testing::TestWithParam<SortCase> {};

// Checks every pair of keys, not only neighbours: the reader's quick first order must never
// leave a key where CompareStringEx would not put it.
TEST_P(CompareStringSort, EveryKeyIsInCompareStringExOrder) {
    const SortCase& c = GetParam();
    TADFlib reader{KeyCollator(c.locale)};
    const std::vector<std::string> keys = sortedKeys(reader, c.names);
    ASSERT_EQ(keys.size(), c.names.size()) << c.what;
    // The empty locale string, widened, is LOCALE_NAME_INVARIANT for CompareStringEx, matching
    // KeyCollator("").
    const std::wstring locale = widen(c.locale);
    // All i < j pairs are checked, n(n-1)/2 comparisons: 780 for the forty-name case.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        for (std::size_t j = i + 1; j < keys.size(); ++j) {
            EXPECT_LE(platformOrder(locale.c_str(), keys[i], keys[j]), 0)
                << c.what << ": " << keys[i] << " before " << keys[j];
        }
    }
}

// Zero-pads below 10 only: numbered("b", 3) gives b00, b01, b02, and a count above 100 would give
// unpadded three-digit suffixes.
std::vector<std::string> numbered(const std::string& stem, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back(stem + (i < 10 ? "0" : "") + std::to_string(i));
    }
    return names;
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The forty-name case puts twenty "ä" names first and twenty "b" names after; under sv-SE every
// "ä" name must follow every "b" name.
INSTANTIATE_TEST_SUITE_P(
    Locales, CompareStringSort,
    ::testing::Values(
        SortCase{"punctuation the word sort ignores", "",
                 {"b", "_x", "1", "-y", "a-b", "ab", "a'c", "aa", "co-op", "coop", "c_o", "x-", "-", "'"}},
        SortCase{"folders against the root", "", {"zeta", "a/inner", "0/x", "Alpha", "a_/b", "a-/c", "_/d"}},
        SortCase{"case and accents", "", {"\xE4pfel", "apfel", "Apfelb", "APFEL", "\xC4pfel", "\xE6on", "aeon"}},
        SortCase{"Swedish a-umlaut after z", "sv-SE", {"\xE4", "z", "a", "\xE5", "\xF6", "o"}},
        SortCase{"a locale that moves every entry", "sv-SE", joined(numbered("\xE4", 20), numbered("b", 20))},
        SortCase{"control and high bytes", "", {"\x01x", "x\x7F", "\xA0y", "\xFFz", "\xD7", "\xF7", "\x1B"}}),
    quarrow::testing::namedBy(&SortCase::what));

}  // namespace
}  // namespace quarrow
