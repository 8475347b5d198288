// quarrow-read-floor: the least work a lister that reads every byte must do. For each FILE:
// open, one read of at most 901,120 bytes into one reused buffer, close. No parsing, no output.
//
// usage: quarrow-read-floor FILE...
// Exit status 1 if any file could not be opened or read.

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>

namespace {

constexpr std::size_t kImageSize = 901'120;
// Aligned as the reader's image is, which the kernel's copy favours.
alignas(64) std::array<std::uint8_t, kImageSize> buffer;

}  // namespace

int main(int argc, char* argv[]) {
    int status = 0;
    for (const char* path : std::span(argv, static_cast<std::size_t>(argc)).subspan(1)) {
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            std::perror(path);
            status = 1;
            continue;
        }
        if (::read(fd, buffer.data(), buffer.size()) < 0) {
            std::perror(path);
            status = 1;
        }
        ::close(fd);
    }
    return status;
}
