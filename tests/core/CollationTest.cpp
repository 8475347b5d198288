// The order of the listing: keys compared case-insensitively under the locale's collation.
// Hand-written cases show each rule; a differential test holds the reader's order against
// ICU's own comparison at secondary strength, over random keys in every locale ICU names.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "IcuReference.h"
#include "ImageBuilder.h"
#include "TempDir.h"
#include "quarrow/ADF_file_routines.h"
#include "TestName.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>

namespace quarrow {
namespace {

namespace adf = testing::adf;

using testing::IcuReference;
using testing::ImageBuilder;
using testing::TempDir;
using Keys = std::vector<std::string>;

constexpr std::int32_t kRoot = adf::kRootBlock;

Keys keysOf(TADFlib& reader, const std::string& path) {
    reader.loadFile(path);
    Keys keys;
    for (std::int32_t i = 0; i < reader.fileCount(); ++i) {
        keys.push_back(reader.listFile(i));
    }
    return keys;
}

// Names holding a '/' are put in a directory of the part before it, the others in the root.
ImageBuilder diskOf(const std::vector<std::string>& names) {
    ImageBuilder image;
    for (const std::string& name : names) {
        const auto slash = name.find('/');
        if (slash == std::string::npos) {
            image.addFile(kRoot, name);
        } else {
            image.addFile(image.addDirectory(kRoot, name.substr(0, slash)), name.substr(slash + 1));
        }
    }
    return image;
}

struct SortCase {
    const char* what;
    const char* locale;  // ICU name; "" is the root collation
    std::vector<std::string> names;
    Keys expected;
};

void PrintTo(const SortCase& c, std::ostream* out) { *out << c.what; }

class SortOrder : public ::testing::TestWithParam<SortCase> {};

TEST_P(SortOrder, FollowsTheLocalesCollationIgnoringCase) {
    const SortCase& c = GetParam();
    TempDir dir;
    TADFlib reader{KeyCollator(c.locale)};
    EXPECT_EQ(keysOf(reader, dir.write("sorted.adf", diskOf(c.names))), c.expected) << c.what;
}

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

INSTANTIATE_TEST_SUITE_P(
    Collation, SortOrder,
    ::testing::Values(
        SortCase{"root files come first", "", {"zeta", "a/inner", "0/x", "Alpha"}, {"/Alpha", "/zeta", "0/x", "a/inner"}},
        SortCase{"case is ignored", "", {"b", "A", "c", "B2"}, {"/A", "/b", "/B2", "/c"}},
        SortCase{"case at the first difference does not decide, upper first", "", {"ab", "Aa"}, {"/Aa", "/ab"}},
        SortCase{"case at the first difference does not decide, lower first", "", {"Ac", "ab"}, {"/ab", "/Ac"}},
        SortCase{"keys alike in more than their first 16 characters", "",
                 {"abcdefghijklmnopqrsB", "ABCDEFGHIJKLMNOPQRSa", "abcdefghijklmnopqrs", "longer_than_16_dir/B",
                  "longer_than_16_dir/a"},
                 {"/abcdefghijklmnopqrs", "/ABCDEFGHIJKLMNOPQRSa", "/abcdefghijklmnopqrsB", "longer_than_16_dir/a",
                  "longer_than_16_dir/B"}},
        SortCase{"control bytes are ignored, tab is white space", "", {"\x01z", "a", "\tb", "c\x7F"},
                 {"/\tb", "/a", "/c\x7F", "/\x01z"}},
        SortCase{"punctuation and digits before letters", "", {"b", "_x", "1", "-y"}, {"/_x", "/-y", "/1", "/b"}},
        SortCase{"accents count after letters", "", {"\xE4pfel", "apfel", "apfelb", "Apfelz"},
                 {"/apfel", "/\xE4pfel", "/apfelb", "/Apfelz"}},
        SortCase{"Latin-1 letters sort with their base letters", "", {"f", "\xE9t\xE9", "ete", "\xC9ta", "d"},
                 {"/d", "/\xC9ta", "/ete", "/\xE9t\xE9", "/f"}},
        SortCase{"sharp s is ss, o with stroke an o, thorn after z", "", {"st", "\xDF", "sr", "\xF8l", "om", "ok", "\xFE", "zz"},
                 {"/ok", "/\xF8l", "/om", "/sr", "/\xDF", "/st", "/zz", "/\xFE"}},
        SortCase{"Danish aa is a letter after z", "da", {"aa", "zz", "b"}, {"/b", "/zz", "/aa"}},
        SortCase{"Czech ch comes after h", "cs", {"i", "ch", "h", "c"}, {"/c", "/h", "/ch", "/i"}},
        SortCase{"Swedish a-umlaut after z", "sv", {"\xE4", "z", "a"}, {"/a", "/z", "/\xE4"}},
        SortCase{"root keeps aa among the a's", "", {"aa", "zz", "b"}, {"/aa", "/b", "/zz"}},
        SortCase{"a middle dot after l goes with the l, elsewhere it is punctuation", "",
                 {"l\xB7s", "ln", "a\xB7s", "an"}, {"/a\xB7s", "/an", "/ln", "/l\xB7s"}},
        SortCase{"sharp s weighs as ss past the first 16 characters", "",
                 {"abcdefghijklmnop\xDFt", "abcdefghijklmnopssa", "abcdefghijklmnopsr"},
                 {"/abcdefghijklmnopsr", "/abcdefghijklmnopssa", "/abcdefghijklmnop\xDFt"}},
        SortCase{"a tailoring that moves every entry", "da", joined(numbered("aa", 20), numbered("b", 20)),
                 joined(numbered("b", 20, "/"), numbered("aa", 20, "/"))}),
    quarrow::testing::namedBy(&SortCase::what));

TEST(SortOrderOfEqualKeys, SameKeyInAnotherCaseSortsAdjacent) {
    TempDir dir;
    TADFlib reader{KeyCollator("")};
    const Keys keys = keysOf(reader, dir.write("case.adf", diskOf({"zz", "Readme", "aa", "readme"})));
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0], "/aa");
    EXPECT_TRUE((keys[1] == "/Readme" && keys[2] == "/readme") || (keys[1] == "/readme" && keys[2] == "/Readme"));
    EXPECT_EQ(keys[3], "/zz");
}

