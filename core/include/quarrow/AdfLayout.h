#pragma once
// Geometry and header-block field offsets of an AmigaDOS double-density disk.

#include <cstddef>
#include <cstdint>

namespace quarrow::layout {

inline constexpr std::size_t kBlockSize = 512;
inline constexpr std::int32_t kBlockCount = 1760;
inline constexpr std::size_t kImageSize = kBlockSize * static_cast<std::size_t>(kBlockCount);  // 901,120
inline constexpr std::int32_t kBootBlock = 0;
inline constexpr std::int32_t kLastBootBlock = 1;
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

// Secondary types: what a header block is.
inline constexpr std::int32_t kTypeRoot = 1;
inline constexpr std::int32_t kTypeDirectory = 2;
inline constexpr std::int32_t kTypeSoftLink = 3;
inline constexpr std::int32_t kTypeHardLinkDirectory = 4;
inline constexpr std::int32_t kTypeHardLinkFile = -4;
inline constexpr std::int32_t kTypeFile = -3;

constexpr bool isBlockInImage(std::int64_t block) { return block >= 0 && block < kBlockCount; }

}  // namespace quarrow::layout
