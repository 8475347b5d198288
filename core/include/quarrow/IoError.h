#pragma once
// The error a failed image load raises: the system's error code and its message.

#include <stdexcept>
#include <string>

namespace quarrow {

// Code carried when a read returns fewer bytes than the file's size said.
inline constexpr int kReadBeyondEndCode = 100;

class IoError : public std::runtime_error {
public:
    IoError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int code() const noexcept { return code_; }

    // Builds the error for a system errno, with the message users see for it.
    static IoError fromErrno(int errnoValue);
    // The same for a Windows system error code (GetLastError).
    static IoError fromWindowsError(unsigned long code);
    static IoError readBeyondEnd();
    // A name the system cannot take as it is, such as one holding a zero byte.
    static IoError invalidFilename();

private:
    int code_;
};

// The message shown for a system errno ("File not found", "I/O error 5", ...).
std::string messageForErrno(int errnoValue);
// The message shown for a Windows system error code; the table's codes are Windows codes.
std::string messageForWindowsError(unsigned long code);

}  // namespace quarrow
