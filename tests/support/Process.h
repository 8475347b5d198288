#pragma once
// Runs a program to the end and collects what it wrote, for tests of real processes.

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
    // The program's working folder; the test's own when absent.
    std::optional<std::string> workingDirectory;
};

ProcessResult runProcess(const std::vector<std::string>& arguments, const ProcessOptions& options = {});

// The test's own environment without the variables that choose a locale (LC_*, LANG, LANGUAGE).
std::vector<std::string> environmentWithoutLocale();

}  // namespace quarrow::testing
