/*
 * Builds an OFS disk image in a byte vector: every setter goes through offsetOf, which checks the
 * block and offset, and writes big-endian values into 512-byte blocks. The label constructor
 * formats the boot block and root. The add methods take blocks from a round-robin cursor, write
 * header fields through makeHeader and hang the entry on its parent's hash chain. Each header or
 * data block made is recorded in checksummed_, but no checksum is computed until bytes(), which
 * fills in the bitmap, those checksums and the boot checksum on a copy, so setters may be called
 * in any order before it.
 */
#include "ImageBuilder.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <stdexcept>

namespace quarrow::testing {
namespace {

using namespace adf;

// The bitmap occupies the block right after the root, and the constructor points the root's bitmap
// page list at it.
constexpr std::int32_t kBitmapBlock = kRootBlock + 1;
constexpr std::uint32_t kPrimaryHeader = 2;
constexpr std::uint32_t kPrimaryData = 8;
// Offset of the checksum longword in header and data blocks; bytes() zeroes it before summing so
// the old value does not count.
constexpr std::size_t kChecksumOffset = 20;
constexpr std::size_t kHeaderKeyOffset = 4;
constexpr std::size_t kHighSeqOffset = 8;
constexpr std::size_t kTableSizeOffset = 12;
constexpr std::size_t kFirstDataOffset = 16;
constexpr std::size_t kBitmapFlagOffset = 312;
constexpr std::size_t kBitmapPagesOffset = 316;
constexpr std::size_t kDaysOffset = 420;
constexpr std::size_t kDiskChangedDaysOffset = 472;
constexpr std::size_t kCreatedDaysOffset = 484;
constexpr std::size_t kHardLinkTargetOffset = 468;
constexpr std::size_t kSoftLinkPathOffset = 24;
constexpr std::size_t kDataSeqOffset = 8;
constexpr std::size_t kDataSizeOffset = 12;
constexpr std::size_t kDataNextOffset = 16;
constexpr std::size_t kDataHeaderSize = 24;
constexpr std::size_t kOfsDataBytes = kBlockSize - kDataHeaderSize;  // 488
constexpr std::uint32_t kDosType = 0x444F5300;                      // "DOS\0": OFS
constexpr std::uint32_t kSomeDay = 7000;                             // 1997-03-01

// Adds count big-endian longwords from start, wrapping modulo 2^32; with count 1 it simply reads
// one longword, which is how longAt and the bitmap update read values. Indexing is unchecked, so
// start + 4 * count must lie within the image.
std::uint32_t sumLongs(const std::vector<std::uint8_t>& image, std::size_t start, std::size_t count) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = start + 4 * i;
        sum += static_cast<std::uint32_t>(image[at]) << 24 | static_cast<std::uint32_t>(image[at + 1]) << 16 |
               static_cast<std::uint32_t>(image[at + 2]) << 8 | static_cast<std::uint32_t>(image[at + 3]);
    }
    return sum;
}

// Big-endian store; at() throws std::out_of_range if any of the four bytes falls past the end of
// the image.
void putLong(std::vector<std::uint8_t>& image, std::size_t at, std::uint32_t value) {
    image.at(at) = static_cast<std::uint8_t>(value >> 24);
    image.at(at + 1) = static_cast<std::uint8_t>(value >> 16);
    image.at(at + 2) = static_cast<std::uint8_t>(value >> 8);
    image.at(at + 3) = static_cast<std::uint8_t>(value);
}

// Sums the 256 longwords of blocks 0 and 1 with end-around carry, e.g. 0xFFFFFFFF + 2 wraps to 1
// with a carry and becomes 2, then complements the total. The longword at offset 4 must already be
// zero, as bytes() makes it.
std::uint32_t bootChecksum(const std::vector<std::uint8_t>& image) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < 2 * kBlockSize / 4; ++i) {
        const std::uint32_t value = sumLongs(image, 4 * i, 1);
        const std::uint32_t before = sum;
        sum += value;
        if (sum < before) {
            ++sum;  // carry wraps around
        }
    }
    return ~sum;
}

}  // namespace

// One used_ flag per block, none set; formatted_ false makes bytes() return the image with no
// bitmap or checksums added.
ImageBuilder::ImageBuilder(Blank) : image_(kImageSize, 0), used_(static_cast<std::size_t>(kBlockCount), false) {
    formatted_ = false;
}

ImageBuilder ImageBuilder::blank() { return ImageBuilder(Blank{}); }

