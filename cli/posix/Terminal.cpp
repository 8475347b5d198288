/*
 * Tells whether a stream is a terminal, by isatty on its file descriptor.
 */
#include "Terminal.h"

#include <unistd.h>

namespace quarrow::cli {

bool isTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

}  // namespace quarrow::cli
