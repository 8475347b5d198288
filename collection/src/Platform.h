#pragma once
// What differs between systems for collections; the build picks posix/ or win32/Platform.cpp.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

struct archive;
struct archive_entry;

namespace quarrow::collection::platform {

// The separator in report paths: '/', or '\' on Windows, as Explorer shows a zip's members.
extern const char kPathSeparator;

// A member's path as libarchive read it, as report paths show it; empty when it has none.
std::string memberName(archive_entry* entry);
// A member's path stored as bytes in no known character set, as report paths show such bytes:
// as they are, or on Windows as UTF-8 where they are UTF-8, else read as Latin-1.
std::string memberNameFromBytes(std::string bytes);
// A folder's report path joined with one of its entries' names, as reportName shows it.
std::string childReportPath(std::string_view folderPath, std::string_view shownName);
// The text a name is collated by.
std::u16string collationName(const std::filesystem::path& name);
// The name as report paths show it (its bytes, or UTF-8 on Windows).
std::string reportName(const std::filesystem::path& name);
// The file system's path for a report path given by the user.
std::filesystem::path filePath(const std::string& reportPath);

// Whether the path names a folder (links followed); false for anything that cannot be looked at.
bool isFolder(const std::filesystem::path& path);
// A folder's identity (device and file number), so that the walk enters it only once.
std::optional<std::pair<std::uint64_t, std::uint64_t>> folderIdentity(const std::filesystem::path& folder,
                                                                      std::error_code& error);
// The message shown for an error the file system reported.
std::string errorMessage(const std::error_code& error);

// While one lives, libarchive converts member names on this thread as UTF-8 text, whatever
// the process's locale: names it must convert (7z's UTF-16, zip's UTF-8) then come out as
// UTF-8 instead of failing under the C locale. Names stored as bytes stay bytes.
class Utf8MemberNames {
public:
    Utf8MemberNames();
    ~Utf8MemberNames();
    Utf8MemberNames(const Utf8MemberNames&) = delete;
    Utf8MemberNames& operator=(const Utf8MemberNames&) = delete;

private:
    void* previous_ = nullptr;
};

// Reads the first bytes of a regular file, read-only, into start; the count read, or 0 for
// anything that cannot be read (which the reader then reports as it always has). Devices and
// FIFOs are not read from, as their bytes would be gone for the reader.
std::size_t peekFileStart(const std::string& path, std::span<std::uint8_t> start);

// A file opened read-only, which libarchive reads and seeks through the lister's callbacks.
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Opens the file at path; the message when it cannot be opened, else empty.
    std::string open(const std::string& path);
    // Takes standard input when it is a file on a disk read from its start (`< file`), which
    // can then be read from its start again and seeked; false for pipes and the rest.
    bool openStandardInput();
    // The count read, 0 at the end, or -1 with the message in failure.
    std::ptrdiff_t read(std::span<std::uint8_t> into, std::string& failure);
    // Moves offset bytes from whence (SEEK_SET, SEEK_CUR or SEEK_END); the new position, or -1.
    std::int64_t seek(std::int64_t offset, int whence);

private:
    std::intptr_t handle_ = -1;  // a descriptor, or a Windows handle
};

// When standard input is a regular file at its start (`< file`), a path that opens that
// file anew; nothing for pipes, terminals and the rest, which are read as streams.
std::optional<std::string> standardInputFile();
// Reads from standard input: the count read, 0 at its end, or -1 with the error in errorCode.
std::ptrdiff_t readStandardInput(std::span<std::uint8_t> into, int& errorCode);
// The message for readStandardInput's error code.
std::string standardInputErrorMessage(int errorCode);

}  // namespace quarrow::collection::platform
