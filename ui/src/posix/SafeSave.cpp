#include "quarrow/ui/SafeSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <random>
#include <string>
#include <utility>

namespace quarrow::ui {
namespace {

namespace fs = std::filesystem;

// Longest file name, in bytes, that the usual file systems take.
constexpr std::size_t kNameMax = 255;
// Tries at a free temporary name before giving up; a clash is already rare.
constexpr int kNameAttempts = 64;
// A normal new file: the process's umask takes away what it should.
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kPermissionBits = S_IRWXU | S_IRWXG | S_IRWXO;

std::error_code lastError() { return {errno, std::generic_category()}; }

// An open descriptor, closed when it goes out of scope unless close() was called.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    void reset(int fd) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

    // A failed close may mean that written data never reached the disk.
    std::error_code close() {
        if (::close(std::exchange(fd_, -1)) != 0) {
            return lastError();
        }
        return {};
    }

private:
    int fd_;
};

// The temporary file beside the target: removed when it goes out of scope, unless it has
// become the target.
class TemporaryFile {
public:
    TemporaryFile() = default;
    ~TemporaryFile() {
        if (!path_.empty()) {
            ::unlink(path_.c_str());
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Creates a file that did not exist, with a name of its own in folder made from stem.
    std::error_code create(const fs::path& folder, const std::string& stem) {
        std::random_device seed;
        std::mt19937 random(seed());
        std::uniform_int_distribution<int> letter(0, 25);
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            std::string name = stem;
            for (int i = 0; i < 6; ++i) {
                name += static_cast<char>('a' + letter(random));
            }
            name += ".tmp";
            const fs::path candidate = folder / name;
            const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
            if (fd >= 0) {
                path_ = candidate;
                descriptor_.reset(fd);
                return {};
            }
            if (errno != EEXIST) {
                return lastError();
            }
        }
        return std::make_error_code(std::errc::file_exists);
    }

    Descriptor& descriptor() { return descriptor_; }
    const fs::path& path() const { return path_; }
    void becameTarget() { path_.clear(); }

private:
    fs::path path_;
    Descriptor descriptor_;
};

// The file a save replaces: a symbolic link is followed to the file it leads to, so that the
// link stays.
fs::path replacedFile(const fs::path& target) {
    std::error_code error;
    if (fs::is_symlink(target, error)) {
        fs::path resolved = fs::canonical(target, error);
        if (!error) {
            return resolved;
        }
    }
    return target;
}

// ".results.txt.abcdef.tmp": hidden, and recognisable as the listing's if a crash leaves it.
std::string temporaryStem(const fs::path& file) {
    constexpr std::size_t kDecoration = 1 + 1 + 6 + 4;  // ".", ".", six letters, ".tmp"
    std::string name = file.filename().string();
    name.resize(std::min(name.size(), kNameMax - kDecoration));
    return "." + name + ".";
}

// An existing file's permissions carry over; its owner too where the system lets us.
std::error_code keepPermissionsOf(const fs::path& file, int fd) {
    struct stat old {};
    if (::stat(file.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) {
        return {};
    }
    if (::fchmod(fd, old.st_mode & kPermissionBits) != 0) {
        return lastError();
    }
    // Only root may give a file away; a file that cannot keep its owner is still saved.
    static_cast<void>(::fchown(fd, old.st_uid, old.st_gid));
    return {};
}

std::error_code writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t chunk = std::min<std::size_t>(bytes.size(), SSIZE_MAX);
        const ssize_t written = ::write(fd, bytes.data(), chunk);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return lastError();
        }
        if (written == 0) {
            return std::make_error_code(std::errc::io_error);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

std::error_code syncToDisk(int fd) {
    while (::fsync(fd) != 0) {
        if (errno != EINTR) {
            return lastError();
        }
    }
    return {};
}

// The rename is lasting only once the folder is synced. Some file systems cannot sync a
// folder and say so with EINVAL; their renames are as lasting as they get.
std::error_code syncFolder(Descriptor& folder) {
    std::error_code error = syncToDisk(folder.get());
    if (error == std::errc::invalid_argument) {
        error.clear();
    }
    const std::error_code closed = folder.close();
    return error ? error : closed;
}

}  // namespace

std::error_code writeFileReplacing(const fs::path& target, std::string_view bytes) {
    const fs::path file = replacedFile(target);
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");

    // Opened before anything is replaced, so that no failure to open it comes after.
    Descriptor folderDescriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderDescriptor.isOpen()) {
        return lastError();
    }
    TemporaryFile temporary;
    std::error_code error = temporary.create(folder, temporaryStem(file));
    if (!error) {
        error = keepPermissionsOf(file, temporary.descriptor().get());
    }
    if (!error) {
        error = writeAll(temporary.descriptor().get(), bytes);
    }
    if (!error) {
        error = syncToDisk(temporary.descriptor().get());
    }
    if (!error) {
        error = temporary.descriptor().close();
    }
    if (error) {
        return error;
    }
    if (::rename(temporary.path().c_str(), file.c_str()) != 0) {
        return lastError();
    }
    temporary.becameTarget();
    return syncFolder(folderDescriptor);
}

}  // namespace quarrow::ui
