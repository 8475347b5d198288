/*
 * Turns the command-line arguments into Jobs, one for each call to next. An argument is standard
 * input ("-"), a file, or a folder walked depth first. When a folder is entered, its entries are
 * listed, filtered and sorted, and the folder is pushed on a stack of open folders, which next
 * drains before taking the next argument. A set of folder identities keeps one walk from entering
 * a folder twice, and it is cleared for each argument.
 */
#include "quarrow/collection/JobSource.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "Platform.h"

namespace quarrow::collection {
namespace {

// Only the name's characters are lowered, so every ending must be written in lowercase. For
// example, "DISK.ADF" matches ".adf".
bool endsWithNoCase(std::string_view name, std::string_view ending) {
    if (name.size() < ending.size()) {
        return false;
    }
    const std::string_view tail = name.substr(name.size() - ending.size());
    return std::equal(tail.begin(), tail.end(), ending.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == static_cast<unsigned char>(b);
    });
}

constexpr std::array kImageEndings{std::string_view(".adf"), std::string_view(".adz"), std::string_view(".adf.gz"),
                                   std::string_view(".dms")};
// Images in a bzip2 or xz stream, which are read as such wherever they come from.
constexpr std::array kOtherCompressedImageEndings{std::string_view(".adf.xz"), std::string_view(".adf.bz2")};
constexpr std::array kArchiveEndings{std::string_view(".zip"),    std::string_view(".7z"),     std::string_view(".lha"),
                                     std::string_view(".lzh"),    std::string_view(".tar"),    std::string_view(".tgz"),
                                     std::string_view(".tar.gz"), std::string_view(".tar.bz2"), std::string_view(".tar.xz")};

template <std::size_t N>
bool endsWithAny(std::string_view name, const std::array<std::string_view, N>& endings) {
    return std::any_of(endings.begin(), endings.end(),
                       [name](std::string_view ending) { return endsWithNoCase(name, ending); });
}

}  // namespace

// Only the four endings in kImageEndings count here; the .xz and .bz2 image endings do not.
bool isImageMemberName(std::string_view name) { return endsWithAny(name, kImageEndings); }

bool isCompressedImageName(std::string_view name) {
    return endsWithNoCase(name, ".adz") || endsWithNoCase(name, ".adf.gz");
}

// This is the name filter the folder walk applies to readable files.
bool isCollectionName(std::string_view name) {
    return endsWithAny(name, kImageEndings) || endsWithAny(name, kOtherCompressedImageEndings) ||
           endsWithAny(name, kArchiveEndings);
}

JobSource::JobSource(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}

JobSource::~JobSource() = default;

std::optional<Job> JobSource::next() {
    // The innermost open folder is on top, so a subfolder's entries all come before the rest of
    // its parent's.
    while (!open_.empty()) {
        Folder& folder = open_.back();
        // A finished folder is popped, and the walk resumes in its parent.
        if (folder.nextEntry == folder.entries.size()) {
            open_.pop_back();
            continue;
        }
        // The index moves past the entry before anything is returned, so the next call goes on
        // after it. This is also why the entry's error and path can be moved out.
        Entry& entry = folder.entries[folder.nextEntry++];
        std::string reportPath = platform::childReportPath(folder.reportPath, entry.name);
        if (!entry.error.empty()) {
            return Job{Job::Kind::WalkError, std::move(reportPath), false, std::move(entry.error)};
        }
        if (!entry.folder) {
            return Job{Job::Kind::File, std::move(reportPath), false, {}};
        }
        const std::filesystem::path path = std::move(entry.path);
        // If the subfolder is entered, or skipped because it was visited before, the loop goes on
        // with its entries or with the next sibling. Only a failure to enter it becomes a job.
        if (auto error = enterFolder(path, std::move(reportPath))) {
            return error;
        }
    }
    // Arguments are taken only once no folder is left open.
    while (nextArgument_ < arguments_.size()) {
        std::string& argument = arguments_[nextArgument_++];
        if (argument == "-") {
            // The true flag marks a job that comes straight from an argument, so that its error is
            // placed as the argument's.
            return Job{Job::Kind::StandardInput, std::move(argument), true, {}};
        }
        const std::filesystem::path path = platform::filePath(argument);
        if (!platform::isFolder(path)) {
            // Read as a file, which gives today's message for anything that cannot be read.
            return Job{Job::Kind::File, std::move(argument), true, {}};
        }
        visited_.clear();  // each argument's walk is whole, even over folders walked before
        if (auto walkError = enterFolder(path, std::move(argument))) {
            // A failure on the argument's own folder is reported as the argument's error.
            walkError->argument = true;
            return walkError;
        }
        // This picks up the first entry of the folder just entered. If that folder is empty, the
        // call goes on to the later arguments.
        return next();
    }
    return std::nullopt;
}

// Returns a WalkError job when the folder's identity or its listing cannot be read, and nothing
// otherwise, whether the folder was entered or skipped.
std::optional<Job> JobSource::enterFolder(const std::filesystem::path& path, std::string reportPath) {
    std::error_code error;
    const auto identity = platform::folderIdentity(path, error);
    if (!identity) {
        return Job{Job::Kind::WalkError, std::move(reportPath), false, platform::errorMessage(error)};
    }
    if (!visited_.insert(*identity).second) {
        return std::nullopt;  // entered before, through a link: a loop or a second way in
    }
    Folder folder{std::move(reportPath), {}, 0};
    std::filesystem::directory_iterator it(path, error);
    // Passing the error code to increment makes the loop stop at the first listing error. The
    // whole folder is then reported as one WalkError, and the entries gathered so far are dropped.
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::filesystem::directory_entry& found = *it;
        const std::filesystem::path name = found.path().filename();
        std::error_code statusError;
        const auto status = found.status(statusError);  // follows links
        // Folders are kept whatever their names.
        if (std::filesystem::is_directory(status)) {
            folder.entries.push_back({platform::collationName(name), platform::reportName(name), found.path(), true, {}});
            continue;
        }
        std::string shown = platform::reportName(name);
        const bool missing = status.type() == std::filesystem::file_type::not_found;
        if (statusError && !missing) {
            // Cannot be looked at (a link loop, a link into a folder that may not be entered, a
            // path too long): it may be an image or a folder of them, so it is told, whatever its name.
            folder.entries.push_back(
                {platform::collationName(name), std::move(shown), found.path(), false, platform::errorMessage(statusError)});
            continue;
        }
        // A link to nothing is read too, so that its name gets "File not found".
        const bool readable = std::filesystem::is_regular_file(status) || missing;
        // Regular files, and links to nothing, are kept only when their names end as images or
        // archives do.
        if (readable && isCollectionName(shown)) {
            folder.entries.push_back({platform::collationName(name), std::move(shown), found.path(), false, {}});
        }
    }
    if (error) {
        return Job{Job::Kind::WalkError, std::move(folder.reportPath), false, platform::errorMessage(error)};
    }
    sortEntries(folder.entries);
    open_.push_back(std::move(folder));
    return std::nullopt;
}

// The collator is created only when there are at least two entries to order.
void JobSource::sortEntries(std::vector<Entry>& entries) {
    if (entries.size() < 2) {
        return;
    }
    if (!collator_) {
        collator_ = std::make_unique<KeyCollator>();
    }
    std::sort(entries.begin(), entries.end(), [this](const Entry& a, const Entry& b) {
        const int order = collator_->compare(a.collationName, b.collationName);
        // When the collation keys tie, the shown names are compared byte by byte, so that equal
        // keys still get a fixed order.
        return order != 0 ? order < 0 : a.name < b.name;
    });
}

}  // namespace quarrow::collection
