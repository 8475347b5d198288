#pragma once
// The arguments of quarrow-list.

#include <variant>
#include <span>
#include <string>
#include <vector>

#include "quarrow/Report.h"

namespace quarrow::cli {

struct CommandLine {
    enum class Action { List, Help, Version };
    Action action = Action::List;
    ReportOptions options;
    bool crlf = false;
    bool json = false;
    unsigned jobs = 0;  // threads that read; 0 for one per core
    std::vector<std::string> files;
};

struct UsageError {
    std::string message;
};

// Parses argv[1..]; a bad option or a missing FILE gives a UsageError.
std::variant<CommandLine, UsageError> parseCommandLine(std::span<const char* const> arguments);

inline constexpr const char* kUsage =
    "usage: quarrow-list [--no-label] [--no-list] [--ndos-only] [--crlf] [--json]\n"
    "                    [-j N] FILE...\n";

// The most threads -j takes.
inline constexpr unsigned kMaxJobs = 256;

}  // namespace quarrow::cli
