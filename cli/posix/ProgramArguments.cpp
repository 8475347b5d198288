/*
 * Keeps the program's arguments as they were passed, pointing at argv's own strings, with a
 * slash-separated member path.
 */
#include "ProgramArguments.h"

namespace quarrow::cli {

std::string_view ProgramArguments::memberPath() { return "ARCHIVE/MEMBER"; }

std::string_view ProgramArguments::wildcardHelp() { return {}; }

ProgramArguments::ProgramArguments(int argc, char* argv[]) {
    // Starts at 1 to leave out the program's own name.
    for (int i = 1; i < argc; ++i) {
        pointers_.push_back(argv[i]);
    }
}

}  // namespace quarrow::cli
