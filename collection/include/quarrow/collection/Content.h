#pragma once
// What a file holds, told by its first bytes alone, never by its name.

#include <cstddef>
#include <cstdint>
#include <span>

namespace quarrow::collection {

enum class Content { Image, Zip, SevenZip, Lha, Tar, Gzip, Bzip2, Xz, Dms };

// Bytes of a file's start that detectContent looks at (tar's magic ends at 262).
inline constexpr std::size_t kDetectBytes = 512;

// Anything that is not a known archive, compressed stream or DMS file is an image.
Content detectContent(std::span<const std::uint8_t> start);

inline bool isCompressedStream(Content content) {
    return content == Content::Gzip || content == Content::Bzip2 || content == Content::Xz;
}

}  // namespace quarrow::collection
