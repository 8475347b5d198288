// The order of the listing: keys compared case-insensitively under the locale's collation.
// Hand-written cases show each rule; a differential test holds the reader's order against
// ICU's own comparison at secondary strength, over random keys in several locales.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "IcuReference.h"
#include "ImageBuilder.h"
#include "TempDir.h"
#include "quarrow/ADF_file_routines.h"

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
                 joined(numbered("b", 20, "/"), numbered("aa", 20, "/"))}));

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

// Random names of the kinds that trouble a sort: case that differs where nothing else does,
// long shared beginnings, control bytes, Latin-1 letters, the letters locales tailor, and
// letters that expand (sharp s, fractions) or contract (l with a middle dot).
class NameMaker {
public:
    explicit NameMaker(unsigned seed) : random_(seed) {}

    std::string name() {
        switch (pick(5)) {
        case 0:
            return from("aAbBcC", 1 + pick(4));
        case 1:
            return kStems[pick(std::size(kStems))] + from("aAbB1_", 1 + pick(2));
        case 2: {
            std::string bytes;
            for (std::size_t i = 0, length = 1 + pick(12); i < length; ++i) {
                bytes += static_cast<char>(1 + pick(255));  // any byte but 0, which ends a name
            }
            return bytes;
        }
        case 3:
            return from("lLsSnN14\xB7\xDF\xBC\xBD\xF1\xD1\xC6\xE6-. ", 1 + pick(6));
        default:
            return from("aAoOcChHzZ\xE5\xC5\xE4\xC4\xE6\xF8\xF6\xD6\xE9\xDF\x01\x1F\x7F\x85 -", 1 + pick(6));
        }
    }
    std::size_t pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_); }

private:
    std::string from(std::string_view alphabet, std::size_t length) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i) {
            text += alphabet[pick(alphabet.size())];
        }
        return text;
    }
    static constexpr const char* kStems[] = {"Workbench_disk_number_", "workbench_Disk_Number_", "\xC4rger_mit_dem_Drucker"};
    std::mt19937 random_;
};

class SortAgainstIcu : public ::testing::TestWithParam<const char*> {};

TEST_P(SortAgainstIcu, ListsEveryKeyInTheOrderIcuGives) {
    const char* locale = GetParam();
    const IcuReference icu(locale);
    TADFlib reader{KeyCollator(locale)};
    TempDir dir;
    for (const unsigned seed : {1u, 2u, 3u}) {
        NameMaker names(seed);
        ImageBuilder image;
        std::vector<std::int32_t> directories{kRoot};
        std::vector<std::string> directoryNames{""};
        Keys expected;
        for (int i = 0; i < 6; ++i) {
            directoryNames.push_back(i % 2 == 0 ? names.name() : "a_directory_named_at_length_" + std::to_string(i));
            directories.push_back(image.addDirectory(kRoot, directoryNames.back()));
        }
        for (int i = 0; i < 240; ++i) {
            const std::size_t where = names.pick(directories.size());
            const std::string name = names.name();
            image.addFile(directories[where], name);
            expected.push_back(directoryNames[where] + "/" + name);
        }
        const Keys listed = keysOf(reader, dir.write("random.adf", image));

        Keys listedAsBytes = listed;
        std::sort(listedAsBytes.begin(), listedAsBytes.end());
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(listedAsBytes, expected) << locale << " seed " << seed;
        int misplaced = 0;
        for (std::size_t i = 1; i < listed.size() && misplaced < 5; ++i) {
            if (icu.compare(listed[i - 1], listed[i]) > 0) {
                ++misplaced;
                ADD_FAILURE() << "locale '" << locale << "' seed " << seed << ": '" << listed[i - 1]
                              << "' is listed before '" << listed[i] << "'";
            }
        }
        // The collator's own comparison answers as ICU does, equal keys included.
        const KeyCollator collator(locale);
        for (std::size_t i = 1; i < expected.size(); ++i) {
            const std::string& a = listed[i - 1];
            const std::string& b = listed[(i * 7919) % listed.size()];
            ASSERT_EQ(sign(collator.compare(a, b)), sign(icu.compare(a, b))) << locale << ": " << a << " | " << b;
        }
    }
}

// Locales the build knows, a shifted one (th) among them, and ones it does not: those with
// keywords, which also turn on numbers, a case level and shifted punctuation.
INSTANTIATE_TEST_SUITE_P(Locales, SortAgainstIcu,
                         ::testing::Values("", "en", "en_US", "da", "sv", "cs", "de", "tr", "fr_CA", "ca", "es", "hu",
                                           "th", "de@collation=phonebook", "en@colNumeric=yes",
                                           "en@colCaseLevel=yes", "en@colAlternate=shifted"),
                         [](const ::testing::TestParamInfo<const char*>& locale) {
                             std::string name = *locale.param == '\0' ? std::string("root") : std::string(locale.param);
                             std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                             return name;
                         });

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
                                           PlacesCase{"xx_YY", false}, PlacesCase{"en_US.UTF-8", false}));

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
                                           LocaleCase{"sv_SE@euro", "sv_SE"}, LocaleCase{"en_GB", "en_GB"}));

}  // namespace
}  // namespace quarrow
