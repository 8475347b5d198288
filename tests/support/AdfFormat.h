#pragma once
// The AmigaDOS double-density disk format as the tests know it, written down from the
// format's own description and not taken from the reader: a wrong offset in the reader
// then shows as a wrong listing instead of moving the fixtures along with it.

#include <cstddef>
#include <cstdint>

namespace quarrow::testing::adf {

inline constexpr std::size_t kBlockSize = 512;
inline constexpr std::int32_t kBlockCount = 1760;
inline constexpr std::size_t kImageSize = 901120;  // 1,760 blocks of 512 bytes
inline constexpr std::int32_t kBootBlock = 0;
inline constexpr std::int32_t kRootBlock = 880;

// Byte offsets within a header block (root, directory or file header).
inline constexpr std::size_t kHashTableOffset = 24;  // 72 longwords
inline constexpr std::size_t kHashTableSize = 72;
inline constexpr std::size_t kFileSizeOffset = 324;
inline constexpr std::size_t kNameLengthOffset = 432;
inline constexpr std::size_t kNameOffset = 433;
inline constexpr std::size_t kMaxNameLength = 30;
inline constexpr std::size_t kHashChainOffset = 496;
inline constexpr std::size_t kParentOffset = 500;
inline constexpr std::size_t kSecondaryTypeOffset = 508;

// Secondary types (ST_...): what a header block is.
inline constexpr std::int32_t kStRoot = 1;
inline constexpr std::int32_t kStUserDir = 2;
inline constexpr std::int32_t kStSoftLink = 3;
inline constexpr std::int32_t kStLinkDir = 4;
inline constexpr std::int32_t kStFile = -3;
inline constexpr std::int32_t kStLinkFile = -4;

constexpr bool isBlockInImage(std::int64_t block) { return block >= 0 && block < kBlockCount; }

}  // namespace quarrow::testing::adf
