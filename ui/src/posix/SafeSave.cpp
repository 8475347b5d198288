#include "quarrow/ui/SafeSave.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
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

// Where a save lands: the chosen name with every symbolic link on the way followed.
struct Destination {
    std::error_code error;
    fs::path file;            // in a folder named without links
    bool exists = false;
    struct stat info {};      // what is there, when something is
};

// The kernel's own limit on links followed in one lookup.
constexpr int kMostLinks = 40;

// Follows links as the kernel does when a program opens the name: a relative link leads on
// from the folder the link is in, and a link may lead to another. A link that leads nowhere
// gives the name to create.
Destination followLinks(const fs::path& target) {
    fs::path name = target;
    for (int links = 0;; ++links) {
        Destination found;
        // The folder's own links are resolved first: a relative link's ".." is taken from
        // where the link really is.
        const fs::path folder = fs::canonical(name.has_parent_path() ? name.parent_path() : fs::path("."), found.error);
        if (found.error) {
            return found;
        }
        found.file = folder / name.filename();
        if (::lstat(found.file.c_str(), &found.info) != 0) {
            if (errno != ENOENT) {
                found.error = lastError();
            }
            return found;
        }
        found.exists = true;
        if (!S_ISLNK(found.info.st_mode)) {
            return found;
        }
        if (links == kMostLinks) {
            found.error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
            return found;
        }
        const fs::path leadsTo = fs::read_symlink(found.file, found.error);
        if (found.error) {
            return found;
        }
        name = leadsTo.is_absolute() ? leadsTo : folder / leadsTo;
    }
}

// ".results.txt.abcdef.tmp": hidden, and recognisable as the listing's if a crash leaves it.
std::string temporaryStem(const fs::path& file) {
    constexpr std::size_t kDecoration = 1 + 1 + 6 + 4;  // ".", ".", six letters, ".tmp"
    std::string name = file.filename().string();
    name.resize(std::min(name.size(), kNameMax - kDecoration));
    return "." + name + ".";
}

// An existing file's permissions carry over; its owner too where the system lets us.
std::error_code keepPermissionsOf(const struct stat& old, int fd) {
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

// A FIFO whose reader has gone answers a write with SIGPIPE, which would end the program.
// Held back for the write, the signal becomes an EPIPE error, and is taken back afterwards.
class BrokenPipeHeld {
public:
    BrokenPipeHeld() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        alreadyPending_ = pending();
        pthread_sigmask(SIG_BLOCK, &pipe_, &before_);
    }
    ~BrokenPipeHeld() {
        if (!alreadyPending_ && pending()) {
            const timespec now{};
            static_cast<void>(sigtimedwait(&pipe_, nullptr, &now));
        }
        pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    BrokenPipeHeld(const BrokenPipeHeld&) = delete;
    BrokenPipeHeld& operator=(const BrokenPipeHeld&) = delete;

private:
    static bool pending() {
        sigset_t signals;
        return sigpending(&signals) == 0 && sigismember(&signals, SIGPIPE) == 1;
    }

    sigset_t pipe_{};
    sigset_t before_{};
    bool alreadyPending_ = false;
};

bool takesBytesInPlace(mode_t mode) { return S_ISCHR(mode) || S_ISFIFO(mode); }

// A device or a FIFO takes the bytes as they come: there is no old file to keep, nothing to
// replace and nothing on a disk to sync.
std::error_code writeInPlace(const fs::path& file, std::string_view bytes) {
    // Opened without waiting: a FIFO that no one reads fails with ENXIO instead of blocking
    // until a reader comes.
    Descriptor opened(::open(file.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!opened.isOpen()) {
        return lastError();
    }
    struct stat info {};
    if (::fstat(opened.get(), &info) != 0) {
        return lastError();
    }
    // Something else may have taken the name since it was looked at.
    if (!takesBytesInPlace(info.st_mode)) {
        return std::make_error_code(std::errc::operation_not_supported);
    }
    // The writes wait for a slow reader, as any program's do.
    const int flags = ::fcntl(opened.get(), F_GETFL);
    if (flags < 0 || ::fcntl(opened.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return lastError();
    }
    const BrokenPipeHeld held;
    if (const std::error_code error = writeAll(opened.get(), bytes)) {
        return error;
    }
    return opened.close();
}

// A new file beside the old one, synced, then renamed over it.
std::error_code replaceFile(const Destination& destination, std::string_view bytes) {
    const fs::path& file = destination.file;
    const fs::path folder = file.parent_path();

    // Opened before anything is replaced, so that no failure to open it comes after.
    Descriptor folderDescriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderDescriptor.isOpen()) {
        return lastError();
    }
    TemporaryFile temporary;
    std::error_code error = temporary.create(folder, temporaryStem(file));
    if (!error && destination.exists) {
        error = keepPermissionsOf(destination.info, temporary.descriptor().get());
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

}  // namespace

std::error_code writeFileReplacing(const fs::path& target, std::string_view bytes) {
    const Destination destination = followLinks(target);
    if (destination.error) {
        return destination.error;
    }
    if (destination.exists) {
        const mode_t mode = destination.info.st_mode;
        if (takesBytesInPlace(mode)) {
            return writeInPlace(destination.file, bytes);
        }
        if (S_ISDIR(mode)) {
            return std::make_error_code(std::errc::is_a_directory);
        }
        // A socket takes no bytes, and a block device is a whole disk.
        if (!S_ISREG(mode)) {
            return std::make_error_code(std::errc::operation_not_supported);
        }
    }
    return replaceFile(destination, bytes);
}

}  // namespace quarrow::ui
