/*
 * Runs the quarrow-list program as a child process on disk images built in a temporary folder and
 * compares its stdout, stderr and exit status with exact expected text. The fixture gives every
 * test a small "Games" disk and a plain text file, and the parameterised suites reuse it for
 * option, locale and usage cases. A report is an empty line, the path as given, and then the
 * sections the options leave in. Failures on single files go to stderr and set the exit status to
 * 1 while the other files are still reported; usage mistakes exit 2.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "HandMadeDisk.h"
#include "ImageBuilder.h"
#include "Process.h"
#include "TempDir.h"
#include "TestName.h"

namespace quarrow {
namespace {

namespace adf = testing::adf;

using testing::ImageBuilder;
using testing::ProcessOptions;
using testing::ProcessResult;
using testing::runProcess;
using testing::TempDir;

constexpr std::int32_t kRoot = adf::kRootBlock;

// Arguments are taken by value, so the program path can be put in front without touching the
// caller's vector; the options default to separate stdout and stderr pipes.
ProcessResult quarrowList(std::vector<std::string> arguments, const ProcessOptions& options = {}) {
    arguments.insert(arguments.begin(), QUARROW_LIST_PATH);
    return runProcess(arguments, options);
}

class QuarrowList : public ::testing::Test {
protected:
    // Builds the two inputs anew for each test: a disk with "Zork" in its root and
    // "startup-sequence" in folder "s", and a text file that the program must report as not a
    // standard disk.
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

// Reports follow the order of the arguments. Root files show as "/name" and files in a folder as
// "folder/name", each indented seven spaces, and every line ends in LF alone.
TEST_F(QuarrowList, PrintsEachReportInOrderWithLfLineEnds) {
    const ProcessResult result = quarrowList({gamesDisk, otherFile});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "\n" + gamesDisk +
                              "\n\n        Disk Label: Games\n\n       /Zork\n       s/startup-sequence\n"
                              "\n" + otherFile + "\n\n        Not a standard AmigaDOS disk\n");
}

// One set of options placed before the Games disk, with the whole stdout it must produce.
struct OptionCase {
    std::vector<std::string> options;
    std::string expectedForGames;  // "@" stands for the path
};

class QuarrowListOptions : public QuarrowList, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(QuarrowListOptions, SelectTheSectionsAndLineEnds) {
    std::vector<std::string> arguments = GetParam().options;
    arguments.push_back(gamesDisk);
    std::string expected = GetParam().expectedForGames;
    // Only the first "@" is replaced; the --ndos-only case expects no output at all and has none.
    if (const auto at = expected.find('@'); at != std::string::npos) {
        expected.replace(at, 1, gamesDisk);
    }
    const ProcessResult result = quarrowList(arguments);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, expected);
}

// --ndos-only prints nothing for a disk that is a standard one, and --crlf turns every line end,
// the empty ones included, into CR LF.
INSTANTIATE_TEST_SUITE_P(
    Options, QuarrowListOptions,
    ::testing::Values(OptionCase{{"--no-label"}, "\n@\n\n       /Zork\n       s/startup-sequence\n"},
                      OptionCase{{"--no-list"}, "\n@\n\n        Disk Label: Games\n"},
                      OptionCase{{"--no-label", "--no-list"}, "\n@\n"},
                      OptionCase{{"--ndos-only"}, ""},
                      OptionCase{{"--crlf"},
                                 "\r\n@\r\n\r\n        Disk Label: Games\r\n\r\n       /Zork\r\n       "
                                 "s/startup-sequence\r\n"}),
    [](const ::testing::TestParamInfo<OptionCase>& option) {
        return quarrow::testing::testName(option.param.options);
    });

// The disk is dropped under --ndos-only while the text file's report stays, and --crlf applies to
// it too.
TEST_F(QuarrowList, NdosOnlyStillReportsOtherFiles) {
    const ProcessResult result = quarrowList({"--ndos-only", "--crlf", gamesDisk, otherFile});
    EXPECT_EQ(result.out, "\r\n" + otherFile + "\r\n\r\n        Not a standard AmigaDOS disk\r\n");
}

// The missing file is named on stderr and sets the exit status to 1, yet the files after it are
// still listed. --no-list comes after three of the files but still removes the list from both
// Games reports, so options act wherever they stand.
TEST_F(QuarrowList, FailedFilesGoToStderrAndTheRestIsStillReported) {
    const std::string missing = (dir.path() / "missing.adf").string();
    const std::string folder = dir.path().string();
    const ProcessResult result = quarrowList({missing, gamesDisk, folder, "--no-list", otherFile});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "quarrow-list: " + missing + ": File not found\n");
    // The folder gives the image in it; notes.txt, found by a folder's walk, is skipped.
    const std::string games = "\n" + gamesDisk + "\n\n        Disk Label: Games\n";
    EXPECT_EQ(result.out, games + games + "\n" + otherFile + "\n\n        Not a standard AmigaDOS disk\n");
}

// The label is six bytes long with a zero byte inside it. The expected text holds that zero and
// the high bytes unchanged, so nothing is converted or cut off at the zero.
TEST_F(QuarrowList, WritesNamesAndLabelsAsTheirBytes) {
    ImageBuilder latin(std::string("Dat\xE4\0n", 6));
    latin.addFile(kRoot, "\xC4pfel & \"quotes\"");
    const std::string disk = dir.write("latin.adf", latin);
    const ProcessResult result = quarrowList({disk});
    EXPECT_EQ(result.out, "\n" + disk + "\n\n        Disk Label: " + std::string("Dat\xE4\0n", 6) +
                              "\n\n       /\xC4pfel & \"quotes\"\n");
}

// "--" ends the options, so a name that starts with "-" is taken as a file. An empty disk under
// --no-label leaves only the path line and an empty line.
TEST_F(QuarrowList, PathLineIsTheArgumentAsGiven) {
    const std::string odd = dir.write("-odd name.adf", ImageBuilder("Odd"));
    const ProcessResult result = quarrowList({"--no-label", "--", odd});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, "\n" + odd + "\n\n");
}

// With stdout and stderr on one pipe, the error line for the missing file must fall between the
// first Games report and the text file's report. The folder gives the Games disk once more before
// the last argument gives it a third time.
TEST_F(QuarrowList, ReportsAndErrorLinesShareOnePipeInFileOrder) {
    const std::string missing = (dir.path() / "missing.adf").string();
    const std::string folder = dir.path().string();
    ProcessOptions sharedPipe;
    sharedPipe.oneSharedPipe = true;
    const ProcessResult result = quarrowList({"--no-label", gamesDisk, missing, otherFile, folder, gamesDisk}, sharedPipe);
    EXPECT_EQ(result.exitStatus, 1);
    const std::string games = "\n" + gamesDisk + "\n\n       /Zork\n       s/startup-sequence\n";
    EXPECT_EQ(result.out, games + "quarrow-list: " + missing + ": File not found\n" + "\n" + otherFile +
                              "\n\n        Not a standard AmigaDOS disk\n" + games + games);
}

// As `quarrow-list disk.adf > /dev/full`: nothing may claim the listing was written.
TEST_F(QuarrowList, FailedWriteExitsOneWithOneMessageOnStderr) {
    // Writing to /dev/full fails with "no space left on device", so the test needs that device to
    // exist.
    ASSERT_TRUE(std::filesystem::exists("/dev/full"));
    ProcessOptions full;
    full.stdoutFile = "/dev/full";
    // One short report, and a listing long enough to be written in several parts.
    for (const std::size_t copies : {std::size_t{1}, std::size_t{2000}}) {
        const ProcessResult result = quarrowList(std::vector<std::string>(copies, gamesDisk), full);
        EXPECT_EQ(result.exitStatus, 1) << copies << " reports";
        EXPECT_TRUE(result.err.starts_with("quarrow-list: ")) << copies << " reports: " << result.err;
        EXPECT_GT(result.err.size(), std::string("quarrow-list: \n").size()) << copies << " reports";
        // The first line end is the last character, so the failure gives one line of message
        // however many writes failed.
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << copies << " reports: " << result.err;
    }
}

// The disk written byte by byte, listed as written out by hand. Its file "lost" has parent
// pointer 0, and the boot block holds bytes where a header keeps its name.
TEST_F(QuarrowList, HandMadeDiskIsListedAsWrittenOutByHand) {
    // The expected listing puts the root files first, "lost" among them despite its parent pointer
    // of 0, and then the files inside folders.
    const std::vector<std::uint8_t> bytes = testing::handMadeDisk();
    const std::string disk = dir.writeBytes("hand.adf", std::string(bytes.begin(), bytes.end()));
    const ProcessResult result = quarrowList({disk});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "\n" + disk +
                              "\n"
                              "\n"
                              "        Disk Label: Hand\n"
                              "\n"
                              "       /late\n"
                              "       /lost\n"
                              "       /notes\n"
                              "       /zeta\n"
                              "       docs/readme\n"
                              "       old/song1\n");
}

// One environment for the collation test, named by "what", with the disk's four names in the order
// expected.
struct LocaleCase {
    const char* what;
    std::vector<std::string> variables;  // on top of an environment with no locale variables
    std::vector<std::string> expectedKeys;
};

// Lets gtest print a case by its description instead of dumping the struct's bytes.
void PrintTo(const LocaleCase& c, std::ostream* out) { *out << c.what; }

class QuarrowListLocale : public QuarrowList, public ::testing::WithParamInterface<LocaleCase> {};

// The collation is chosen by the first of LC_ALL, LC_COLLATE and LANG that is set and not
// empty; C and POSIX mean the root collation. ICU brings its own locale data, so these
// work whether or not the system has the locales installed.
TEST_P(QuarrowListLocale, ChoosesTheCollationFromTheEnvironment) {
    // The names are added as "zz", "aa", the umlaut, "b", so no expected order below is the order
    // of adding.
    const LocaleCase& c = GetParam();
    ImageBuilder image("Locale");
    for (const char* name : {"zz", "aa", "\xE4", "b"}) {
        image.addFile(kRoot, name);
    }
    const std::string disk = dir.write("locale.adf", image);
    ProcessOptions options;
    // Starts from an environment with every locale variable removed, so only the case's variables
    // can choose the collation.
    options.environment = testing::environmentWithoutLocale();
    options.environment->insert(options.environment->end(), c.variables.begin(), c.variables.end());
    const ProcessResult result = quarrowList({"--no-label", disk}, options);
    // Under --no-label a report is the path line, one empty line, and then one indented line for
    // each name.
    std::string expected = "\n" + disk + "\n\n";
    for (const std::string& key : c.expectedKeys) {
        expected += "       " + key + "\n";
    }
    EXPECT_EQ(result.exitStatus, 0) << c.what;
    EXPECT_EQ(result.out, expected) << c.what;
}

// aa, a-umlaut, b, zz: the root collation keeps aa and a-umlaut among the a's; Danish puts
// a-umlaut (as ae) and then aa (as a-ring) after z; Swedish puts only a-umlaut after z.
const std::vector<std::string> kRootOrder{"/\xE4", "/aa", "/b", "/zz"};
// With Danish the umlaut comes before "aa", and both come after "zz".
const std::vector<std::string> kDanishOrder{"/b", "/zz", "/\xE4", "/aa"};
// With Swedish only the umlaut moves past "zz", and "aa" stays first as in the root order.
const std::vector<std::string> kSwedishOrder{"/aa", "/b", "/zz", "/\xE4"};

// The cases test each variable alone and then the precedence between them. C and POSIX pick the
// root order even above a Danish LANG, empty values are passed over, and LC_CTYPE has no effect on
// sorting.
INSTANTIATE_TEST_SUITE_P(
    Environment, QuarrowListLocale,
    ::testing::Values(
        LocaleCase{"no locale variable", {}, kRootOrder},
        LocaleCase{"LANG alone", {"LANG=da_DK.UTF-8"}, kDanishOrder},
        LocaleCase{"LC_COLLATE alone", {"LC_COLLATE=da_DK.UTF-8"}, kDanishOrder},
        LocaleCase{"LC_ALL alone", {"LC_ALL=sv_SE.UTF-8"}, kSwedishOrder},
        LocaleCase{"LC_ALL=C over LANG", {"LC_ALL=C", "LANG=da_DK.UTF-8"}, kRootOrder},
        LocaleCase{"LC_ALL=POSIX over LC_COLLATE", {"LC_ALL=POSIX", "LC_COLLATE=da_DK.UTF-8"}, kRootOrder},
        LocaleCase{"LC_ALL over both others", {"LC_ALL=sv_SE.UTF-8", "LC_COLLATE=da_DK.UTF-8", "LANG=da_DK.UTF-8"},
                   kSwedishOrder},
        LocaleCase{"LC_COLLATE over LANG", {"LC_COLLATE=sv_SE.UTF-8", "LANG=da_DK.UTF-8"}, kSwedishOrder},
        LocaleCase{"LC_COLLATE=C over LANG", {"LC_COLLATE=C", "LANG=da_DK.UTF-8"}, kRootOrder},
        LocaleCase{"empty LC_ALL and LC_COLLATE count as unset", {"LC_ALL=", "LC_COLLATE=", "LANG=da_DK"},
                   kDanishOrder},
        LocaleCase{"LANG=C.UTF-8", {"LANG=C.UTF-8"}, kRootOrder},
        LocaleCase{"LC_CTYPE does not choose the collation", {"LC_CTYPE=da_DK.UTF-8"}, kRootOrder}),
    quarrow::testing::namedBy(&LocaleCase::what));

// What a stream must hold: exactly a text, a text and then anything, or a whole pattern.
struct Expected {
    // Exactly compares the whole stream, StartsWith compares only a prefix, and Matches holds a
    // regular expression the whole stream must match.
    enum class Kind { Exactly, StartsWith, Matches };
    Kind kind;
    std::string text;

    static Expected exactly(std::string text) { return {Kind::Exactly, std::move(text)}; }
    static Expected startsWith(std::string text) { return {Kind::StartsWith, std::move(text)}; }
    static Expected matches(std::string pattern) { return {Kind::Matches, std::move(pattern)}; }

    // Matches uses regex_match rather than regex_search, so the pattern has to cover the stream
    // from its first byte to its last. The pattern is compiled again on each call.
    bool heldBy(const std::string& stream) const {
        switch (kind) {
        case Kind::Exactly:
            return stream == text;
        case Kind::StartsWith:
            return stream.starts_with(text);
        case Kind::Matches:
            return std::regex_match(stream, std::regex(text));
        }
        // Reached only if kind holds a value outside the three enumerators.
        return false;
    }
};

// One command line with the exit status and the stdout and stderr it must give.
struct UsageCase {
    const char* what;
    std::vector<std::string> arguments;
    int exitStatus;
    Expected out;
    Expected err;
};

// Prints a case by its description in test output.
void PrintTo(const UsageCase& c, std::ostream* out) { *out << c.what; }

class QuarrowListUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(QuarrowListUsage, AnswersHelpVersionAndMistakes) {
    const UsageCase& c = GetParam();
    const ProcessResult result = quarrowList(c.arguments);
    EXPECT_EQ(result.exitStatus, c.exitStatus) << c.what;
    EXPECT_TRUE(c.out.heldBy(result.out)) << c.what << ": stdout was\n" << result.out;
    EXPECT_TRUE(c.err.heldBy(result.err)) << c.what << ": stderr was\n" << result.err;
}

// The usage text is two lines long; the second is indented to line up under the first option.
const std::string kUsageLine =
    "usage: quarrow-list [--no-label] [--no-list] [--ndos-only] [--crlf] [--json]\n"
    "                    [-j N] FILE...\n";
const std::string kTryHelp = "Try 'quarrow-list --help' for more information.\n";

// Help wins even when a file follows "-h". The version must be exactly three dot-separated numbers
// and a line end. Every mistake exits 2, writes nothing to stdout, and gives its own message
// followed by the usage and the hint to try --help.
INSTANTIATE_TEST_SUITE_P(
    Usage, QuarrowListUsage,
    ::testing::Values(
        UsageCase{"help", {"--help"}, 0, Expected::startsWith(kUsageLine), Expected::exactly("")},
        UsageCase{"short help", {"-h", "x.adf"}, 0, Expected::startsWith(kUsageLine), Expected::exactly("")},
        UsageCase{"version", {"--version"}, 0, Expected::matches("quarrow-list [0-9]+\\.[0-9]+\\.[0-9]+\n"),
                  Expected::exactly("")},
        UsageCase{"no arguments", {}, 2, Expected::exactly(""),
                  Expected::exactly("quarrow-list: no FILE given\n" + kUsageLine + kTryHelp)},
        UsageCase{"options but no FILE", {"--no-label"}, 2, Expected::exactly(""),
                  Expected::exactly("quarrow-list: no FILE given\n" + kUsageLine + kTryHelp)},
        UsageCase{"an unknown option", {"--bogus", "x.adf"}, 2, Expected::exactly(""),
                  Expected::exactly("quarrow-list: unknown option '--bogus'\n" + kUsageLine + kTryHelp)}),
    quarrow::testing::namedBy(&UsageCase::what));

// Every option the command takes, short forms too, has its line in the help.
TEST(QuarrowListHelp, ListsEveryOption) {
    const ProcessResult result = quarrowList({"--help"});
    ASSERT_EQ(result.exitStatus, 0);
    // Each entry must start a line with two spaces, followed by one or more spaces and a lowercase
    // letter that starts its description. For example "\n  --crlf   write..." passes, while an
    // option named only inside the usage line does not.
    for (const char* line : {"-h, --help", "--version", "--no-label", "--no-list", "--ndos-only", "--crlf"}) {
        EXPECT_TRUE(std::regex_search(result.out, std::regex("\n  " + std::string(line) + " +[a-z]")))
            << line << " is missing from the help:\n" << result.out;
    }
}

// The help and the usage message fit a terminal of 80 columns.
TEST(QuarrowListHelp, FitsIn80Columns) {
    // With no arguments the usage goes to stderr, so both streams are joined before they are split
    // into lines.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--help"}, std::vector<std::string>{}}) {
        const ProcessResult result = quarrowList(arguments);
        std::istringstream lines(result.out + result.err);
        for (std::string line; std::getline(lines, line);) {
            // This counts bytes rather than display columns, which is the same thing for ASCII
            // text.
            EXPECT_LE(line.size(), 80u) << "a line of " << line.size() << " columns: " << line;
        }
    }
}

}  // namespace
}  // namespace quarrow
