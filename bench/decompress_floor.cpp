// quarrow-decompress-floor: the least work a lister of archived images must do. For each
// FILE: open it with libarchive (a zip through the seekable zip reader, anything else as one
// gzip, bzip2 or xz stream), read each member whole into one reused buffer, close. One
// thread; no detection, no parsing, no output.
//
// usage: quarrow-decompress-floor FILE...
// Exit status 1 if any file could not be opened or read.

#include <archive.h>
#include <archive_entry.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>

namespace {

constexpr std::size_t kImageSize = 901'120;
alignas(64) std::array<std::uint8_t, kImageSize> buffer;

bool readArchive(const char* path) {
    archive* reader = archive_read_new();
    if (std::string_view(path).ends_with(".zip")) {
        archive_read_support_format_zip_seekable(reader);
    } else {
        archive_read_support_filter_gzip(reader);
        archive_read_support_filter_bzip2(reader);
        archive_read_support_filter_xz(reader);
        archive_read_support_format_raw(reader);
    }
    bool ok = archive_read_open_filename(reader, path, 64 * 1024) == ARCHIVE_OK;
    archive_entry* entry = nullptr;
    while (ok && archive_read_next_header(reader, &entry) == ARCHIVE_OK) {
        for (;;) {
            const la_ssize_t got = archive_read_data(reader, buffer.data(), buffer.size());
            if (got < 0) {
                ok = false;
            }
            if (got <= 0) {
                break;
            }
        }
    }
    archive_read_free(reader);
    return ok;
}

}  // namespace

int main(int argc, char* argv[]) {
    int status = 0;
    for (const char* path : std::span(argv, static_cast<std::size_t>(argc)).subspan(1)) {
        if (!readArchive(path)) {
            std::fprintf(stderr, "quarrow-decompress-floor: %s: cannot read\n", path);
            status = 1;
        }
    }
    return status;
}
