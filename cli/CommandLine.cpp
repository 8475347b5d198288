#include "CommandLine.h"

#include <string_view>

namespace quarrow::cli {

std::variant<CommandLine, UsageError> parseCommandLine(std::span<const char* const> arguments) {
    CommandLine line;
    bool optionsEnded = false;
    for (const char* argument : arguments) {
        const std::string_view text(argument);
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
        } else if (text == "--help" || text == "-h") {
            line.action = CommandLine::Action::Help;
            return line;
        } else if (text == "--version") {
            line.action = CommandLine::Action::Version;
            return line;
        } else {
            return UsageError{"unknown option '" + std::string(text) + "'"};
        }
    }
    if (line.files.empty()) {
        return UsageError{"no FILE given"};
    }
    return line;
}

}  // namespace quarrow::cli
