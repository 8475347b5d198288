// Collections on Windows: report paths are UTF-8 with '\' between their parts, names are
// collated as the UTF-16 Windows gives, and folders are told apart by volume and file index.

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "../Platform.h"
#include "quarrow/IoError.h"
#include "quarrow/win32/Utf16.h"

namespace quarrow::collection::platform {
namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

}  // namespace

const char kPathSeparator = '\\';

std::string memberName(archive_entry* entry) {
    // In the C locale libarchive gives a name stored as bytes (tar, LhA, most zips) back as
    // those bytes, kept where they are UTF-8, and widened byte by byte, which reads them as
    // Latin-1, the Amiga's own character set. A name stored as Unicode (7z, a zip's UTF-8
    // name) it gives whole only in UTF-16: its narrow forms fail beyond Latin-1.
    const char* bytes = archive_entry_pathname(entry);
    if (bytes != nullptr && win32::widenUtf8(bytes)) {
        return bytes;
    }
    if (const wchar_t* wide = archive_entry_pathname_w(entry)) {
        return win32::narrowToUtf8(wide);
    }
    return bytes != nullptr ? bytes : std::string();
}

std::string memberNameFromBytes(std::string bytes) {
    if (win32::widenUtf8(bytes)) {
        return bytes;
    }
    std::wstring latin1;
    latin1.reserve(bytes.size());
    for (const char byte : bytes) {
        latin1.push_back(static_cast<wchar_t>(static_cast<unsigned char>(byte)));
    }
    return win32::narrowToUtf8(latin1);
}

std::string childReportPath(std::string_view folderPath, std::string_view shownName) {
    std::string path(folderPath);
    if (path.empty() || !isSeparator(path.back())) {
        path.push_back(kPathSeparator);
    }
    path.append(shownName);
    return path;
}

std::u16string collationName(const std::filesystem::path& name) {
    const std::wstring& wide = name.native();
    return std::u16string(wide.begin(), wide.end());
}

std::string reportName(const std::filesystem::path& name) { return win32::narrowToUtf8(name.native()); }

std::filesystem::path filePath(const std::string& reportPath) {
    // A path that is not UTF-8 names no file; an empty path then fails as such.
    return std::filesystem::path(win32::widenUtf8(reportPath).value_or(std::wstring()));
}

bool isFolder(const std::filesystem::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> folderIdentity(const std::filesystem::path& folder,
                                                                      std::error_code& error) {
    // Backup semantics open folders; no access is asked for, so nothing is locked or changed.
    const Handle handle(CreateFileW(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information{};
    if (handle.get() == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle.get(), &information)) {
        error.assign(static_cast<int>(GetLastError()), std::system_category());
        return std::nullopt;
    }
    const std::uint64_t index = static_cast<std::uint64_t>(information.nFileIndexHigh) << 32 | information.nFileIndexLow;
    return std::pair{static_cast<std::uint64_t>(information.dwVolumeSerialNumber), index};
}

std::string errorMessage(const std::error_code& error) {
    if (error.category() == std::system_category()) {
        return messageForWindowsError(static_cast<unsigned long>(error.value()));
    }
    return messageForErrno(error.value());
}

std::size_t peekFileStart(const std::string& path, std::span<std::uint8_t> start) {
    const std::optional<std::wstring> wide = win32::widenUtf8(path);
    if (!wide) {
        return 0;
    }
    const Handle file(CreateFileW(wide->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD got = 0;
    if (file.get() == INVALID_HANDLE_VALUE || GetFileType(file.get()) != FILE_TYPE_DISK ||
        !ReadFile(file.get(), start.data(), static_cast<DWORD>(start.size()), &got, nullptr)) {
        return 0;
    }
    return got;
}

// libarchive converts names through Windows' own UTF-16 there.
Utf8MemberNames::Utf8MemberNames() = default;
Utf8MemberNames::~Utf8MemberNames() = default;

InputFile::~InputFile() {
    if (handle_ != -1) {
        CloseHandle(reinterpret_cast<HANDLE>(handle_));
    }
}

std::string InputFile::open(const std::string& path) {
    const std::optional<std::wstring> wide = win32::widenUtf8(path);
    if (!wide) {
        return messageForWindowsError(ERROR_NO_UNICODE_TRANSLATION);
    }
    // Shares reading, writing and deleting: the open denies nothing to other programs.
    const HANDLE file = CreateFileW(wide->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return messageForWindowsError(GetLastError());
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
    return {};
}

bool InputFile::openStandardInput() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    LARGE_INTEGER position{};
    if (input == INVALID_HANDLE_VALUE || input == nullptr || GetFileType(input) != FILE_TYPE_DISK ||
        !SetFilePointerEx(input, LARGE_INTEGER{}, &position, FILE_CURRENT) || position.QuadPart != 0) {
        return false;
    }
    HANDLE copy = INVALID_HANDLE_VALUE;
    if (!DuplicateHandle(GetCurrentProcess(), input, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        return false;
    }
    handle_ = reinterpret_cast<std::intptr_t>(copy);
    return true;
}

std::ptrdiff_t InputFile::read(std::span<std::uint8_t> into, std::string& failure) {
    const auto wanted = static_cast<DWORD>(std::min<std::size_t>(into.size(), 1u << 30));
    DWORD got = 0;
    if (!ReadFile(reinterpret_cast<HANDLE>(handle_), into.data(), wanted, &got, nullptr)) {
        failure = messageForWindowsError(GetLastError());
        return -1;
    }
    return static_cast<std::ptrdiff_t>(got);
}

std::int64_t InputFile::seek(std::int64_t offset, int whence) {
    const DWORD method = whence == SEEK_SET ? FILE_BEGIN : whence == SEEK_CUR ? FILE_CURRENT : FILE_END;
    LARGE_INTEGER distance{};
    distance.QuadPart = offset;
    LARGE_INTEGER position{};
    if (!SetFilePointerEx(reinterpret_cast<HANDLE>(handle_), distance, &position, method)) {
        return -1;
    }
    return position.QuadPart;
}

// Read through the handle itself (InputFile::openStandardInput): a redirected handle need
// not have a name to open anew (wine's, made from the file it was given, has none).
std::optional<std::string> standardInputFile() { return std::nullopt; }

std::ptrdiff_t readStandardInput(std::span<std::uint8_t> into, int& errorCode) {
    static const bool binary = _setmode(_fileno(stdin), _O_BINARY) != -1;
    (void)binary;
    const auto wanted = static_cast<unsigned>(std::min<std::size_t>(into.size(), 1u << 30));
    const int got = _read(0, into.data(), wanted);
    if (got < 0) {
        errorCode = errno;
    }
    return got;
}

std::string standardInputErrorMessage(int errorCode) { return messageForErrno(errorCode); }

}  // namespace quarrow::collection::platform
