#include "Terminal.h"

#include <io.h>
#include <windows.h>

namespace quarrow::cli {

// _isatty is true for any character device, the NUL device too; only a console has a mode.
bool isTerminal(std::FILE* stream) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != FALSE;
}

}  // namespace quarrow::cli
