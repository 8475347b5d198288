// A reader sorts through the characters' primary places, which the build knows for the
// locales ICU names; for any other locale its first list goes by the collation alone and
// later lists by places worked out then. Every path must give the collation's order, with
// keys it finds equal in the walk's order, so that every load lists alike; and a load that
// skips the list must leave the rest of the reader's answers as they are.

#include <gtest/gtest.h>

#include <algorithm>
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
using Keys = std::vector<std::string>;

constexpr std::int32_t kRoot = layout::kRootBlock;

Keys keysOf(const TADFlib& reader) {
    Keys keys;
    for (std::int32_t i = 0; i < reader.fileCount(); ++i) {
        keys.push_back(reader.listFile(i));
    }
    return keys;
}

bool inOrder(const Keys& keys, const KeyCollator& collator) {
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
        if (collator.compare(keys[i], keys[i + 1]) > 0) {
            return false;
        }
    }
    return true;
}

// Names that put each step of the places path to work: case pairs that compare equal,
// expansions (German sharp s, ae ligature, vulgar fractions), contractions and letters that
// tailorings move (Czech ch, Danish aa, Catalan and root l with a middle dot, Swedish and
// Spanish letters, the micro sign Greek collation counts as Greek), digits, punctuation,
// ignorable control bytes, keys alike past the 16 places noted, and a subdirectory's prefix.
ImageBuilder awkwardDisk() {
    ImageBuilder image("Awkward");
    const auto sub = image.addDirectory(kRoot, "Sub");
    const std::vector<std::string> names = {
        "Readme", "readme", "Stra\xDF" "e", "Strasse", "Strase", "\xC6" "ble", "aeble", "Aebler",
        "chata", "hrad", "cizi", "aabenraa", "zebra", "\xE5" "l", "\xE4pple", "\xF6l", "o\xFF", "nino",
        "ni\xF1o", "nz", "10", "9", "1-a", "_x", "-y", "a\x01" "b", "ab", "averyveryverylongname1",
        "averyveryverylongname0", "AVERYVERYVERYLONGNAME2", "\xE9t\xE9", "ete", "et\xE9", "col\xB7lecci\xF3",
        "collecci\xF3", "colm", "\xBC", "14", "1\xBC", "Averyveryverylongname\xDF", "averyveryverylongnamesr",
        "\xB5", "a", "M\xB5"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        image.addFile(i % 3 == 0 ? sub : kRoot, names[i]);
    }
    return image;
}

class SortPaths : public ::testing::TestWithParam<const char*> {};

TEST_P(SortPaths, FirstAndLaterListsFollowTheCollation) {
    TempDir dir;
    const std::string path = dir.write("awkward.adf", awkwardDisk());
    const KeyCollator collator(GetParam());
    TADFlib reader{KeyCollator(GetParam())};
    reader.loadFile(path);
    const Keys first = keysOf(reader);
    ASSERT_EQ(first.size(), 44u);
    EXPECT_TRUE(inOrder(first, collator)) << ::testing::PrintToString(first);
    for (int load = 2; load <= 3; ++load) {
        reader.loadFile(path);
        const Keys later = keysOf(reader);
        EXPECT_TRUE(inOrder(later, collator)) << "load " << load << ": " << ::testing::PrintToString(later);
        EXPECT_EQ(later, first) << "load " << load;
    }
}

// The names with keywords are ones the build does not know.
INSTANTIATE_TEST_SUITE_P(Locales, SortPaths,
                         ::testing::Values("", "de_DE", "da", "cs", "sv", "es", "fr_CA", "ca", "th", "el_GR",
                                           "de@collation=phonebook", "en@colCaseLevel=yes", "en@colNumeric=yes",
                                           "el_US", "da_XX"),
                         quarrow::testing::localeParamName);

TEST(SkippedListing, LeavesKindLabelAndLaterListsAsTheyAre) {
    TempDir dir;
    const std::string dos = dir.write("dos.adf", awkwardDisk());
    const std::string blank = dir.write("blank.adf", ImageBuilder::blank());
    TADFlib reader{KeyCollator("")};

    reader.loadFile(dos, FileListing::Skip);
    EXPECT_EQ(reader.fileCount(), 0);
    EXPECT_EQ(reader.listFile(0), "listFile(0) out of bounds");
    EXPECT_EQ(reader.getBlockType(kRoot), "Root");
    EXPECT_EQ(reader.getDiskName(), "Awkward");

    reader.loadFile(blank, FileListing::Skip);
    EXPECT_EQ(reader.getBlockType(kRoot), "Data");

    reader.loadFile(dos);
    TADFlib fresh{KeyCollator("")};
    fresh.loadFile(dos);
    EXPECT_EQ(keysOf(reader), keysOf(fresh));
}

}  // namespace
}  // namespace quarrow
