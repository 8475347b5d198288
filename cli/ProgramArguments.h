#pragma once
// The program's arguments as the core takes paths: UTF-8 on Windows, the bytes given elsewhere.

#include <span>
#include <string>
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

private:
    std::vector<std::string> texts_;
    std::vector<const char*> pointers_;
};

}  // namespace quarrow::cli