// Root and bitmap are marked used so allocateBlock never hands them out. Only the root goes into
// checksummed_, because bytes() gives the bitmap its own checksum.
ImageBuilder::ImageBuilder(std::string_view label) : ImageBuilder(Blank{}) {
    formatted_ = true;
    setLong(kBootBlock, 0, kDosType);
    setLong(kRootBlock, 0, kPrimaryHeader);
    setLong(kRootBlock, kTableSizeOffset, kHashTableSize);
    setLong(kRootBlock, kBitmapFlagOffset, 0xFFFFFFFF);
    setLong(kRootBlock, kBitmapPagesOffset, kBitmapBlock);
    setLong(kRootBlock, kDaysOffset, kSomeDay);
    setLong(kRootBlock, kDiskChangedDaysOffset, kSomeDay);
    setLong(kRootBlock, kCreatedDaysOffset, kSomeDay);
    setSecondaryType(kRootBlock, kStRoot);
    setLabel(label);
    markUsed(kRootBlock);
    markUsed(kBitmapBlock);
    checksummed_.push_back(kRootBlock);
}

// Throws for a block outside the image or an offset of 512 or more; otherwise, e.g., block 880
// offset 20 maps to 880 * 512 + 20 = 450580.
std::size_t ImageBuilder::offsetOf(std::int32_t block, std::size_t offset) const {
    if (!isBlockInImage(block) || offset >= kBlockSize) {
        throw std::out_of_range("ImageBuilder: field outside the image");
    }
    return static_cast<std::size_t>(block) * kBlockSize + offset;
}

void ImageBuilder::setLong(std::int32_t block, std::size_t offset, std::uint32_t value) {
    putLong(image_, offsetOf(block, offset), value);
}

void ImageBuilder::setByte(std::int32_t block, std::size_t offset, std::uint8_t value) {
    image_.at(offsetOf(block, offset)) = value;
}

std::uint32_t ImageBuilder::longAt(std::int32_t block, std::size_t offset) const {
    return sumLongs(image_, offsetOf(block, offset), 1);
}

// The length byte keeps the size modulo 256, so a 300-byte label records 44.
void ImageBuilder::setLabel(std::string_view label) {
    // A label may be longer than the name field: it then runs on into the following bytes.
    setByte(kRootBlock, kNameLengthOffset, static_cast<std::uint8_t>(label.size()));
    const std::size_t start = offsetOf(kRootBlock, kNameOffset);
    std::copy(label.begin(), label.end(), image_.begin() + static_cast<std::ptrdiff_t>(start));
}

// Lets tests store a length byte that disagrees with the bytes. The whole 30-byte field is
// rewritten, zero-padded, so no bytes of an earlier, longer name remain.
void ImageBuilder::setRawName(std::int32_t block, std::string_view bytes, std::uint8_t lengthByte) {
    if (bytes.size() > kMaxNameLength) {
        throw std::invalid_argument("ImageBuilder: a name field holds 30 bytes");
    }
    for (std::size_t i = 0; i < kMaxNameLength; ++i) {
        setByte(block, kNameOffset + i, i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) : 0);
    }
    setByte(block, kNameLengthOffset, lengthByte);
}

void ImageBuilder::setSecondaryType(std::int32_t block, std::int32_t type) {
    setLong(block, kSecondaryTypeOffset, static_cast<std::uint32_t>(type));
}

void ImageBuilder::setHashSlot(std::int32_t directory, std::size_t slot, std::uint32_t target) {
    if (slot >= kHashTableSize) {
        throw std::out_of_range("ImageBuilder: hash slot");
    }
    setLong(directory, kHashTableOffset + 4 * slot, target);
}

void ImageBuilder::setNextInChain(std::int32_t block, std::uint32_t next) { setLong(block, kHashChainOffset, next); }

void ImageBuilder::setParent(std::int32_t block, std::uint32_t parent) { setLong(block, kParentOffset, parent); }

// Overwrites the block's checksum too; if the block is in checksummed_, bytes() still recomputes
// it.
void ImageBuilder::fillBlock(std::int32_t block, std::uint8_t value) {
    const std::size_t start = offsetOf(block, 0);
    std::fill_n(image_.begin() + static_cast<std::ptrdiff_t>(start), kBlockSize, value);
}

void ImageBuilder::markUsed(std::int32_t block) { used_.at(static_cast<std::size_t>(block)) = true; }

