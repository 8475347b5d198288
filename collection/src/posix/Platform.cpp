// Collections on POSIX systems: paths are bytes, folders are told apart by device and inode.

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "../Platform.h"
#include "quarrow/IoError.h"
#include "quarrow/Utf8.h"

namespace quarrow::collection::platform {

const char kPathSeparator = '/';

// Prefers the UTF-8 form, which Utf8MemberNames lets libarchive produce for converted names; falls
// back to the stored bytes when that conversion fails, and gives an empty string when neither
// exists.
std::string memberName(archive_entry* entry) {
    if (const char* name = archive_entry_pathname_utf8(entry)) {
        return name;
    }
    if (const char* name = archive_entry_pathname(entry)) {
        return name;
    }
    return {};
}

// Report paths here are bytes, so the stored bytes pass through unchanged.
std::string memberNameFromBytes(std::string bytes) { return bytes; }

std::string childReportPath(std::string_view folderPath, std::string_view shownName) {
    std::string path(folderPath);
    // A separator is added only when one is missing: "dir" and "a" give "dir/a", "/" and "a" give
    // "/a", and an empty folder path also gives "/a".
    if (!path.ends_with(kPathSeparator)) {
        path.push_back(kPathSeparator);
    }
    path.append(shownName);
    return path;
}

std::u16string collationName(const std::filesystem::path& name) {
    // UTF-8 decoded leniently: a byte outside a valid sequence stands for itself, as Latin-1.
    const std::string& bytes = name.native();
    std::u16string text;
    // Each byte yields at most one UTF-16 unit unless a long sequence needs a pair, so this is
    // usually the exact size.
    text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const utf8::Char decoded = utf8::decode(std::string_view(bytes).substr(i));
        // A byte that decode rejects, such as a lone 0xE9, becomes U+00E9, the same unit that the
        // valid sequence C3 A9 yields, so both spellings collate alike.
        if (decoded.length == 0) {
            text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i])));
            ++i;
            continue;
        }
        utf8::appendUtf16(text, decoded.codePoint);
        i += decoded.length;
    }
    return text;
}

std::string reportName(const std::filesystem::path& name) { return name.native(); }

std::filesystem::path filePath(const std::string& reportPath) { return std::filesystem::path(reportPath); }

bool isFolder(const std::filesystem::path& path) {
    struct stat status {};
    // stat follows symbolic links, so a link to a folder counts as a folder.
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> folderIdentity(const std::filesystem::path& folder,
                                                                      std::error_code& error) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        // errno is read at once, before any other call can change it.
        error.assign(errno, std::generic_category());
        return std::nullopt;
    }
    // Device and inode together identify one folder, so two paths to it give equal pairs.
    return std::pair{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

std::string errorMessage(const std::error_code& error) { return messageForErrno(error.value()); }

std::size_t peekFileStart(const std::string& path, std::span<std::uint8_t> start) {
    // c_str would end the path at the embedded NUL and open a different file.
    if (path.find('\0') != std::string::npos) {
        return 0;
    }
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer, and O_NOCTTY keeps a terminal
    // from becoming the controlling one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return 0;
    }
    struct stat status {};
    ssize_t got = 0;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        do {
            // pread at offset 0 reads from the start without moving any shared file position; a
            // single call may return fewer bytes than requested.
            got = ::pread(fd, start.data(), start.size(), 0);
        } while (got < 0 && errno == EINTR);
    }
    ::close(fd);  // read-only: nothing a failed close could lose
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

namespace {

// C.UTF-8's character type only (glibc has it built in); 0 where the system has none.
locale_t utf8CharacterTypes() {
    // Created once and kept for the life of the process; newlocale returns 0 when C.UTF-8 is
    // missing.
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

}  // namespace

Utf8MemberNames::Utf8MemberNames() {
    if (const locale_t utf8 = utf8CharacterTypes()) {
        // uselocale returns the thread's previous locale, which the destructor restores; without
        // C.UTF-8 nothing changes.
        previous_ = uselocale(utf8);
    }
}

Utf8MemberNames::~Utf8MemberNames() {
    if (previous_ != nullptr) {
        uselocale(static_cast<locale_t>(previous_));
    }
}

InputFile::~InputFile() {
    if (handle_ >= 0) {
        ::close(static_cast<int>(handle_));  // read-only: nothing a failed close could lose
    }
}

std::string InputFile::open(const std::string& path) {
    if (path.find('\0') != std::string::npos) {
        return "Invalid filename";
    }
    // Unlike peekFileStart, this opens without O_NONBLOCK, so reads block normally.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return messageForErrno(errno);
    }
    handle_ = fd;
    return {};
}

bool InputFile::openStandardInput() {
    struct stat status {};
    // The SEEK_CUR test rejects a file that something has already read from, since the reader
    // needs its start.
    if (::fstat(STDIN_FILENO, &status) != 0 || !S_ISREG(status.st_mode) || ::lseek(STDIN_FILENO, 0, SEEK_CUR) != 0) {
        return false;
    }
    // Closing a duplicate leaves standard input open; the duplicate shares its file offset.
    const int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    handle_ = fd;
    return true;
}

std::ptrdiff_t InputFile::read(std::span<std::uint8_t> into, std::string& failure) {
    ssize_t got = -1;
    do {
        got = ::read(static_cast<int>(handle_), into.data(), into.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        failure = messageForErrno(errno);
    }
    return got;
}

std::int64_t InputFile::seek(std::int64_t offset, int whence) {
    return ::lseek(static_cast<int>(handle_), static_cast<off_t>(offset), whence);
}

std::optional<std::string> standardInputFile() {
    struct stat status {};
    if (::fstat(STDIN_FILENO, &status) != 0 || !S_ISREG(status.st_mode) || ::lseek(STDIN_FILENO, 0, SEEK_CUR) != 0) {
        return std::nullopt;
    }
    // Linux names every open descriptor's file here; opening it reads from the start.
    std::string path = "/proc/self/fd/" + std::to_string(STDIN_FILENO);
    struct stat named {};
    // The same device and inode confirm that the /proc name still leads to standard input's file;
    // where /proc is absent, stat fails and stdin is read as a stream.
    if (::stat(path.c_str(), &named) != 0 || named.st_dev != status.st_dev || named.st_ino != status.st_ino) {
        return std::nullopt;
    }
    return path;
}

std::ptrdiff_t readStandardInput(std::span<std::uint8_t> into, int& errorCode) {
    ssize_t got = -1;
    do {
        got = ::read(STDIN_FILENO, into.data(), into.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        // errorCode changes only on failure.
        errorCode = errno;
    }
    return got;
}

std::string standardInputErrorMessage(int errorCode) { return messageForErrno(errorCode); }

}  // namespace quarrow::collection::platform
