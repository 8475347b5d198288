#pragma once
// Builds AmigaDOS (OFS) double-density disk images in memory: a boot block, a root block
// with a valid bitmap, directories, files with data blocks, links, and checksums, so that
// other ADF tools read them too. Low-level setters let tests damage any field.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "AdfFormat.h"
// Not used by the builder, which writes by AdfFormat.h alone; kept for the window tests,
// the benchmark and the fuzz seeds, which name blocks through the reader's layout.
#include "quarrow/AdfLayout.h"

namespace quarrow::testing {

class ImageBuilder {
public:
    // A freshly formatted disk with the given label.
    explicit ImageBuilder(std::string_view label = "Empty");
    // An image of zero bytes only: not a DOS disk.
    static ImageBuilder blank();

    // High-level: entries are hashed into their directory as AmigaDOS does,
    // colliding names chained at the end of their bucket. Each returns the header block.
    std::int32_t addDirectory(std::int32_t parent, std::string_view name);
    std::int32_t addFile(std::int32_t parent, std::string_view name, std::int32_t size = 0);
    std::int32_t addSoftLink(std::int32_t parent, std::string_view name, std::string_view target);
    std::int32_t addHardLink(std::int32_t parent, std::string_view name, std::int32_t target);
    void setLabel(std::string_view label);

    // Low-level: any field of any block, in the image's big-endian byte order.
    std::int32_t allocateBlock();
    void setLong(std::int32_t block, std::size_t offset, std::uint32_t value);
    void setByte(std::int32_t block, std::size_t offset, std::uint8_t value);
    std::uint32_t longAt(std::int32_t block, std::size_t offset) const;
    // Writes the name bytes at offset 433 and the given length byte at 432.
    void setRawName(std::int32_t block, std::string_view bytes, std::uint8_t lengthByte);
    void setSecondaryType(std::int32_t block, std::int32_t type);
    void setHashSlot(std::int32_t directory, std::size_t slot, std::uint32_t target);
    void setNextInChain(std::int32_t block, std::uint32_t next);
    void setParent(std::int32_t block, std::uint32_t parent);
    // Makes a header block of the given secondary type with a name, outside any directory.
    std::int32_t addLooseHeader(std::int32_t type, std::string_view name, std::int32_t parent);
    void fillBlock(std::int32_t block, std::uint8_t value);

    // The image with checksums brought up to date.
    std::vector<std::uint8_t> bytes() const;
    void writeTo(const std::filesystem::path& path) const;

    // AmigaDOS's hash of a name into one of the 72 slots (case-insensitive).
    static std::size_t hashSlot(std::string_view name);

private:
    struct Blank {};
    explicit ImageBuilder(Blank);
    void makeHeader(std::int32_t block, std::int32_t type, std::string_view name, std::int32_t parent);
    void linkIntoDirectory(std::int32_t directory, std::int32_t block, std::string_view name);
    void markUsed(std::int32_t block);
    std::size_t offsetOf(std::int32_t block, std::size_t offset) const;

    std::vector<std::uint8_t> image_;
    std::vector<bool> used_;
    std::vector<std::int32_t> checksummed_;  // header and data blocks: checksum at offset 20
    std::int32_t nextFree_ = adf::kRootBlock + 2;
    bool formatted_ = true;
};

}  // namespace quarrow::testing
