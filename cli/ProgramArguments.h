#pragma once
// The program's arguments as the core takes paths: UTF-8 on Windows, the bytes given elsewhere.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow::cli {

class ProgramArguments {
public:
    // On Windows the arguments are read again from the UTF-16 command line (argv holds them in
    // the ANSI code page, which cannot name every file), and stdout and stderr are switched to
    // binary mode, so that LF is not written as CR LF.
    ProgramArguments(int argc, char* argv[]);
    ProgramArguments(const ProgramArguments&) = delete;
    ProgramArguments& operator=(const ProgramArguments&) = delete;

    // The arguments after the program's name.
    std::span<const char* const> afterProgramName() const { return pointers_; }

    // What the help says of FILE arguments here: how a member's report path is written
    // ("ARCHIVE/MEMBER"), and a paragraph on the wildcards the program expands itself, empty
    // where the shell expands them.
    static std::string_view memberPath();
    static std::string_view wildcardHelp();

private:
    std::vector<std::string> texts_;
    std::vector<const char*> pointers_;
};

}  // namespace quarrow::cli
