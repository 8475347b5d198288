/*
 * Reads the arguments left to right into a CommandLine: file names are collected in order and each
 * option sets its field. A bad option, a bad thread count or an empty file list ends parsing with
 * a UsageError. --help and --version end parsing at once. "--" makes every later argument a file
 * name.
 */
#include "CommandLine.h"

#include <optional>

#include <charconv>
#include <string_view>

namespace quarrow::cli {
namespace {

// A thread count from 1 to kMaxJobs, or nothing.
std::optional<unsigned> parseJobs(std::string_view text) {
    unsigned count = 0;
    // from_chars stops at the first non-digit, so "4x" leaves end short of the text and is
    // rejected. An empty text or a number too large for unsigned sets error. "0" and "300" fall
    // outside 1 to kMaxJobs.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (error != std::errc() || end != text.data() + text.size() || count < 1 || count > kMaxJobs) {
        return std::nullopt;
    }
    return count;
}

}  // namespace

std::variant<CommandLine, UsageError> parseCommandLine(std::span<const char* const> arguments) {
    CommandLine line;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view text(arguments[i]);
        // "-" alone is a file, which the help names as standard input; after "--", even "-x" is a
        // file.
        if (optionsEnded || text == "-" || !text.starts_with("-")) {
            line.files.emplace_back(text);
        } else if (text == "--") {
            optionsEnded = true;
        } else if (text == "--no-label") {
            line.options.diskLabel = false;
        } else if (text == "--no-list") {
            line.options.dirList = false;
        } else if (text == "--ndos-only") {
            line.options.ndosOnly = true;
        } else if (text == "--crlf") {
            line.crlf = true;
        } else if (text == "--json") {
            line.json = true;
        } else if (text == "-j" || text == "--jobs" || text.starts_with("--jobs=") ||
                   (text.starts_with("-j") && !text.starts_with("--"))) {
            std::string_view count;
            if (text == "-j" || text == "--jobs") {
                if (i + 1 == arguments.size()) {
                    return UsageError{"option '" + std::string(text) + "' needs a number of threads"};
                }
                // The next argument is taken whatever it is, so "-j --json" reports '--json' as a
                // bad count.
                count = arguments[++i];
            } else {
                // "--jobs=8" skips seven characters and "-j8" skips two, both leaving "8";
                // "--jobs=" leaves an empty count, which parseJobs rejects.
                count = text.substr(text.starts_with("--jobs=") ? 7 : 2);
            }
            const auto jobs = parseJobs(count);
            if (!jobs) {
                return UsageError{"the number of threads must be 1 to " + std::to_string(kMaxJobs) + ", not '" +
                                  std::string(count) + "'"};
            }
            line.jobs = *jobs;
        } else if (text == "--help" || text == "-h") {
            // Arguments after this are not read, so "--help --bogus" shows the help and needs no
            // FILE.
            line.action = CommandLine::Action::Help;
            return line;
        } else if (text == "--version") {
            line.action = CommandLine::Action::Version;
            return line;
        } else {
            return UsageError{"unknown option '" + std::string(text) + "'"};
        }
    }
    // Checked only after every argument, so files may come before or after options.
    if (line.files.empty()) {
        return UsageError{"no FILE given"};
    }
    return line;
}

}  // namespace quarrow::cli
