#include "quarrow/BlockView.h"

#include <bit>
#include <cstring>
#include <stdexcept>

namespace quarrow {

void swapLong(std::uint32_t& value) {
    value = ((value & 0x000000FFu) << 24) | ((value & 0x0000FF00u) << 8) |
            ((value & 0x00FF0000u) >> 8) | ((value & 0xFF000000u) >> 24);
}

std::uint32_t bigEndianLong(std::span<const std::uint8_t, 4> bytes) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data(), sizeof value);
    if constexpr (std::endian::native == std::endian::little) {
        swapLong(value);
    }
    return value;
}

std::span<const std::uint8_t> BlockView::bytes(std::size_t offset, std::size_t count) const {
    if (offset > bytes_.size() || count > bytes_.size() - offset) {
        throw std::out_of_range("block field outside the block");
    }
    return bytes_.subspan(offset, count);
}

std::uint8_t BlockView::byteAt(std::size_t offset) const { return bytes(offset, 1)[0]; }

std::uint32_t BlockView::longAt(std::size_t offset) const {
    return bigEndianLong(bytes(offset, 4).first<4>());
}

std::int32_t BlockView::signedLongAt(std::size_t offset) const {
    return std::bit_cast<std::int32_t>(longAt(offset));
}

std::string_view BlockView::headerName() const {
    const std::size_t length = std::min<std::size_t>(byteAt(layout::kNameLengthOffset), layout::kMaxNameLength);
    const auto field = bytes(layout::kNameOffset, length);
    const auto* chars = reinterpret_cast<const char*>(field.data());
    const std::string_view name(chars, field.size());
    return name.substr(0, name.find('\0'));
}

}  // namespace quarrow
