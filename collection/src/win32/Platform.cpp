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

int openArchiveFile(archive* reader, const std::string& path, std::size_t blockSize) {
    const std::optional<std::wstring> wide = win32::widenUtf8(path);
    if (!wide) {
        archive_set_error(reader, EINVAL, "Invalid file name");
        return ARCHIVE_FATAL;
    }
    // libarchive opens read-only and seeks where the format allows.
    return archive_read_open_filename_w(reader, wide->c_str(), blockSize);
}

std::optional<std::string> standardInputFile() { return std::nullopt; }  // read as a stream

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
