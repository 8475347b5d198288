#include "quarrow/collection/Content.h"

#include <algorithm>
#include <string_view>

namespace quarrow::collection {
namespace {

bool hasAt(std::span<const std::uint8_t> bytes, std::size_t offset, std::string_view magic) {
    if (bytes.size() < offset + magic.size()) {
        return false;
    }
    return std::equal(magic.begin(), magic.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

bool isDigit1To9(std::uint8_t byte) { return byte >= '1' && byte <= '9'; }

// LhA: a header's method id such as "-lh5-" or "-lzs-" at offset 2.
bool isLha(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 7 || bytes[2] != '-' || bytes[3] != 'l' || bytes[6] != '-') {
        return false;
    }
    return bytes[4] == 'h' || bytes[4] == 'z';
}

}  // namespace

Content detectContent(std::span<const std::uint8_t> start) {
    using namespace std::string_view_literals;
    if (hasAt(start, 0, "PK\x03\x04"sv) || hasAt(start, 0, "PK\x05\x06"sv)) {
        return Content::Zip;
    }
    if (hasAt(start, 0, "7z\xBC\xAF\x27\x1C"sv)) {
        return Content::SevenZip;
    }
    // Method 8 (deflate) is the only one gzip defines.
    if (hasAt(start, 0, "\x1F\x8B\x08"sv)) {
        return Content::Gzip;
    }
    // "BZh", the block size, then a block's or the stream end's magic.
    if (hasAt(start, 0, "BZh"sv) && start.size() > 3 && isDigit1To9(start[3]) &&
        (hasAt(start, 4, "\x31\x41\x59\x26\x53\x59"sv) || hasAt(start, 4, "\x17\x72\x45\x38\x50\x90"sv))) {
        return Content::Bzip2;
    }
    if (hasAt(start, 0, "\xFD" "7zXZ\x00"sv)) {
        return Content::Xz;
    }
    // A DMS file: a disk's packed cylinders.
    if (hasAt(start, 0, "DMS!"sv)) {
        return Content::Dms;
    }
    if (isLha(start)) {
        return Content::Lha;
    }
    // POSIX ("ustar\0") and GNU ("ustar  ") headers.
    if (hasAt(start, 257, "ustar"sv)) {
        return Content::Tar;
    }
    return Content::Image;
}

}  // namespace quarrow::collection
