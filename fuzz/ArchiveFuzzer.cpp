// libFuzzer target for collections: every input is read as a file named on the command line
// (through a memory file, so the file path runs as it does for a real file: a bare image,
// or libarchive's seekable readers) and again as standard input from a pipe (the streaming
// readers).
// The items are checked: each is a report or an error with one of the known messages, under
// the input's path; an input that is not an archive gives exactly the bare image's report,
// both ways, and a DMS file the same item both ways. Every input must end quickly (the run's -timeout), bombs included.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "quarrow/ADF_file_routines.h"
#include "quarrow/Report.h"
#include "quarrow/collection/Content.h"
#include "quarrow/collection/DmsImage.h"
#include "quarrow/collection/JobReader.h"

namespace {

using namespace quarrow;
using namespace quarrow::collection;

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "collection invariant broken: %s\n", what);
        std::abort();
    }
}

int memoryFile() {
    static const int fd = [] {
        const int made = ::memfd_create("quarrow-fuzz", MFD_CLOEXEC);
        check(made >= 0, "memfd_create");
        return made;
    }();
    return fd;
}

void setContents(int fd, std::span<const std::uint8_t> bytes) {
    check(::ftruncate(fd, 0) == 0, "ftruncate");
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t got = ::pwrite(fd, bytes.data() + written, bytes.size() - written, static_cast<off_t>(written));
        check(got > 0, "pwrite");
        written += static_cast<std::size_t>(got);
    }
}

// Standard input becomes a pipe holding the bytes (made large enough for them), then its end.
// Returns false when the system would not make the pipe that large.
bool standardInputFromPipe(std::span<const std::uint8_t> bytes) {
    std::array<int, 2> ends{};
    check(::pipe2(ends.data(), O_CLOEXEC) == 0, "pipe2");
    const int size = ::fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(std::max<std::size_t>(bytes.size(), 4096)));
    const bool fits = size >= 0 && static_cast<std::size_t>(size) >= bytes.size();
    std::size_t written = 0;
    while (fits && written < bytes.size()) {
        const ssize_t got = ::write(ends[1], bytes.data() + written, bytes.size() - written);
        check(got > 0, "write to the pipe");
        written += static_cast<std::size_t>(got);
    }
    ::close(ends[1]);
    check(::dup2(ends[0], STDIN_FILENO) == STDIN_FILENO, "dup2");
    ::close(ends[0]);
    return fits;
}

bool knownMessage(std::string_view message) {
    constexpr std::array<std::string_view, 13> kMessages{
        "Damaged archive",   "Truncated archive",       "Damaged member",           "Encrypted member",
        "Encrypted archive", "Unsupported compression", "Member too large to skip", "Read beyond end of file",
        "7z needs a file",   "Link to a member not read", kDamagedDms,              kTruncatedDms,
        kEncryptedDms};
    return std::find(kMessages.begin(), kMessages.end(), message) != kMessages.end();
}

void checkItems(const Items& items, const std::string& path) {
    for (const Item& item : items) {
        check(item.path == path || item.path.starts_with(path + "/"), "an item's path is under the input's");
        if (item.failed()) {
            check(item.text.empty(), "an error has no report");
            check(knownMessage(item.error), "an error's message is one of the listing's");
        } else {
            check(!item.text.empty(), "a report without --ndos-only is never empty");
            check(item.text.starts_with("\n" + item.path + "\n"), "a report starts with its path");
        }
    }
}

// A report's text after its path's line.
std::string withoutPath(const Item& item) {
    return item.text.empty() ? std::string() : item.text.substr(1 + item.path.size());
}

std::string bareReport(std::span<const std::uint8_t> bytes, const std::string& path) {
    static TADFlib reader;
    reader.loadImage(path, bytes);
    std::string report;
    appendReport(reader, path, ReportOptions{}, report, "\n");
    reader.clearFile();
    return report;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static JobReader reader{ItemFormat{}};
    const std::atomic<bool> cancel = false;
    const std::span<const std::uint8_t> bytes(data, size);
    const int fd = memoryFile();
    setContents(fd, bytes);

    const std::string filePath = "/proc/self/fd/" + std::to_string(fd);
    const Items asFile = reader.read(Job{Job::Kind::File, filePath, true, {}}, cancel);
    checkItems(asFile, filePath);

    if (detectContent(bytes.first(std::min(bytes.size(), kDetectBytes))) == Content::Image) {
        check(asFile.size() == 1 && asFile[0].text == bareReport(bytes, filePath), "a bare image, read as a file");
    }
    if (!standardInputFromPipe(bytes)) {
        return 0;
    }
    const Items asStream = reader.read(Job{Job::Kind::StandardInput, "-", true, {}}, cancel);
    checkItems(asStream, "-");
    if (detectContent(bytes.first(std::min(bytes.size(), kDetectBytes))) == Content::Dms) {
        check(asStream.size() == 1 && asFile.size() == 1 && asStream[0].error == asFile[0].error &&
                  withoutPath(asStream[0]) == withoutPath(asFile[0]),
              "a DMS file gives the same item as a file and as a stream");
    }
    if (detectContent(bytes.first(std::min(bytes.size(), kDetectBytes))) == Content::Image) {
        check(asStream.size() == 1 && asStream[0].text == bareReport(bytes, "-"), "a bare image, read as a stream");
    }
    return 0;
}