// Walks from nextFree_ (first root + 2), wrapping to 2 after the last block so blocks 0 and 1 are
// never returned; after one full lap of used blocks it throws.
std::int32_t ImageBuilder::allocateBlock() {
    for (std::int32_t tries = 0; tries < kBlockCount; ++tries) {
        const std::int32_t candidate = nextFree_;
        nextFree_ = nextFree_ + 1 >= kBlockCount ? 2 : nextFree_ + 1;
        if (!used_.at(static_cast<std::size_t>(candidate))) {
            markUsed(candidate);
            return candidate;
        }
    }
    throw std::length_error("ImageBuilder: the disk is full");
}

// Starts from the length, then per upper-cased byte hash = (hash * 13 + c) & 0x7FF, then modulo
// the table size. For "a": 1 * 13 + 65 = 78, and 78 % 72 = 6; "A" gives the same slot.
std::size_t ImageBuilder::hashSlot(std::string_view name) {
    std::uint32_t hash = static_cast<std::uint32_t>(name.size());
    for (const char c : name) {
        hash = (hash * 13 + static_cast<std::uint32_t>(std::toupper(static_cast<unsigned char>(c)))) & 0x7FF;
    }
    return hash % kHashTableSize;
}

// The stored name is cut to 30 bytes and its length byte clamped to match; the parent is written
// as given, unchecked.
void ImageBuilder::makeHeader(std::int32_t block, std::int32_t type, std::string_view name, std::int32_t parent) {
    setLong(block, 0, kPrimaryHeader);
    setLong(block, kHeaderKeyOffset, static_cast<std::uint32_t>(block));
    setLong(block, kDaysOffset, kSomeDay);
    setRawName(block, name.substr(0, kMaxNameLength), static_cast<std::uint8_t>(std::min(name.size(), kMaxNameLength)));
    setParent(block, static_cast<std::uint32_t>(parent));
    setSecondaryType(block, type);
    checksummed_.push_back(block);
}

// The header is allocated and named but sits in no hash table, so it is reachable only if a test
// links it by hand.
std::int32_t ImageBuilder::addLooseHeader(std::int32_t type, std::string_view name, std::int32_t parent) {
    const std::int32_t block = allocateBlock();
    makeHeader(block, type, name, parent);
    return block;
}

// Hashes the same truncated name makeHeader stored. An empty slot takes the block directly;
// otherwise the block is appended after the chain's last entry, so earlier entries keep their
// places. The chain must end in 0, or the walk never stops; duplicates are not checked.
void ImageBuilder::linkIntoDirectory(std::int32_t directory, std::int32_t block, std::string_view name) {
    const std::size_t slot = hashSlot(name.substr(0, kMaxNameLength));
    std::uint32_t head = longAt(directory, kHashTableOffset + 4 * slot);
    if (head == 0) {
        setHashSlot(directory, slot, static_cast<std::uint32_t>(block));
        return;
    }
    auto last = static_cast<std::int32_t>(head);
    for (std::uint32_t next = longAt(last, kHashChainOffset); next != 0; next = longAt(last, kHashChainOffset)) {
        last = static_cast<std::int32_t>(next);
    }
    setNextInChain(last, static_cast<std::uint32_t>(block));
}

std::int32_t ImageBuilder::addDirectory(std::int32_t parent, std::string_view name) {
    const std::int32_t block = addLooseHeader(kStUserDir, name, parent);
    linkIntoDirectory(parent, block, name);
    return block;
}

std::int32_t ImageBuilder::addFile(std::int32_t parent, std::string_view name, std::int32_t size) {
    const std::int32_t block = addLooseHeader(kStFile, name, parent);
    setLong(block, kFileSizeOffset, static_cast<std::uint32_t>(size));
    // Data blocks, as OFS keeps them, for files that fit the header's own table.
    const std::size_t dataBlocks = (static_cast<std::size_t>(std::max(size, 0)) + kOfsDataBytes - 1) / kOfsDataBytes;
    // Blocks hold 488 bytes each: 1000 bytes need (1000 + 487) / 488 = 3 blocks carrying 488, 488
    // and 24. Sizes of zero or below, or needing more than 72 blocks, get a header with only the
    // size field.
    if (dataBlocks > 0 && dataBlocks <= kHashTableSize) {
        std::int32_t previous = 0;
        std::size_t left = static_cast<std::size_t>(size);
        for (std::size_t i = 0; i < dataBlocks; ++i) {
            const std::int32_t data = allocateBlock();
            const std::size_t here = std::min(left, kOfsDataBytes);
            left -= here;
            setLong(data, 0, kPrimaryData);
            setLong(data, kHeaderKeyOffset, static_cast<std::uint32_t>(block));
            setLong(data, kDataSeqOffset, static_cast<std::uint32_t>(i + 1));
            setLong(data, kDataSizeOffset, static_cast<std::uint32_t>(here));
            for (std::size_t b = 0; b < here; ++b) {
                // Byte b of block i is 'a' + (b + i) mod 26, so each block's content differs: the
                // third block (i = 2) starts with 'c'.
                setByte(data, kDataHeaderSize + b, static_cast<std::uint8_t>('a' + (b + i) % 26));
            }
            checksummed_.push_back(data);
            // The header lists data blocks from the end of its table backwards.
            setLong(block, kHashTableOffset + 4 * (kHashTableSize - 1 - i), static_cast<std::uint32_t>(data));
            // The first data block is recorded at header offset 16; each later one is reached
            // through the previous block's next field, and the last block's next stays 0.
            if (previous != 0) {
                setLong(previous, kDataNextOffset, static_cast<std::uint32_t>(data));
            } else {
                setLong(block, kFirstDataOffset, static_cast<std::uint32_t>(data));
            }
            previous = data;
        }
        // The high sequence equals the number of table entries written.
        setLong(block, kHighSeqOffset, static_cast<std::uint32_t>(dataBlocks));
    }
    linkIntoDirectory(parent, block, name);
    return block;
}