int sign(int value) { return (value > 0) - (value < 0); }

// Random names built from the pieces that trouble a sort: letters in both cases, accents,
// letters that expand (sharp s, ae ligature, the vulgar fractions) or that locales contract
// or move (Danish aa and a-ring, Spanish and Slovak ch and ll, l with a middle dot, n with a
// tilde, o with a stroke), the micro sign that Greek collation counts as Greek, feminine and
// masculine ordinals, digits, punctuation and spaces, the soft hyphen, control bytes, and
// beginnings longer than the 16 characters whose places the sort notes.
class NameMaker {
public:
    explicit NameMaker(unsigned seed) : random_(seed) {}

    std::string name() {
        std::string text = pick(4) == 0 ? std::string(kLongStems[pick(std::size(kLongStems))]) : std::string();
        for (std::size_t i = 0, pieces = 1 + pick(5); i < pieces; ++i) {
            text += kPieces[pick(std::size(kPieces))];
        }
        return text.substr(0, 30);
    }
    std::size_t pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_); }

private:
    static constexpr const char* kPieces[] = {
        "a", "A", "b", "c", "C", "e", "E", "h", "l", "L", "n", "o", "s", "S", "y", "z", "Z",
        "\xE9", "\xC9", "\xE8", "\xEA", "\xE4", "\xC4", "\xF6", "\xD6", "\xFC", "\xE7",
        "\xDF", "ss", "\xE6", "\xC6", "ae", "\xF8", "\xD8", "\xE5", "\xC5", "aa", "Aa", "AA",
        "ch", "Ch", "CH", "ll", "Ll", "l\xB7", "L\xB7", "\xB7", "\xF1", "\xD1", "\xB5", "m", "M", "\xBC", "\xBD",
        "\xBE", "\xAA", "\xBA", "\xFE", "\xDE", "\xF0", "\xFF", "0", "1", "4", "9", "10", " ", "-", "_", ".",
        "'", "!", "~", "\xAD", "\x01", "\x1F", "\x7F", "\x85", "\xA0", "\xD7", "\xF7", "\xA9"};
    static constexpr const char* kLongStems[] = {"Workbench_disk_number_", "workbench_Disk_Number_",
                                                 "\xC4rger_mit_dem_Drucker", "collection_of_\xB5_and_"};
    std::mt19937 random_;
};

