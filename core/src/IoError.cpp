/*
 * Turns POSIX errno values and two fixed conditions into IoError values, each pairing a code with
 * a message; several errno values share one message, and any unlisted code shows its number.
 */
#include "quarrow/IoError.h"

#include <cerrno>

namespace quarrow {

std::string messageForErrno(int errnoValue) {
    switch (errnoValue) {
    case ENOENT:
        return "File not found";
    case ENAMETOOLONG:
    case ENOTDIR:
        return "Invalid filename";
    case EMFILE:
    case ENFILE:
        return "Too many open files";
    case EACCES:
    case EPERM:
    case EISDIR:
        return "File access denied";
    case ENOSPC:
        return "Disk full";
    case ELOOP:
        return "Too many levels of symbolic links";
    default:
        // An unlisted code, say 12, gives "I/O error 12".
        return "I/O error " + std::to_string(errnoValue);
    }
}

IoError IoError::fromErrno(int errnoValue) { return IoError(errnoValue, messageForErrno(errnoValue)); }

IoError IoError::invalidFilename() { return IoError(EINVAL, "Invalid filename"); }

IoError IoError::readBeyondEnd() { return IoError(kReadBeyondEndCode, "Read beyond end of file"); }

}  // namespace quarrow