// At most 288 path bytes are copied from offset 24; the rest of the field keeps what the block
// held, zeros on a freshly allocated block.
std::int32_t ImageBuilder::addSoftLink(std::int32_t parent, std::string_view name, std::string_view target) {
    const std::int32_t block = addLooseHeader(kStSoftLink, name, parent);
    for (std::size_t i = 0; i < target.size() && i < 288; ++i) {
        setByte(block, kSoftLinkPathOffset + i, static_cast<std::uint8_t>(target[i]));
    }
    linkIntoDirectory(parent, block, name);
    return block;
}

std::int32_t ImageBuilder::addHardLink(std::int32_t parent, std::string_view name, std::int32_t target) {
    // Reads the target's type from the image now, so the target must already be written; a
    // directory yields a directory link, anything else a file link.
    const auto targetType = static_cast<std::int32_t>(longAt(target, kSecondaryTypeOffset));
    const std::int32_t type = targetType == kStUserDir ? kStLinkDir : kStLinkFile;
    const std::int32_t block = addLooseHeader(type, name, parent);
    setLong(block, kHardLinkTargetOffset, static_cast<std::uint32_t>(target));
    linkIntoDirectory(parent, block, name);
    return block;
}

// Works on a copy, so the builder's state is untouched and bytes() can be called again after
// further changes.
std::vector<std::uint8_t> ImageBuilder::bytes() const {
    std::vector<std::uint8_t> image = image_;
    if (!formatted_) {
        return image;
    }
    // Bitmap: a set bit is a free block, from block 2 on.
    const std::size_t bitmapStart = offsetOf(kBitmapBlock, 0);
    std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(bitmapStart), kBlockSize, std::uint8_t{0});
    // Block b maps to bit b - 2, in the longword after the checksum, least significant bit first:
    // block 882 is bit 880, longword 27 at bitmap offset 4 + 108 = 112, bit 16.
    for (std::int32_t b = 2; b < kBlockCount; ++b) {
        if (!used_[static_cast<std::size_t>(b)]) {
            const auto bit = static_cast<std::size_t>(b - 2);
            const std::size_t at = bitmapStart + 4 + 4 * (bit / 32);
            putLong(image, at, sumLongs(image, at, 1) | (1u << (bit % 32)));
        }
    }
    // Computed after all bits are set: the negated sum of the other 127 longwords makes the whole
    // bitmap block sum to zero.
    putLong(image, bitmapStart, 0u - sumLongs(image, bitmapStart + 4, kBlockSize / 4 - 1));

    for (const std::int32_t block : checksummed_) {
        const std::size_t start = offsetOf(block, 0);
        putLong(image, start + kChecksumOffset, 0);
        // The negated sum of all 128 longwords, with the checksum zeroed, makes the block sum to
        // zero.
        putLong(image, start + kChecksumOffset, 0u - sumLongs(image, start, kBlockSize / 4));
    }
    // Zeroed first because bootChecksum sums the checksum longword as well.
    putLong(image, 4, 0);
    putLong(image, 4, bootChecksum(image));
    return image;
}

// Opens with truncation, so an existing file is replaced; a failed open or write surfaces through
// the stream state and throws with the path.
void ImageBuilder::writeTo(const std::filesystem::path& path) const {
    const std::vector<std::uint8_t> image = bytes();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    if (!out) {
        throw std::runtime_error("ImageBuilder: cannot write " + path.string());
    }
}

}  // namespace quarrow::testing
