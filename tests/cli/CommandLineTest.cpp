// quarrow-list's command lines as a user types them, run in a folder of their own: what each
// reports, on which stream, and with which exit status. The thread count's bounds and `--`,
// after which every argument is a file, even one that looks like an option.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ImageBuilder.h"
#include "Process.h"
#include "TempDir.h"
#include "TestName.h"

namespace quarrow {
namespace {

using testing::ImageBuilder;
using testing::ProcessOptions;
using testing::ProcessResult;
using testing::runProcess;
using testing::TempDir;

// The report of the disk every image file in the folder holds, under the path given.
std::string reportOf(const std::string& path) {
    return "\n" + path + "\n\n        Disk Label: Disk\n\n       /file\n";
}

const std::string kUsageLine =
    "usage: quarrow-list [--no-label] [--no-list] [--ndos-only] [--crlf] [--json]\n"
    "                    [-j N] FILE...\n";

// A usage error's whole stderr.
std::string usageError(const std::string& message) {
    return "quarrow-list: " + message + "\n" + kUsageLine + "Try 'quarrow-list --help' for more information.\n";
}

std::string threadsRefused(const std::string& count) {
    return usageError("the number of threads must be 1 to 256, not '" + count + "'");
}

struct CommandLineCase {
    const char* what;
    std::vector<std::string> arguments;
    int exitStatus;
    std::vector<std::string> reported;  // the paths whose reports stdout holds, in order
    std::string err;
};

void PrintTo(const CommandLineCase& given, std::ostream* out) { *out << given.what; }

class QuarrowListCommandLine : public ::testing::TestWithParam<CommandLineCase> {
protected:
    void SetUp() override {
        ImageBuilder disk("Disk");
        disk.addFile(testing::adf::kRootBlock, "file");
        // Names that look like options are files here.
        for (const char* name : {"disk.adf", "-x.adf", "--", "--no-list"}) {
            folder_.write(name, disk);
        }
    }

    ProcessResult run(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), QUARROW_LIST_PATH);
        ProcessOptions options;
        options.workingDirectory = folder_.path().string();
        return runProcess(arguments, options);
    }

private:
    TempDir folder_;
};

TEST_P(QuarrowListCommandLine, ReportsOrRefusesAsTyped) {
    const CommandLineCase& given = GetParam();
    const ProcessResult result = run(given.arguments);
    std::string expectedOut;
    for (const std::string& path : given.reported) {
        expectedOut += reportOf(path);
    }
    EXPECT_EQ(result.exitStatus, given.exitStatus);
    EXPECT_EQ(result.out, expectedOut);
    EXPECT_EQ(result.err, given.err);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, QuarrowListCommandLine,
    ::testing::Values(
        // The thread count: 1 to 256, in each of the four spellings.
        CommandLineCase{"-j 1", {"-j", "1", "disk.adf"}, 0, {"disk.adf"}, ""},
        CommandLineCase{"-j 256", {"-j", "256", "disk.adf"}, 0, {"disk.adf"}, ""},
        CommandLineCase{"-j256", {"-j256", "disk.adf"}, 0, {"disk.adf"}, ""},
        CommandLineCase{"--jobs 256", {"--jobs", "256", "disk.adf"}, 0, {"disk.adf"}, ""},
        CommandLineCase{"--jobs=1", {"--jobs=1", "disk.adf"}, 0, {"disk.adf"}, ""},
        CommandLineCase{"-j 0", {"-j", "0", "disk.adf"}, 2, {}, threadsRefused("0")},
        CommandLineCase{"-j 257", {"-j", "257", "disk.adf"}, 2, {}, threadsRefused("257")},
        CommandLineCase{"-j257", {"-j257", "disk.adf"}, 2, {}, threadsRefused("257")},
        CommandLineCase{"--jobs=0", {"--jobs=0", "disk.adf"}, 2, {}, threadsRefused("0")},
        CommandLineCase{"--jobs 257", {"--jobs", "257", "disk.adf"}, 2, {}, threadsRefused("257")},
        // 2^32 + 1 would be 1 to a parser that wraps around.
        CommandLineCase{"-j 4294967297", {"-j", "4294967297", "disk.adf"}, 2, {}, threadsRefused("4294967297")},
        CommandLineCase{"-j -1, a negative count", {"-j", "-1", "disk.adf"}, 2, {}, threadsRefused("-1")},
        CommandLineCase{"-j 2x", {"-j", "2x", "disk.adf"}, 2, {}, threadsRefused("2x")},
        CommandLineCase{"-j with an empty count", {"-j", "", "disk.adf"}, 2, {}, threadsRefused("")},
        CommandLineCase{"--jobs= with no count", {"--jobs=", "disk.adf"}, 2, {}, threadsRefused("")},
        CommandLineCase{"-j last", {"disk.adf", "-j"}, 2, {}, usageError("option '-j' needs a number of threads")},
        CommandLineCase{"--jobs last", {"disk.adf", "--jobs"}, 2, {},
                        usageError("option '--jobs' needs a number of threads")},
        // `--` ends the options: what follows is a file, whatever it looks like.
        CommandLineCase{"-x.adf after --", {"--", "-x.adf"}, 0, {"-x.adf"}, ""},
        CommandLineCase{"-x.adf without --", {"-x.adf"}, 2, {}, usageError("unknown option '-x.adf'")},
        CommandLineCase{"a file, --, then -x.adf", {"disk.adf", "--", "-x.adf"}, 0, {"disk.adf", "-x.adf"}, ""},
        CommandLineCase{"-- then -- as a file", {"--", "--"}, 0, {"--"}, ""},
        CommandLineCase{"-- --no-list is a file", {"--", "--no-list", "disk.adf"}, 0, {"--no-list", "disk.adf"}, ""},
        CommandLineCase{"-- -j 2 names two files", {"--", "-j", "2"}, 1, {},
                        "quarrow-list: -j: File not found\nquarrow-list: 2: File not found\n"},
        CommandLineCase{"-- alone, no file", {"--"}, 2, {}, usageError("no FILE given")},
        CommandLineCase{"--help after -- is a file", {"--", "--help"}, 1, {}, "quarrow-list: --help: File not found\n"}),
    testing::namedBy(&CommandLineCase::what));

}  // namespace
}  // namespace quarrow
