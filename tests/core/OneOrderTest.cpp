// One image always lists one way: keys the collation finds equal (names that differ only in
// case) keep the order the walk met them in, on a reader's first list and on later ones,
// and on a fresh reader as on a used one, whichever way the sort went. People diff
// catalogues of their disks, and a parallel run hands images to readers in any order.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ImageBuilder.h"
#include "ReferenceOrder.h"
#include "quarrow/ADF_file_routines.h"
#include "TestName.h"

namespace quarrow {
namespace {

using testing::ImageBuilder;
using testing::ReferenceOrder;
using Keys = std::vector<std::string>;

constexpr std::int32_t kRoot = layout::kRootBlock;

Keys listTwice(TADFlib& reader, const std::vector<std::uint8_t>& image, Keys& second) {
    const auto keysOf = [&reader, &image] {
        reader.loadImage("twins.adf", image);
        Keys keys;
        for (std::int32_t i = 0; i < reader.fileCount(); ++i) {
            keys.push_back(reader.listFile(i));
        }
        return keys;
    };
    Keys first = keysOf();
    second = keysOf();
    return first;
}

// Twins that differ only in case, the upper-case one walked first: AmigaDOS hashes the
// accented capitals into earlier slots than their small letters, and "README", added after
// "readme" to the same slot, ends its chain, which the walk lists before the chain's head.
// A comparison that let case count would put each small twin first.
std::vector<std::uint8_t> twinsDisk() {
    ImageBuilder image("Twins");
    for (const char* name : {"caf\xE9", "CAF\xC9", "na\xEFve", "NA\xCFVE", "\xE9t\xE9", "\xC9T\xC9", "\xE6" "ble", "\xC6" "BLE",
                             "readme", "README"}) {
        image.addFile(kRoot, name);
    }
    return image.bytes();
}

// Each upper-case twin, then the small one.
const std::vector<std::pair<std::string, std::string>> kTwins = {
    {"/CAF\xC9", "/caf\xE9"}, {"/NA\xCFVE", "/na\xEFve"}, {"/\xC9T\xC9", "/\xE9t\xE9"},
    {"/\xC6" "BLE", "/\xE6" "ble"}, {"/README", "/readme"}};

// Where each twin stands in the list must say: upper-case, then straight after it, small.
void expectTwinsInWalkOrder(const Keys& keys, const char* which) {
    ASSERT_EQ(keys.size(), 2 * kTwins.size()) << which;
    for (const auto& [upper, lower] : kTwins) {
        const auto at = std::find(keys.begin(), keys.end(), upper);
        ASSERT_NE(at, keys.end()) << which << ": " << upper;
        ASSERT_NE(at + 1, keys.end()) << which << ": " << upper << " is last";
        EXPECT_EQ(*(at + 1), lower) << which << ": " << ::testing::PrintToString(keys);
    }
}

TEST(TwinsFixture, WalksTheUpperCaseTwinFirst) {
    for (const auto& [upper, lower] : {std::pair{"CAF\xC9", "caf\xE9"}, std::pair{"NA\xCFVE", "na\xEFve"},
                                       std::pair{"\xC9T\xC9", "\xE9t\xE9"}, std::pair{"\xC6" "BLE", "\xE6" "ble"}}) {
        EXPECT_LT(ImageBuilder::hashSlot(upper), ImageBuilder::hashSlot(lower)) << upper;
    }
    EXPECT_EQ(ImageBuilder::hashSlot("README"), ImageBuilder::hashSlot("readme"));
}

// Locales whose places the build worked out, and (on POSIX) names it never saw, whose first
// list goes by the collation alone and later lists by places worked out then.
class OneOrder : public ::testing::TestWithParam<const char*> {};

TEST_P(OneOrder, CaseTwinsKeepTheWalksOrderOnEveryList) {
    const std::vector<std::uint8_t> image = twinsDisk();
    TADFlib reader{KeyCollator(GetParam())};
    Keys second;
    const Keys first = listTwice(reader, image, second);
    expectTwinsInWalkOrder(first, "first list");
    expectTwinsInWalkOrder(second, "later list");
    EXPECT_EQ(second, first) << GetParam();

    const ReferenceOrder reference(GetParam());
    for (std::size_t i = 0; i + 1 < first.size(); i += 2) {
        EXPECT_EQ(reference.compare(first[i], first[i + 1]), 0) << first[i] << " | " << first[i + 1];
    }
}

#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(Locales, OneOrder, ::testing::Values("", "en-US", "sv-SE", "de-DE", "el-GR"),
                         quarrow::testing::localeParamName);
#else
INSTANTIATE_TEST_SUITE_P(Locales, OneOrder,
                         ::testing::Values("", "en_US", "sv", "el_GR", "fr_XX", "el_US", "da_XX",
                                           "en@colCaseFirst=upper"),
                         quarrow::testing::localeParamName);
#endif

// Keys equal under the collation whose characters the places tell apart: Danish "aa" is the
// letter a-ring, and in Greek collation the micro sign is a Greek letter. Several images in
// a row through one reader, and the same image on a fresh reader, list alike.
struct EqualKeysCase {
    const char* locale;
    std::vector<std::string> names;
};

void PrintTo(const EqualKeysCase& c, std::ostream* out) { *out << "'" << c.locale << "'"; }

class EqualKeys : public ::testing::TestWithParam<EqualKeysCase> {};

TEST_P(EqualKeys, ListAlikeThroughUsedAndFreshReaders) {
    ImageBuilder builder("Equal");
    for (const std::string& name : GetParam().names) {
        builder.addFile(kRoot, name);
    }
    const std::vector<std::uint8_t> image = builder.bytes();
    TADFlib used{KeyCollator(GetParam().locale)};
    Keys second;
    const Keys first = listTwice(used, image, second);
    EXPECT_EQ(second, first) << GetParam().locale;
    Keys third;
    listTwice(used, image, third);
    EXPECT_EQ(third, first) << GetParam().locale;

    TADFlib fresh{KeyCollator(GetParam().locale)};
    Keys unused;
    EXPECT_EQ(listTwice(fresh, image, unused), first) << GetParam().locale;

    const ReferenceOrder reference(GetParam().locale);
    for (std::size_t i = 0; i + 1 < first.size(); ++i) {
        EXPECT_LE(reference.compare(first[i], first[i + 1]), 0) << first[i] << " | " << first[i + 1];
    }
}

#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(Locales, EqualKeys,
                         ::testing::Values(EqualKeysCase{"da-DK", {"\xE5" "b", "aab", "AAB", "\xC5" "B", "b"}},
                                           EqualKeysCase{"", {"Readme", "README", "readme", "a", "A"}}),
                         quarrow::testing::namedBy(&EqualKeysCase::locale, quarrow::testing::localeTestName));
#else
INSTANTIATE_TEST_SUITE_P(Locales, EqualKeys,
                         ::testing::Values(EqualKeysCase{"da_XX", {"\xE5" "b", "aab", "AAB", "\xC5" "B", "b"}},
                                           EqualKeysCase{"da", {"\xE5" "b", "aab", "AAB", "\xC5" "B", "b"}},
                                           EqualKeysCase{"el_US", {"\xB5", "a", "\xB5", "M", "m", "\xB5" "a"}},
                                           EqualKeysCase{"", {"Readme", "README", "readme", "a", "A"}}),
                         quarrow::testing::namedBy(&EqualKeysCase::locale, quarrow::testing::localeTestName));
#endif

}  // namespace
}  // namespace quarrow
