// What both windows share: the option interlock and the error texts.

#include <gtest/gtest.h>

#include <cctype>
#include <stdexcept>
#include <string>
#include <vector>

#include "quarrow/IoError.h"
#include "quarrow/ui/ErrorText.h"
#include "quarrow/ui/OptionInterlock.h"

namespace quarrow::ui {
namespace {

// Each case is one click: the state of the three boxes, the box that was clicked, and the state
// interlock must return. Its name also becomes the test's name through clickName.
struct InterlockCase {
    const char* name;
    ReportOptions before;  // the boxes after the user's click
    OptionBox clicked;
    ReportOptions after;
};

// Options are {Disk Label, Directory List, Only list NDOS disks}.
const InterlockCase kInterlockCases[] = {
    {"checking NDOS unchecks both others", {true, true, true}, OptionBox::NdosOnly, {false, false, true}},
    {"checking Disk Label unchecks NDOS", {true, false, true}, OptionBox::DiskLabel, {true, false, false}},
    {"checking Directory List unchecks NDOS", {false, true, true}, OptionBox::DirList, {false, true, false}},
    {"unchecking Disk Label changes nothing else", {false, true, false}, OptionBox::DiskLabel, {false, true, false}},
    {"unchecking NDOS leaves both others off", {false, false, false}, OptionBox::NdosOnly, {false, false, false}},
    {"unchecking Directory List changes nothing else", {true, false, false}, OptionBox::DirList, {true, false, false}},
};

class InterlockTest : public ::testing::TestWithParam<InterlockCase> {};

TEST_P(InterlockTest, KeepsNdosApartFromTheSections) {
    const InterlockCase& test = GetParam();
    // The three fields are compared one at a time, so a failure names the box that came out wrong.
    const ReportOptions after = interlock(test.before, test.clicked);
    EXPECT_EQ(after.diskLabel, test.after.diskLabel);
    EXPECT_EQ(after.dirList, test.after.dirList);
    EXPECT_EQ(after.ndosOnly, test.after.ndosOnly);
    // A toolkit that reports the changes it was told to make runs each box's handler again:
    // the result must not move, or one click would start a chain.
    for (const OptionBox box : {OptionBox::DiskLabel, OptionBox::DirList, OptionBox::NdosOnly}) {
        // All three boxes are fed back, not only the one clicked. The result must therefore stay
        // fixed whichever handler the toolkit fires next.
        const ReportOptions again = interlock(after, box);
        EXPECT_EQ(again.diskLabel, after.diskLabel);
        EXPECT_EQ(again.dirList, after.dirList);
        EXPECT_EQ(again.ndosOnly, after.ndosOnly);
    }
}

// Test names may hold only letters, digits and underscores, so every other character becomes '_'.
// For example, "checking NDOS unchecks both others" becomes "checking_NDOS_unchecks_both_others".
// The cast to unsigned char keeps std::isalnum defined for bytes above 127.
std::string clickName(const ::testing::TestParamInfo<InterlockCase>& click) {
    std::string name = click.param.name;
    for (char& ch : name) {
        ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    }
    return name;
}

// Instances are named Clicks/InterlockTest.<clickName result>, one for each entry of
// kInterlockCases.
INSTANTIATE_TEST_SUITE_P(Clicks, InterlockTest, ::testing::ValuesIn(kInterlockCases), clickName);

// A full stop is added only when the last character compares above '.'. '!', space and '-' all
// fall below it and are left alone, while '/' falls above and gets one. The empty string stays
// empty rather than becoming ".".
TEST(ErrorText, AddsAFullStopUnlessTheLastCharacterIsOneOrSortsBelowIt) {
    const std::pair<std::string, std::string> cases[] = {
        {"File not found", "File not found."},
        {"I/O error 5", "I/O error 5."},
        {"Cannot create file C:\\out\\results.txt", "Cannot create file C:\\out\\results.txt."},
        {"Done.", "Done."},
        {"Stop!", "Stop!"},          // '!' sorts below '.'
        {"trailing space ", "trailing space "},
        {"dash-", "dash-"},          // '-' sorts below '.'
        {"slash/", "slash/."},       // '/' sorts above '.'
        {"", ""},
        {"caf\xC3\xA9", "caf\xC3\xA9."},  // a non-ASCII last character sorts above '.'
    };
    for (const auto& [message, shown] : cases) {
        // Streaming the input makes a failing case name itself in the output.
        EXPECT_EQ(withFullStop(message), shown) << message;
    }
}

// The title is the last path component, whichever separator is used, cut at its first full stop. A
// dot in a folder name such as "tools.d" or "odd.dir" is ignored, "quarrow.v2.exe" loses both
// suffixes, and letter case is kept.
TEST(ErrorText, TitleIsTheProgramFileNameUpToItsFirstFullStop) {
    const std::pair<std::string, std::string> cases[] = {
        {"/usr/bin/quarrow", "quarrow"},
        {"/usr/bin/quarrow.bin", "quarrow"},
        {"C:\\Program Files\\Quarrow\\quarrow.exe", "quarrow"},
        {"C:\\tools.d\\quarrow.v2.exe", "quarrow"},
        {"/opt/odd.dir/Quarrow", "Quarrow"},
        {"quarrow.exe", "quarrow"},
    };
    for (const auto& [programFile, title] : cases) {
        EXPECT_EQ(titleOfProgram(programFile), title) << programFile;
    }
}

// messageOf takes an exception_ptr. IoError and std::runtime_error give back their own text, while
// a thrown double falls back to the fixed "Unexpected error".
TEST(ErrorText, MessageOfTakesWhatAnExceptionSays) {
    EXPECT_EQ(messageOf(std::make_exception_ptr(IoError(5, "I/O error 5"))), "I/O error 5");
    EXPECT_EQ(messageOf(std::make_exception_ptr(std::runtime_error("Cannot create file x"))), "Cannot create file x");
    EXPECT_EQ(messageOf(std::make_exception_ptr(3.5)), "Unexpected error");
}

}  // namespace
}  // namespace quarrow::ui
