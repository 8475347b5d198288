#pragma once
// Runs a program to the end and collects what it wrote, for tests of real processes.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quarrow::testing {

struct ProcessResult {
    int exitStatus = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

struct ProcessOptions {
    // The program's whole environment, "NAME=value" each; the test's own when absent.
    std::optional<std::vector<std::string>> environment;
    // stderr into the same pipe as stdout, as `2>&1 |` does; everything then lands in out.
    bool oneSharedPipe = false;
    // stdout to this file (for example /dev/full) instead of a pipe.
    std::optional<std::string> stdoutFile;
    // stdin from this file (a FIFO too) instead of /dev/null.
    std::optional<std::string> stdinFile;
    // stdout or stderr to a pseudo-terminal of its own instead of a pipe, as a user's
    // terminal; its bytes land in out or err as the program wrote them.
    bool stdoutTerminal = false;
    bool stderrTerminal = false;
    // Called on the calling thread each time more output has come, with what came so far.
    std::function<void(const ProcessResult&)> onOutput;
    // The program's working folder; the test's own when absent.
    std::optional<std::string> workingDirectory;
};

ProcessResult runProcess(const std::vector<std::string>& arguments, const ProcessOptions& options = {});

// The test's own environment without the variables that choose a locale (LC_*, LANG, LANGUAGE).
std::vector<std::string> environmentWithoutLocale();

}  // namespace quarrow::testing
