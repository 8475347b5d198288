#pragma once
// Bounds-checked, big-endian view of one 512-byte block of a disk image.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "quarrow/AdfLayout.h"

namespace quarrow {

// Reverses the byte order of one longword in place (image longwords are big-endian).
inline void swapLong(std::uint32_t& value) {
    value = ((value & 0x000000FFu) << 24) | ((value & 0x0000FF00u) << 8) | ((value & 0x00FF0000u) >> 8) |
            ((value & 0xFF000000u) >> 24);
}

// Turns four big-endian bytes into a host value.
inline std::uint32_t bigEndianLong(std::span<const std::uint8_t, 4> bytes) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data(), sizeof value);
    if constexpr (std::endian::native == std::endian::little) {
        swapLong(value);
    }
    return value;
}

class BlockView {
public:
    explicit BlockView(std::span<const std::uint8_t, layout::kBlockSize> bytes) : bytes_(bytes) {}

    // Defined here so that the directory walk's many field reads are inlined.
    std::uint8_t byteAt(std::size_t offset) const { return bytes(offset, 1)[0]; }
    std::uint32_t longAt(std::size_t offset) const { return bigEndianLong(bytes(offset, 4).first<4>()); }
    std::int32_t signedLongAt(std::size_t offset) const { return std::bit_cast<std::int32_t>(longAt(offset)); }
    // The bytes [offset, offset + count); throws std::out_of_range past the block.
    std::span<const std::uint8_t> bytes(std::size_t offset, std::size_t count) const {
        if (offset > bytes_.size() || count > bytes_.size() - offset) {
            throwOutsideBlock();
        }
        return bytes_.subspan(offset, count);
    }

    // A header's name: min(length byte, 30) bytes, ending early at a zero byte.
    std::string_view headerName() const;

private:
    [[noreturn]] static void throwOutsideBlock();
    std::span<const std::uint8_t, layout::kBlockSize> bytes_;
};

}  // namespace quarrow
