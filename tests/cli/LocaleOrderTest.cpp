// quarrow-list carries its own copy of ICU's code and loads ICU's data when it first sorts;
// its order must be the one the shared ICU gives the core, locale by locale, tailorings
// included (a program that failed to reach the data would fall back to the root order).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImageBuilder.h"
#include "Process.h"
#include "TempDir.h"
#include "quarrow/ADF_file_routines.h"
#include "quarrow/Report.h"
#include "TestName.h"

namespace quarrow {
namespace {

using testing::ImageBuilder;
using testing::ProcessResult;
using testing::runProcess;
using testing::TempDir;

struct LocaleCase {
    const char* posix;  // as the environment gives it
    const char* icu;    // the collator the core opens for it
};

class LocaleOrder : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleOrder, MatchesTheCoresOrderUnderTheSharedIcu) {
    TempDir dir;
    ImageBuilder image("Locales");
    for (const char* name : {"z", "\xE4", "a", "aa", "b", "ch", "h", "i", "\xF8", "o", "Stra\xDF" "e", "strasse",
                             "10", "9", "_x", "\xB5", "M"}) {
        image.addFile(layout::kRootBlock, name);
    }
    const std::string disk = dir.write("locales.adf", image);

    TADFlib reader{KeyCollator(GetParam().icu)};
    reader.loadFile(disk);
    std::string expected;
    appendReport(reader, disk, ReportOptions{}, expected, "\n");

    const ProcessResult result =
        runProcess({"/usr/bin/env", std::string("LC_ALL=") + GetParam().posix, QUARROW_LIST_PATH, disk});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, expected) << GetParam().posix;
}

INSTANTIATE_TEST_SUITE_P(Locales, LocaleOrder,
                         ::testing::Values(LocaleCase{"C", ""}, LocaleCase{"sv_SE.UTF-8", "sv_SE"},
                                           LocaleCase{"da_DK", "da_DK"}, LocaleCase{"cs_CZ.UTF-8", "cs_CZ"},
                                           LocaleCase{"de_DE@euro", "de_DE"}, LocaleCase{"el_GR.UTF-8", "el_GR"}),
                         quarrow::testing::namedBy(&LocaleCase::posix, quarrow::testing::localeTestName));

// One image named twice in one run prints one report twice, in locales whose places the build
// knows and in ones it does not (the first list of a run goes another way there).
class SameImageTwice : public ::testing::TestWithParam<const char*> {};

TEST_P(SameImageTwice, PrintsTheSameReportBothTimes) {
    TempDir dir;
    ImageBuilder image("Twice");
    for (const char* name : {"a", "\xB5", "\xE5" "b", "aab", "AAB", "b", "M", "m", "\xB5" "a", "CAF\xC9", "caf\xE9"}) {
        image.addFile(layout::kRootBlock, name);
    }
    const std::int32_t folder = image.addDirectory(layout::kRootBlock, "\xB5");
    image.addFile(folder, "a");
    image.addFile(image.addDirectory(layout::kRootBlock, "a"), "a");
    const std::string disk = dir.write("twice.adf", image);

    const ProcessResult result =
        runProcess({"/usr/bin/env", std::string("LC_ALL=") + GetParam(), QUARROW_LIST_PATH, disk, disk});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    // The second report begins with its empty line, after the first report's last line end.
    const std::size_t found = result.out.find("\n\n" + disk + "\n", 1);
    ASSERT_NE(found, std::string::npos) << result.out;
    const std::size_t second = found + 1;
    EXPECT_EQ(result.out.substr(second), result.out.substr(0, second)) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Locales, SameImageTwice,
                         ::testing::Values("el_GR.UTF-8", "el_US.UTF-8", "da_DK", "da_XX", "C", "fr_XX"),
                         quarrow::testing::localeParamName);

}  // namespace
}  // namespace quarrow
