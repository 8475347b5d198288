// Messages for Windows system error codes. Plain numbers, no Windows headers: built on every
// platform so that the table is tested wherever the core is.

#include "quarrow/IoError.h"

namespace quarrow {
namespace {

// The codes as <winerror.h> names them.
constexpr unsigned long kFileNotFound = 2;       // ERROR_FILE_NOT_FOUND
constexpr unsigned long kPathNotFound = 3;       // ERROR_PATH_NOT_FOUND
constexpr unsigned long kTooManyOpenFiles = 4;   // ERROR_TOO_MANY_OPEN_FILES
constexpr unsigned long kAccessDenied = 5;       // ERROR_ACCESS_DENIED
constexpr unsigned long kHandleDiskFull = 39;    // ERROR_HANDLE_DISK_FULL
constexpr unsigned long kDiskFull = 112;         // ERROR_DISK_FULL
constexpr unsigned long kInvalidName = 123;      // ERROR_INVALID_NAME: a character no name may hold
constexpr unsigned long kCantResolveName = 1921; // ERROR_CANT_RESOLVE_FILENAME: a loop of links

}  // namespace

std::string messageForWindowsError(unsigned long code) {
    switch (code) {
    case kFileNotFound:
        return "File not found";
    case kPathNotFound:
    case kInvalidName:
        return "Invalid filename";
    case kTooManyOpenFiles:
        return "Too many open files";
    case kAccessDenied:
        return "File access denied";
    case kHandleDiskFull:
    case kDiskFull:
        return "Disk full";
    case kCantResolveName:
        return "Too many levels of symbolic links";
    default:
        return "I/O error " + std::to_string(code);
    }
}

IoError IoError::fromWindowsError(unsigned long code) {
    return IoError(static_cast<int>(code), messageForWindowsError(code));
}

}  // namespace quarrow
