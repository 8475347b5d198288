// Collections on Windows: report paths are UTF-8 with '\' between their parts, names are
// collated as the UTF-16 Windows gives, and folders are told apart by volume and file index.

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <archive.h>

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

std::string memberReportPath(std::string_view archivePath, std::string_view memberPath) {
    std::string path;
    path.reserve(archivePath.size() + 1 + memberPath.size());
    path.append(archivePath).push_back(kPathSeparator);
    path.append(memberPath);
    std::replace(path.begin() + static_cast<std::ptrdiff_t>(archivePath.size()), path.end(), '/', kPathSeparator);
    return path;
}

std::string childReportPath(std::string_view folderPath, const std::filesystem::path& name) {
    std::string path(folderPath);
    if (path.empty() || !isSeparator(path.back())) {
        path.push_back(kPathSeparator);
    }
    path.append(reportName(name));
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
