// The key order under ICU's collations: the locale's tailoring is followed exactly.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImageBuilder.h"
#include "TempDir.h"
#include "quarrow/ADF_file_routines.h"

namespace quarrow {
namespace {

using testing::ImageBuilder;
using testing::TempDir;

// The same two strings sort in opposite orders under the Swedish and root collations. Root ignores
// case and puts "/b" before "a/a", so root-level keys come ahead of keys from subdirectories.
TEST(KeyCollatorLocale, SwedishSortsAUmlautAfterZ) {
    const KeyCollator swedish("sv_SE");
    const KeyCollator root("");
    EXPECT_GT(swedish.compare("\xE4", "z"), 0);
    EXPECT_LT(root.compare("\xE4", "z"), 0);
    EXPECT_EQ(root.compare("README", "readme"), 0);
    EXPECT_LT(root.compare("/b", "a/a"), 0);
}

struct LocaleSortCase {
    const char* what;
    const char* locale;
    // Written to the root directory, so every expected key starts with "/".
    std::vector<std::string> names;  // all in the root
    std::vector<std::string> expected;
};

class TailoredSortOrder : public ::testing::TestWithParam<LocaleSortCase> {};

// Locales whose tailoring reorders letters or joins them (contractions) must still be
// followed exactly, however few or many entries the tailoring moves.
TEST_P(TailoredSortOrder, FollowsTheLocalesCollation) {
    const LocaleSortCase& c = GetParam();
    TempDir dir;
    ImageBuilder image;
    for (const std::string& name : c.names) {
        image.addFile(layout::kRootBlock, name);
    }
    // Each case gets its own reader whose collator uses that case's locale.
    TADFlib reader{KeyCollator(c.locale)};
    reader.loadFile(dir.write("tailored.adf", image));
    std::vector<std::string> keys;
    for (std::int32_t i = 0; i < reader.fileCount(); ++i) {
        keys.push_back(reader.listFile(i));
    }
    EXPECT_EQ(keys, c.expected) << c.what;
}

// Pads indexes below 10 with a zero, so numbered("aa", 3) gives "aa00", "aa01", "aa02"; for 20
// names the text order matches the numeric order. The prefix "/" turns names into expected root
// keys.
std::vector<std::string> numbered(const std::string& stem, int count, const std::string& prefix = "") {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back(prefix + stem + (i < 10 ? "0" : "") + std::to_string(i));
    }
    return names;
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Under Danish every "aa" name is a letter after z, so in the last case all 20 aa-names follow all
// 20 b-names; under root "aa" stays among the a's.
INSTANTIATE_TEST_SUITE_P(
    Locales, TailoredSortOrder,
    ::testing::Values(
        LocaleSortCase{"Danish aa is a letter after z", "da", {"aa", "zz", "b"}, {"/b", "/zz", "/aa"}},
        LocaleSortCase{"Czech ch comes after h", "cs", {"i", "ch", "h", "c"}, {"/c", "/h", "/ch", "/i"}},
        LocaleSortCase{"Swedish a-umlaut after z", "sv", {"\xE4", "z", "a"}, {"/a", "/z", "/\xE4"}},
        LocaleSortCase{"root keeps aa among the a's", "", {"aa", "zz", "b"}, {"/aa", "/b", "/zz"}},
        LocaleSortCase{"root: punctuation and digits before letters", "", {"b", "_x", "1", "-y"},
                       {"/_x", "/-y", "/1", "/b"}},
        LocaleSortCase{"a tailoring that moves every entry", "da",
                       joined(numbered("aa", 20), numbered("b", 20)),
                       joined(numbered("b", 20, "/"), numbered("aa", 20, "/"))}));

struct LocaleCase {
    const char* posix;
    const char* icu;
};

class PosixLocale : public ::testing::TestWithParam<LocaleCase> {};

// The cases show the encoding after '.' and the modifier after '@' being dropped, and C, POSIX and
// C.UTF-8 all mapping to the empty root name.
TEST_P(PosixLocale, MapsToAnIcuLocale) {
    EXPECT_EQ(KeyCollator::icuLocaleFromPosix(GetParam().posix), GetParam().icu) << GetParam().posix;
}

INSTANTIATE_TEST_SUITE_P(Names, PosixLocale,
                         ::testing::Values(LocaleCase{"", ""}, LocaleCase{"C", ""}, LocaleCase{"POSIX", ""},
                                           LocaleCase{"C.UTF-8", ""}, LocaleCase{"de_DE.UTF-8", "de_DE"},
                                           LocaleCase{"sv_SE@euro", "sv_SE"}, LocaleCase{"en_GB", "en_GB"}));

}  // namespace
}  // namespace quarrow
