// Collections on POSIX systems: paths are bytes, folders are told apart by device and inode.

#include <archive.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "../Platform.h"
#include "quarrow/IoError.h"

namespace quarrow::collection::platform {

const char kPathSeparator = '/';

std::string memberReportPath(std::string_view archivePath, std::string_view memberPath) {
    std::string path;
    path.reserve(archivePath.size() + 1 + memberPath.size());
    path.append(archivePath).push_back(kPathSeparator);
    path.append(memberPath);
    return path;
}

std::string childReportPath(std::string_view folderPath, const std::filesystem::path& name) {
    std::string path(folderPath);
    if (!path.ends_with(kPathSeparator)) {
        path.push_back(kPathSeparator);
    }
    path.append(name.native());
    return path;
}

std::u16string collationName(const std::filesystem::path& name) {
    // UTF-8 decoded leniently: a byte outside a valid sequence stands for itself, as Latin-1.
    const std::string& bytes = name.native();
    std::u16string text;
    text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        bool valid = length > 0 && i + length <= bytes.size();
        char32_t code = length == 1 ? lead : length == 2 ? (lead & 0x1Fu) : length == 3 ? (lead & 0x0Fu) : (lead & 0x07u);
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3Fu);
        }
        if (!valid) {
            text.push_back(static_cast<char16_t>(lead));
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            text.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            text.push_back(static_cast<char16_t>(code));
        }
        i += length;
    }
    return text;
}

std::string reportName(const std::filesystem::path& name) { return name.native(); }

std::filesystem::path filePath(const std::string& reportPath) { return std::filesystem::path(reportPath); }

bool isFolder(const std::filesystem::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> folderIdentity(const std::filesystem::path& folder,
                                                                      std::error_code& error) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        error.assign(errno, std::generic_category());
        return std::nullopt;
    }
    return std::pair{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

std::string errorMessage(const std::error_code& error) { return messageForErrno(error.value()); }

namespace {

// C.UTF-8's character type only (glibc has it built in); 0 where the system has none.
locale_t utf8CharacterTypes() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

}  // namespace

Utf8MemberNames::Utf8MemberNames() {
    if (const locale_t utf8 = utf8CharacterTypes()) {
        previous_ = uselocale(utf8);
    }
}

Utf8MemberNames::~Utf8MemberNames() {
    if (previous_ != nullptr) {
        uselocale(static_cast<locale_t>(previous_));
    }
}

int openArchiveFile(archive* reader, const std::string& path, std::size_t blockSize) {
    // libarchive opens read-only (O_RDONLY), and seeks where the format allows.
    return archive_read_open_filename(reader, path.c_str(), blockSize);
}

std::ptrdiff_t readStandardInput(std::span<std::uint8_t> into, int& errorCode) {
    ssize_t got = -1;
    do {
        got = ::read(STDIN_FILENO, into.data(), into.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        errorCode = errno;
    }
    return got;
}

std::string standardInputErrorMessage(int errorCode) { return messageForErrno(errorCode); }

}  // namespace quarrow::collection::platform
