#pragma once
// Writes archives and compressed files for tests with libarchive's writer.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow::testing {

struct Member {
    std::string name;
    std::string bytes;
    std::string symlink = {};   // a symbolic link to this path instead of a file (bytes unused)
    std::string hardlink = {};  // a hard link to this earlier member instead of a file (tar)
};

struct ArchiveKind {
    std::string format;           // libarchive's name: "zip", "7zip", "pax", "raw", ...
    std::string filter;           // "", "gzip", "bzip2", "xz"
    std::string options = {};     // archive_write_set_options, e.g. "zip:encryption=zipcrypt"
    std::string passphrase = {};  // for encrypted zips
};

// Writes the members, in order, to path; throws std::runtime_error with libarchive's message.
void writeArchive(const std::filesystem::path& path, const ArchiveKind& kind, const std::vector<Member>& members);

// Writes an archive to path member by member, so that a large one is never held whole.
class ArchiveFile {
public:
    ArchiveFile(const std::filesystem::path& path, const ArchiveKind& kind);
    ~ArchiveFile();
    ArchiveFile(const ArchiveFile&) = delete;
    ArchiveFile& operator=(const ArchiveFile&) = delete;

    void add(std::string_view name, std::string_view bytes);
    // Writes the archive's end; throws as writeArchive does.
    void close();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The bytes gzipped, as one gzip member.
std::string gzipped(std::string_view bytes);

}  // namespace quarrow::testing
