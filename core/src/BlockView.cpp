/*
 * Reads fields of one image block: the out_of_range error for a field outside it, and a header's
 * name taken from its length byte, capped at kMaxNameLength.
 */
#include "quarrow/BlockView.h"

#include <bit>
#include <cstring>
#include <stdexcept>

namespace quarrow {

void BlockView::throwOutsideBlock() { throw std::out_of_range("block field outside the block"); }

std::string_view BlockView::headerName() const {
    const std::size_t length = std::min<std::size_t>(byteAt(layout::kNameLengthOffset), layout::kMaxNameLength);
    const auto field = bytes(layout::kNameOffset, length);
    const auto* chars = reinterpret_cast<const char*>(field.data());
    const std::string_view name(chars, field.size());
    // A zero byte ends the name early; with none, the whole capped length is kept.
    return name.substr(0, name.find('\0'));
}

}  // namespace quarrow
