#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImageBuilder.h"
#include "Process.h"
#include "TempDir.h"

namespace quarrow {
namespace {

namespace adf = testing::adf;

using testing::ImageBuilder;
using testing::ProcessResult;
using testing::runProcess;
using testing::TempDir;

constexpr std::int32_t kRoot = adf::kRootBlock;

ProcessResult quarrowList(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), QUARROW_LIST_PATH);
    return runProcess(arguments);
}

class QuarrowList : public ::testing::Test {
protected:
    void SetUp() override {
        ImageBuilder games("Games");
        games.addFile(kRoot, "Zork");
        games.addFile(games.addDirectory(kRoot, "s"), "startup-sequence");
        gamesDisk = dir.write("games.adf", games);
        otherFile = dir.writeBytes("notes.txt", "plain text");
    }

    TempDir dir;
    std::string gamesDisk;
    std::string otherFile;
};

TEST_F(QuarrowList, PrintsEachReportInOrderWithLfLineEnds) {
    const ProcessResult result = quarrowList({gamesDisk, otherFile});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "\n" + gamesDisk +
                              "\n\n        Disk Label: Games\n\n       /Zork\n       s/startup-sequence\n"
                              "\n" + otherFile + "\n\n        Not a standard AmigaDOS disk\n");
}

struct OptionCase {
    std::vector<std::string> options;
    std::string expectedForGames;  // "@" stands for the path
};

class QuarrowListOptions : public QuarrowList, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(QuarrowListOptions, SelectTheSectionsAndLineEnds) {
    std::vector<std::string> arguments = GetParam().options;
    arguments.push_back(gamesDisk);
    std::string expected = GetParam().expectedForGames;
    if (const auto at = expected.find('@'); at != std::string::npos) {
        expected.replace(at, 1, gamesDisk);
    }
    const ProcessResult result = quarrowList(arguments);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Options, QuarrowListOptions,
    ::testing::Values(OptionCase{{"--no-label"}, "\n@\n\n       /Zork\n       s/startup-sequence\n"},
                      OptionCase{{"--no-list"}, "\n@\n\n        Disk Label: Games\n"},
                      OptionCase{{"--no-label", "--no-list"}, "\n@\n"},
                      OptionCase{{"--ndos-only"}, ""},
                      OptionCase{{"--crlf"},
                                 "\r\n@\r\n\r\n        Disk Label: Games\r\n\r\n       /Zork\r\n       "
                                 "s/startup-sequence\r\n"}));

TEST_F(QuarrowList, NdosOnlyStillReportsOtherFiles) {
    const ProcessResult result = quarrowList({"--ndos-only", "--crlf", gamesDisk, otherFile});
    EXPECT_EQ(result.out, "\r\n" + otherFile + "\r\n\r\n        Not a standard AmigaDOS disk\r\n");
}

TEST_F(QuarrowList, FailedFilesGoToStderrAndTheRestIsStillReported) {
    const std::string missing = (dir.path() / "missing.adf").string();
    const std::string folder = dir.path().string();
    const ProcessResult result = quarrowList({missing, gamesDisk, folder, "--no-list", otherFile});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "quarrow-list: " + missing + ": File not found\n" + "quarrow-list: " + folder +
                              ": File access denied\n");
    EXPECT_EQ(result.out, "\n" + gamesDisk + "\n\n        Disk Label: Games\n\n" + otherFile +
                              "\n\n        Not a standard AmigaDOS disk\n");
}

TEST_F(QuarrowList, WritesNamesAndLabelsAsTheirBytes) {
    ImageBuilder latin(std::string("Dat\xE4\0n", 6));
    latin.addFile(kRoot, "\xC4pfel & \"quotes\"");
    const std::string disk = dir.write("latin.adf", latin);
    const ProcessResult result = quarrowList({disk});
    EXPECT_EQ(result.out, "\n" + disk + "\n\n        Disk Label: " + std::string("Dat\xE4\0n", 6) +
                              "\n\n       /\xC4pfel & \"quotes\"\n");
}

TEST_F(QuarrowList, PathLineIsTheArgumentAsGiven) {
    const std::string odd = dir.write("-odd name.adf", ImageBuilder("Odd"));
    const ProcessResult result = quarrowList({"--no-label", "--", odd});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, "\n" + odd + "\n\n");
}

struct UsageCase {
    std::vector<std::string> arguments;
    int exitStatus;
    const char* inOut;
    const char* inErr;
};

class QuarrowListUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(QuarrowListUsage, AnswersHelpVersionAndMistakes) {
    const UsageCase& c = GetParam();
    const ProcessResult result = quarrowList(c.arguments);
    EXPECT_EQ(result.exitStatus, c.exitStatus);
    EXPECT_NE(result.out.find(c.inOut), std::string::npos) << result.out;
    EXPECT_NE(result.err.find(c.inErr), std::string::npos) << result.err;
    if (c.exitStatus == 2) {
        EXPECT_EQ(result.out, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Usage, QuarrowListUsage,
    ::testing::Values(UsageCase{{"--help"}, 0, "usage: quarrow-list [--no-label]", ""},
                      UsageCase{{"--version"}, 0, "quarrow-list 1.", ""},
                      UsageCase{{}, 2, "", "no FILE given"},
                      UsageCase{{"--no-label"}, 2, "", "no FILE given"},
                      UsageCase{{"--bogus", "x.adf"}, 2, "", "unknown option '--bogus'"}));

}  // namespace
}  // namespace quarrow