// Every name ICU offers a collation or a locale for: the names the build works places out for.
std::vector<std::string> icuLocaleNames() {
    std::set<std::string> names{""};
    for (int32_t i = 0; i < uloc_countAvailable(); ++i) {
        names.insert(uloc_getAvailable(i));
    }
    for (int32_t i = 0; i < ucol_countAvailable(); ++i) {
        names.insert(ucol_getAvailable(i));
    }
    return {names.begin(), names.end()};
}

// A random disk: names in the root and in directories with names of the same kinds.
// Its keys go to keys, in byte order.
std::vector<std::uint8_t> randomDisk(NameMaker& names, std::size_t fileCount, Keys& keys) {
    ImageBuilder image;
    std::vector<std::int32_t> directories{kRoot};
    std::vector<std::string> directoryNames{""};
    for (int i = 0; i < 4; ++i) {
        directoryNames.push_back(names.name());
        directories.push_back(image.addDirectory(kRoot, directoryNames.back()));
    }
    keys.clear();
    for (std::size_t i = 0; i < fileCount; ++i) {
        const std::size_t where = names.pick(directories.size());
        const std::string name = names.name();
        image.addFile(directories[where], name);
        keys.push_back(directoryNames[where] + "/" + name);
    }
    std::sort(keys.begin(), keys.end());
    return image.bytes();
}

Keys listedKeys(TADFlib& reader, const std::vector<std::uint8_t>& image) {
    reader.loadImage("random.adf", image);
    Keys keys;
    for (std::int32_t i = 0; i < reader.fileCount(); ++i) {
        keys.push_back(reader.listFile(i));
    }
    return keys;
}

// The reader's order against ICU's own comparison, which alone is the judge: each disk is
// listed by a fresh reader (whose first list may go by the collation alone) and then again
// (by the places), and both lists must be the same and in ICU's order. Returns what went
// wrong, at most a few lines.
std::vector<std::string> disagreementsWithIcu(const std::string& locale, unsigned seed, std::size_t disks) {
    std::vector<std::string> problems;
    const IcuReference icu(locale.c_str());
    TADFlib reader{KeyCollator(locale)};
    NameMaker names(seed);
    for (std::size_t disk = 0; disk < disks && problems.empty(); ++disk) {
        Keys expected;
        const std::vector<std::uint8_t> image = randomDisk(names, 60, expected);
        const Keys first = listedKeys(reader, image);
        const Keys later = listedKeys(reader, image);
        Keys firstAsBytes = first;
        std::sort(firstAsBytes.begin(), firstAsBytes.end());
        if (firstAsBytes != expected) {
            problems.push_back("locale '" + locale + "' disk " + std::to_string(disk) + ": keys lost or changed");
        }
        if (later != first) {
            problems.push_back("locale '" + locale + "' disk " + std::to_string(disk) +
                               ": a later list differs from the first");
        }
        for (const Keys* keys : {&first, &later}) {
            for (std::size_t i = 1; i < keys->size() && problems.size() < 3; ++i) {
                if (icu.compare((*keys)[i - 1], (*keys)[i]) > 0) {
                    problems.push_back("locale '" + locale + "' disk " + std::to_string(disk) + ": '" +
                                       (*keys)[i - 1] + "' is listed before '" + (*keys)[i] + "'");
                }
            }
        }
    }
    return problems;
}

TEST(KeyOrderAgainstIcu, EveryLocaleIcuNamesListsInIcusOrder) {
    const std::vector<std::string> locales = icuLocaleNames();
    ASSERT_GT(locales.size(), 500u);
    std::size_t failing = 0;
    for (std::size_t i = 0; i < locales.size(); ++i) {
        const std::vector<std::string> problems = disagreementsWithIcu(locales[i], static_cast<unsigned>(i + 1), 3);
        for (const std::string& problem : problems) {
            ADD_FAILURE() << problem;
        }
        failing += problems.empty() ? 0U : 1U;
        if (failing == 10) {
            FAIL() << "stopped after 10 locales that disagree";
        }
    }
}

