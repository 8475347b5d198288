// Reading an image file through POSIX file descriptors.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "quarrow/ADF_file_routines.h"

namespace quarrow {
namespace {

using layout::kImageSize;

// Closes a descriptor on every path out of readImageFile; close errors are checked explicitly.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

}  // namespace

void TADFlib::readImageFile(const std::string& path) {
    // Non-blocking, so that opening a FIFO without a writer cannot hang.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0) {
        throw IoError::fromErrno(errno);
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        throw IoError::fromErrno(errno);
    }
    if (S_ISDIR(status.st_mode)) {
        throw IoError::fromErrno(EISDIR);
    }
    // Devices, FIFOs and sockets report no size, so nothing is read from them.
    const auto fileSize = S_ISREG(status.st_mode) ? static_cast<std::uint64_t>(status.st_size) : 0;
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, kImageSize));
    // The read overwrites the first wanted bytes; only an earlier, longer image's tail needs zeroing.
    zeroBytesFrom(wanted);
    if (wanted > 0) {
        dirtyBytes_ = wanted;  // a failed read may still have written into the image
        ssize_t got = -1;
        do {
            got = ::pread(file.get(), image_.data(), wanted, 0);
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
            throw IoError::fromErrno(errno);
        }
        if (static_cast<std::size_t>(got) < wanted) {
            throw IoError::readBeyondEnd();
        }
    }
    if (::close(file.release()) != 0 && errno != EINTR) {
        throw IoError::fromErrno(errno);
    }
}

}  // namespace quarrow

