/*
 * Mounts a tmpfs of the given size over a TempDir member's folder and detaches it on destruction.
 * A failed mount is not thrown: the errno text goes into why_ and mounted_ stays false.
 * fillLeaving, makeReadOnly, freeBytes and names all act on that folder. Failures are returned as
 * text built from errno.
 */
#include "TmpfsMount.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace quarrow::testing {
namespace {

constexpr std::size_t kFillChunk = 4096;

std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

TmpfsMount::TmpfsMount(std::size_t sizeBytes) {
    // The size caps how many bytes the tmpfs holds, and mode=0755 sets the permissions of its top
    // folder.
    const std::string options = "size=" + std::to_string(sizeBytes) + ",mode=0755";
    if (::mount("tmpfs", path().c_str(), "tmpfs", 0, options.c_str()) != 0) {
        why_ = systemError("cannot mount a tmpfs on " + path().string() + " (mounting needs root)");
        return;
    }
    mounted_ = true;
}

TmpfsMount::~TmpfsMount() {
    if (mounted_) {
        // Lazily, so that a descriptor a failed test left open cannot keep it mounted.
        ::umount2(path().c_str(), MNT_DETACH);
    }
}

std::string TmpfsMount::fillLeaving(std::size_t freeBytes) {
    const std::filesystem::path filler = path() / "filler";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return systemError("cannot make " + filler.string());
    }
    const std::vector<char> chunk(kFillChunk, 'f');
    std::size_t size = 0;
    std::string failure;
    // Writes 4096-byte chunks until nothing more fits. ENOSPC or a zero-byte write ends the loop
    // without an error, EINTR retries, and any other error is recorded.
    for (;;) {
        const ssize_t written = ::write(fd, chunk.data(), chunk.size());
        if (written > 0) {
            size += static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && errno != ENOSPC) {
            failure = systemError("cannot fill " + path().string());
        }
        break;
    }
    if (failure.empty() && size < freeBytes) {
        failure = "the file system holds less than " + std::to_string(freeBytes) + " bytes";
    }
    // Shortening the file by freeBytes gives that much back. For example, 1048576 bytes written
    // and freeBytes 8192 leave the file at 1040384 bytes. The check above keeps size - freeBytes
    // from wrapping.
    if (failure.empty() && ::ftruncate(fd, static_cast<off_t>(size - freeBytes)) != 0) {
        failure = systemError("cannot shorten " + filler.string());
    }
    ::close(fd);
    // The result is compared with what statvfs reports, so a mismatch is returned as a failure.
    if (failure.empty() && this->freeBytes() != freeBytes) {
        failure = std::to_string(this->freeBytes()) + " bytes free instead of " + std::to_string(freeBytes);
    }
    return failure;
}

std::string TmpfsMount::makeReadOnly() {
    if (::mount(nullptr, path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        return systemError("cannot make " + path().string() + " read-only");
    }
    return {};
}

std::size_t TmpfsMount::freeBytes() const {
    struct statvfs info {};
    if (::statvfs(path().c_str(), &info) != 0) {
        return 0;
    }
    // f_bavail counts blocks of f_frsize bytes. A failed statvfs also gives 0.
    return static_cast<std::size_t>(info.f_bavail) * info.f_frsize;
}

std::vector<std::string> TmpfsMount::names() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(path())) {
        found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace quarrow::testing
