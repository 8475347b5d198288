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
                             "10", "9", "_x"}) {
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
                                           LocaleCase{"de_DE@euro", "de_DE"}));

}  // namespace
}  // namespace quarrow
