#pragma once
// A small AmigaDOS disk written out byte by byte, without the image builder, so that its
// bytes stand where the format puts them whatever any other code thinks.

#include <cstdint>
#include <vector>

namespace quarrow::testing {

// Label "Hand". The tree, with each entry's header block:
//   root 880: docs (882, slot 0), music (886, slot 30), notes (884, slot 71)
//     docs 882: readme (883, 1,234 bytes), then lost (890, parent pointer 0) in its chain
//     music 886, whose own chain goes on to zeta (889, in the root)
//       old 887: song1 (888)
//     notes 884, whose chain goes on to late (885)
// The boot block holds boot code where a header keeps its name, so that a parent pointer
// 0 read as block 0 would show as a prefix.
std::vector<std::uint8_t> handMadeDisk();

}  // namespace quarrow::testing
