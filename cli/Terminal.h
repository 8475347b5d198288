#pragma once
// Whether a standard stream leads to a terminal, whose user reads the output as it comes and
// which obeys the control characters it is sent; the build picks posix/ or win32/Terminal.cpp.

#include <cstdio>

namespace quarrow::cli {

// stream is stdout or stderr. On Windows a console is a terminal; a file, a pipe and the
// NUL device are not.
bool isTerminal(std::FILE* stream);

}  // namespace quarrow::cli
