#pragma once
// Bounds-checked, big-endian view of one 512-byte block of a disk image.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "quarrow/AdfLayout.h"

namespace quarrow {

// Reverses the byte order of one longword in place (image longwords are big-endian).
void swapLong(std::uint32_t& value);

// Turns four big-endian bytes into a host value.
std::uint32_t bigEndianLong(std::span<const std::uint8_t, 4> bytes);

class BlockView {
public:
    explicit BlockView(std::span<const std::uint8_t, layout::kBlockSize> bytes) : bytes_(bytes) {}

    std::uint8_t byteAt(std::size_t offset) const;
    std::uint32_t longAt(std::size_t offset) const;
    std::int32_t signedLongAt(std::size_t offset) const;
    // The bytes [offset, offset + count); throws std::out_of_range past the block.
    std::span<const std::uint8_t> bytes(std::size_t offset, std::size_t count) const;

    // A header's name: min(length byte, 30) bytes, ending early at a zero byte.
    std::string_view headerName() const;

private:
    std::span<const std::uint8_t, layout::kBlockSize> bytes_;
};

}  // namespace quarrow
