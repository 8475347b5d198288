#pragma once
// Turns the user's arguments into jobs, one at a time, walking folders as it goes so that a
// large tree is never held as a whole.
//
// A folder's entries are visited sorted by name under the user's collation (the one the
// listing's keys use), names that collate equal by their bytes, and subfolders are entered
// where they sort. Found by name (any case): .adf .adz .adf.gz .adf.xz .adf.bz2 .dms .zip .7z
// .lha .lzh .tar .tgz .tar.gz .tar.bz2 .tar.xz; other files are skipped. Symbolic links are
// followed, but a folder is entered once per argument, so link loops end. A folder that cannot
// be read, and an entry that cannot be looked at, give a WalkError job and the walk goes on.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "quarrow/KeyCollator.h"
#include "quarrow/collection/Job.h"

namespace quarrow::collection {

// Whether a file found in a folder is read, by its name's ending.
bool isCollectionName(std::string_view name);
// Whether an archive member is an image (.adf .adz .adf.gz .dms, any case).
bool isImageMemberName(std::string_view name);
// Whether an image member is gzipped (.adz .adf.gz, any case).
bool isCompressedImageName(std::string_view name);

class JobSource {
public:
    explicit JobSource(std::vector<std::string> arguments);
    ~JobSource();
    JobSource(const JobSource&) = delete;
    JobSource& operator=(const JobSource&) = delete;

    // The next job in order; nothing once every argument is done.
    std::optional<Job> next();

private:
    struct Entry {
        std::u16string collationName;
        std::string name;  // as the report path shows it
        std::filesystem::path path;
        bool folder;
        std::string error;  // why it cannot be looked at; empty when it can
    };
    struct Folder {
        std::string reportPath;
        std::vector<Entry> entries;
        std::size_t nextEntry = 0;
    };

    std::optional<Job> enterFolder(const std::filesystem::path& path, std::string reportPath);
    void sortEntries(std::vector<Entry>& entries);

    std::vector<std::string> arguments_;
    std::size_t nextArgument_ = 0;
    std::vector<Folder> open_;  // the folders being walked, outermost first
    std::set<std::pair<std::uint64_t, std::uint64_t>> visited_;
    std::unique_ptr<KeyCollator> collator_;  // made when a first folder is sorted
};

}  // namespace quarrow::collection
