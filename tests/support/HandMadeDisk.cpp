#include "HandMadeDisk.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>

namespace quarrow::testing {
namespace {

struct Bytes {
    std::size_t offset;  // from the start of the image
    std::initializer_list<std::uint8_t> bytes;
};

// Block n starts at n * 512: block 880 at 0x6E000, 882 at 0x6E400, ..., 890 at 0x6F400.
// Within a header: 0x018 hash table (slot k at 0x018 + 4k), 0x144 size, 0x1B0 name length,
// 0x1B1 name, 0x1F0 next in hash chain, 0x1F4 parent, 0x1FC secondary type.
// Every longword is big-endian.
const Bytes kDisk[] = {
    // Block 0, boot block: "DOS", then boot code, some of it at 0x1B0.
    {0x00000, {'D', 'O', 'S', 0x00}},
    {0x001B0, {0x05, 'B', 'O', 'O', 'T', 'S'}},

    // Block 880, root.
    {0x6E018, {0x00, 0x00, 0x03, 0x72}},  // slot 0: 882 docs
    {0x6E090, {0x00, 0x00, 0x03, 0x76}},  // slot 30: 886 music
    {0x6E134, {0x00, 0x00, 0x03, 0x74}},  // slot 71: 884 notes
    {0x6E1B0, {0x04, 'H', 'a', 'n', 'd'}},
    {0x6E1FC, {0x00, 0x00, 0x00, 0x01}},  // ST_ROOT

    // Block 882, directory docs in the root.
    {0x6E42C, {0x00, 0x00, 0x03, 0x73}},  // slot 5: 883 readme
    {0x6E5B0, {0x04, 'd', 'o', 'c', 's'}},
    {0x6E5F4, {0x00, 0x00, 0x03, 0x70}},  // parent 880
    {0x6E5FC, {0x00, 0x00, 0x00, 0x02}},  // ST_USERDIR

    // Block 883, file readme in docs.
    {0x6E744, {0x00, 0x00, 0x04, 0xD2}},  // 1,234 bytes
    {0x6E7B0, {0x06, 'r', 'e', 'a', 'd', 'm', 'e'}},
    {0x6E7F0, {0x00, 0x00, 0x03, 0x7A}},  // next in chain: 890 lost
    {0x6E7F4, {0x00, 0x00, 0x03, 0x72}},  // parent 882 docs
    {0x6E7FC, {0xFF, 0xFF, 0xFF, 0xFD}},  // ST_FILE

    // Block 884, file notes in the root.
    {0x6E944, {0x00, 0x00, 0x00, 0x0C}},  // 12 bytes
    {0x6E9B0, {0x05, 'n', 'o', 't', 'e', 's'}},
    {0x6E9F0, {0x00, 0x00, 0x03, 0x75}},  // next in chain: 885 late
    {0x6E9F4, {0x00, 0x00, 0x03, 0x70}},  // parent 880
    {0x6E9FC, {0xFF, 0xFF, 0xFF, 0xFD}},  // ST_FILE

    // Block 885, file late in the root, behind notes.
    {0x6EBB0, {0x04, 'l', 'a', 't', 'e'}},
    {0x6EBF4, {0x00, 0x00, 0x03, 0x70}},  // parent 880
    {0x6EBFC, {0xFF, 0xFF, 0xFF, 0xFD}},  // ST_FILE

    // Block 886, directory music in the root.
    {0x6EC40, {0x00, 0x00, 0x03, 0x77}},  // slot 10: 887 old
    {0x6EDB0, {0x05, 'm', 'u', 's', 'i', 'c'}},
    {0x6EDF0, {0x00, 0x00, 0x03, 0x79}},  // next in chain: 889 zeta
    {0x6EDF4, {0x00, 0x00, 0x03, 0x70}},  // parent 880
    {0x6EDFC, {0x00, 0x00, 0x00, 0x02}},  // ST_USERDIR

    // Block 887, directory old in music.
    {0x6EE68, {0x00, 0x00, 0x03, 0x78}},  // slot 20: 888 song1
    {0x6EFB0, {0x03, 'o', 'l', 'd'}},
    {0x6EFF4, {0x00, 0x00, 0x03, 0x76}},  // parent 886 music
    {0x6EFFC, {0x00, 0x00, 0x00, 0x02}},  // ST_USERDIR

    // Block 888, file song1 in old.
    {0x6F1B0, {0x05, 's', 'o', 'n', 'g', '1'}},
    {0x6F1F4, {0x00, 0x00, 0x03, 0x77}},  // parent 887 old
    {0x6F1FC, {0xFF, 0xFF, 0xFF, 0xFD}},  // ST_FILE

    // Block 889, file zeta in the root, behind music.
    {0x6F3B0, {0x04, 'z', 'e', 't', 'a'}},
    {0x6F3F4, {0x00, 0x00, 0x03, 0x70}},  // parent 880
    {0x6F3FC, {0xFF, 0xFF, 0xFF, 0xFD}},  // ST_FILE

    // Block 890, file lost, in docs' chain but with parent pointer 0.
    {0x6F5B0, {0x04, 'l', 'o', 's', 't'}},
    {0x6F5FC, {0xFF, 0xFF, 0xFF, 0xFD}},  // ST_FILE
};

}  // namespace

std::vector<std::uint8_t> handMadeDisk() {
    std::vector<std::uint8_t> image(901120, 0);
    for (const Bytes& field : kDisk) {
        std::copy(field.bytes.begin(), field.bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(field.offset));
    }
    return image;
}

}  // namespace quarrow::testing