// Names the build never saw: their first list goes by the collation, later ones by places
// worked out at run time. Keywords turn on numbers, a case level, shifted punctuation and
// script orders of their own.
TEST(KeyOrderAgainstIcu, NamesTheBuildDoesNotKnowListInIcusOrder) {
    for (const char* locale : {"el_US", "da_XX", "xx_YY", "sv_XX", "de@collation=phonebook", "en@colNumeric=yes",
                               "en@colCaseLevel=yes", "en@colAlternate=shifted", "en@colReorder=grek-latn",
                               "en@colReorder=digit-latn", "de@colReorder=grek", "en@colCaseFirst=upper",
                               "el@colAlternate=shifted", "es@collation=traditional"}) {
        for (const std::string& problem : disagreementsWithIcu(locale, 7, 12)) {
            ADD_FAILURE() << problem;
        }
    }
}

// The collator's own comparison answers as ICU does, equal keys included.
class CollatorAgainstIcu : public ::testing::TestWithParam<const char*> {};

TEST_P(CollatorAgainstIcu, ComparesAsIcuDoes) {
    const char* locale = GetParam();
    const IcuReference icu(locale);
    const KeyCollator collator(locale);
    NameMaker names(11);
    for (int i = 0; i < 400; ++i) {
        const std::string a = names.name();
        const std::string b = i % 4 == 0 ? a + names.name() : names.name();
        ASSERT_EQ(sign(collator.compare(a, b)), sign(icu.compare(a, b))) << locale << ": " << a << " | " << b;
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, CollatorAgainstIcu,
                         ::testing::Values("", "en_US", "da", "sv", "cs", "el_GR", "th", "de@collation=phonebook",
                                           "en@colNumeric=yes", "en@colCaseLevel=yes", "en@colAlternate=shifted"),
                         quarrow::testing::localeParamName);

// The build worked out the places of every locale ICU names, so a reader in one of them
// sorts without working anything out; other names get theirs on first use.
struct PlacesCase {
    const char* locale;
    bool atHand;
};

class KnownPlaces : public ::testing::TestWithParam<PlacesCase> {};

TEST_P(KnownPlaces, AreAtHandForTheLocalesIcuNames) {
    const KeyCollator collator(GetParam().locale);
    EXPECT_EQ(collator.placesAtHand(), GetParam().atHand) << GetParam().locale;
    (void)collator.characterPlaces();
    EXPECT_TRUE(collator.placesAtHand()) << GetParam().locale;
}

INSTANTIATE_TEST_SUITE_P(Names, KnownPlaces,
                         ::testing::Values(PlacesCase{"", true}, PlacesCase{"en_US", true}, PlacesCase{"de_DE", true},
                                           PlacesCase{"da", true}, PlacesCase{"sv_SE", true}, PlacesCase{"th", true},
                                           PlacesCase{"zu", true}, PlacesCase{"de@collation=phonebook", false},
                                           PlacesCase{"xx_YY", false}, PlacesCase{"en_US.UTF-8", false}),
                         quarrow::testing::namedBy(&PlacesCase::locale, quarrow::testing::localeTestName));

struct LocaleCase {
    const char* posix;
    const char* icu;
};

class PosixLocale : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(PosixLocale, MapsToAnIcuLocale) {
    EXPECT_EQ(KeyCollator::icuLocaleFromPosix(GetParam().posix), GetParam().icu) << GetParam().posix;
}

INSTANTIATE_TEST_SUITE_P(Names, PosixLocale,
                         ::testing::Values(LocaleCase{"", ""}, LocaleCase{"C", ""}, LocaleCase{"POSIX", ""},
                                           LocaleCase{"C.UTF-8", ""}, LocaleCase{"de_DE.UTF-8", "de_DE"},
                                           LocaleCase{"sv_SE@euro", "sv_SE"}, LocaleCase{"en_GB", "en_GB"}),
                         quarrow::testing::namedBy(&LocaleCase::posix, quarrow::testing::localeTestName));

}  // namespace
}  // namespace quarrow
