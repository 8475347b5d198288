#include "quarrow/ADF_file_routines.h"

#include "ReaderMemory.h"

#include <algorithm>
#include <compare>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace quarrow {
namespace {

using namespace layout;

std::string_view kindText(std::int32_t block, std::int32_t secondaryType) {
    switch (secondaryType) {
    case kTypeRoot:
        return kind::kRoot;
    case kTypeDirectory:
        return kind::kDirectory;
    case kTypeSoftLink:
        return kind::kSoftLink;
    case kTypeHardLinkDirectory:
    case kTypeHardLinkFile:
        return kind::kHardLink;
    case kTypeFile:
        return kind::kFile;
    default:
        return block >= kBootBlock && block <= kLastBootBlock ? kind::kBoot : kind::kData;
    }
}

// Asks for the cache lines of a header's size, name, chain, parent and type fields before
// the walk reaches it: the kernel's copy of the image has mostly left the nearer caches by
// then, and the misses on the headers that one hash table names can overlap.
void prefetchHeader(std::span<const std::uint8_t, kImageSize> image, std::int32_t block) {
    if (isBlockInImage(block)) {
        const auto header = image.subspan(static_cast<std::size_t>(block) * kBlockSize, kBlockSize);
        __builtin_prefetch(&header[kFileSizeOffset]);
        __builtin_prefetch(&header[kNameOffset]);
        __builtin_prefetch(&header[kSecondaryTypeOffset]);
    }
}

char16_t widenLatin1(char c) { return static_cast<char16_t>(static_cast<unsigned char>(c)); }

// Eight bytes read as one number, the first byte most significant.
std::uint64_t bigEndianWord(std::span<const std::uint8_t, 8> bytes) {
    std::uint64_t word = 0;
    for (const std::uint8_t byte : bytes) {
        word = word << 8 | byte;
    }
    return word;
}

bool isLink(std::int32_t secondaryType) {
    return secondaryType == kTypeSoftLink || secondaryType == kTypeHardLinkDirectory ||
           secondaryType == kTypeHardLinkFile;
}

}  // namespace

TADFlib::TADFlib() : TADFlib(KeyCollator()) {}

TADFlib::TADFlib(KeyCollator collator) : collator_(std::move(collator)) {
    clearFile();
}

TADFlib::~TADFlib() = default;

void* TADFlib::operator new(std::size_t size, std::align_val_t alignment) {
    return allocateReaderMemory(size, static_cast<std::size_t>(alignment));
}

void TADFlib::operator delete(void* memory, std::size_t size, std::align_val_t alignment) noexcept {
    releaseReaderMemory(memory, size, static_cast<std::size_t>(alignment));
}

BlockView TADFlib::block(std::int32_t number) const {
    if (!isBlockInImage(number)) {
        throw std::out_of_range("block outside the image");
    }
    const auto index = static_cast<std::size_t>(number);
    return BlockView(std::span(image_).subspan(index * kBlockSize).first<kBlockSize>());
}

std::int32_t TADFlib::secondaryType(std::int32_t number) const {
    return block(number).signedLongAt(kSecondaryTypeOffset);
}

void TADFlib::zeroDirtyBytes() const {
    std::fill_n(image_.begin(), dirtyBytes_, std::uint8_t{0});
    dirtyBytes_ = 0;
}

// Zeroes what an earlier image left at and past start; the bytes before start are about
// to be overwritten by the new image.
void TADFlib::zeroBytesFrom(std::size_t start) const {
    if (dirtyBytes_ > start) {
        std::fill(image_.begin() + static_cast<std::ptrdiff_t>(start),
                  image_.begin() + static_cast<std::ptrdiff_t>(dirtyBytes_), std::uint8_t{0});
        dirtyBytes_ = start;
    }
}

std::span<const std::uint8_t, layout::kImageSize> TADFlib::image() const {
    if (!loaded_) {
        zeroDirtyBytes();
    }
    return image_;
}

void TADFlib::clearFile() {
    // The old bytes stay until the next load overwrites them (or image() is asked for):
    // zeroing them here as well would write the whole image twice per file.
    loaded_ = false;
    fileName_.clear();
    fileCount_ = 0;
}

void TADFlib::loadFile(const std::string& path, FileListing listing) {
    startLoad(path);
    // The system takes a name only up to a zero byte: such a path would open another file.
    if (path.find('\0') != std::string::npos) {
        throw IoError::invalidFilename();
    }
    readImageFile(path);
    finishLoad(listing);
}

void TADFlib::loadImage(const std::string& path, std::span<const std::uint8_t> bytes, FileListing listing) {
    startLoad(path);
    const std::size_t count = std::min(bytes.size(), kImageSize);
    zeroBytesFrom(count);
    std::copy_n(bytes.begin(), count, image_.begin());
    dirtyBytes_ = count;
    finishLoad(listing);
}

void TADFlib::startLoad(const std::string& path) {
    if (loaded_) {
        clearFile();
    }
    fileName_ = path;
}

void TADFlib::finishLoad(FileListing listing) {
    loaded_ = true;
    buildFileList(listing);
}

void TADFlib::buildFileList(FileListing listing) {
    fileCount_ = 0;
    order_.clear();
    if (listing == FileListing::Skip) {
        return;
    }
    walked_.reset();
    scanBlock(kRootBlock);
    sortFileList();
}

// Walks the tree depth first in the order a recursive walk would take: a directory's
// hash slots 0..71, then its own chain; a file's chain before the file itself. Each block
// is walked once, pointers outside the image are skipped, and links are passed over
// while their chain is still followed.
void TADFlib::scanBlock(std::int32_t start) {
    pending_.clear();
    pending_.push_back({start, false});
    while (!pending_.empty()) {
        const WalkStep step = pending_.back();
        pending_.pop_back();
        if (step.addEntry) {
            addFileEntry(step.block);
            continue;
        }
        if (!isBlockInImage(step.block) || walked_.test(static_cast<std::size_t>(step.block))) {
            continue;
        }
        walked_.set(static_cast<std::size_t>(step.block));

        const BlockView header = block(step.block);
        const std::int32_t type = header.signedLongAt(kSecondaryTypeOffset);
        const auto nextInChain = header.signedLongAt(kHashChainOffset);
        if (type == kTypeRoot || type == kTypeDirectory) {
            if (nextInChain != 0) {
                pending_.push_back({nextInChain, false});
            }
            for (std::size_t slot = kHashTableSize; slot-- > 0;) {
                const auto entry = header.signedLongAt(kHashTableOffset + 4 * slot);
                if (entry != 0) {
                    prefetchHeader(image_, entry);
                    pending_.push_back({entry, false});
                }
            }
        } else if (type == kTypeFile) {
            pending_.push_back({step.block, true});
            if (nextInChain != 0) {
                pending_.push_back({nextInChain, false});
            }
        } else if (isLink(type) && nextInChain != 0) {
            pending_.push_back({nextInChain, false});
        }
    }
}

void TADFlib::addFileEntry(std::int32_t number) {
    const BlockView header = block(number);
    // Entries of earlier images are overwritten in place, reusing their strings' storage.
    if (fileCount_ == fileList_.size()) {
        fileList_.emplace_back();
    }
    TFileDetails& entry = fileList_[fileCount_++];
    entry.name = header.headerName();
    entry.path = parentName(number);
    entry.path += '/';
    entry.size = header.signedLongAt(kFileSizeOffset);
    entry.block = number;
}

// Notes the primary places of the first 16 characters that count in the entry's key (path,
// then name), first in the most significant byte, and whether the places decide the key's
// order, or settle it outright.
void TADFlib::addSortKey(std::size_t index) {
    using Trait = CharacterPlaces::Trait;
    const CharacterPlaces& places = collator_.characterPlaces();
    // One slot past the 16 takes the places that no longer count, so the loop needs no branch.
    std::array<std::uint8_t, 17> counted{};
    std::size_t count = 0;
    unsigned everyCharacter = Trait::kDecides | Trait::kSettles;  // the traits all characters have
    unsigned contraction = 0;  // set where two neighbours may form a contraction
    unsigned previous = 0;
    for (const std::string* part : {&fileList_[index].path, &fileList_[index].name}) {
        for (const char c : *part) {
            const auto byte = static_cast<unsigned char>(c);
            const unsigned traits = places.traits[byte];
            everyCharacter &= traits;
            contraction |= (previous & Trait::kStartsContraction) && (traits & Trait::kContinuesContraction);
            previous = traits;
            for (const std::uint8_t place : places.places[byte]) {
                counted[count] = place;
                count += static_cast<std::size_t>(place != 0) & static_cast<std::size_t>(count < 16);
            }
        }
    }
    const bool decide = (everyCharacter & Trait::kDecides) != 0 && contraction == 0;
    order_.push_back({static_cast<std::uint32_t>(index), bigEndianWord(std::span(counted).first<8>()),
                      bigEndianWord(std::span(counted).subspan<8, 8>()), decide,
                      decide && (everyCharacter & Trait::kSettles) != 0});
}

// The places of the characters that count in an entry's key, in order.
std::span<const std::uint8_t> TADFlib::countedPlaces(const SortItem& item, KeyPlaces& out) const {
    const CharacterPlaces& places = collator_.characterPlaces();
    std::size_t count = 0;
    const TFileDetails& entry = fileList_[item.entry];
    for (const std::string* part : {&entry.path, &entry.name}) {
        for (const char c : *part) {
            for (const std::uint8_t place : places.places[static_cast<unsigned char>(c)]) {
                if (place != 0 && count < out.size()) {
                    out[count++] = place;
                }
            }
        }
    }
    return std::span(out).first(count);
}

// The order of two entries' keys under the collation. The keys are widened to UTF-16 here,
// for ICU's fast path for Latin text; most pairs never get this far.
int TADFlib::collate(const SortItem& a, const SortItem& b) const {
    // A key is a directory name, "/" and a file name: at most 30 + 1 + 30 characters.
    std::array<char16_t, 2 * (kMaxNameLength + 1)> left;
    std::array<char16_t, 2 * (kMaxNameLength + 1)> right;
    const auto widenKey = [this](const SortItem& item, std::array<char16_t, 2 * (kMaxNameLength + 1)>& out) {
        const TFileDetails& entry = fileList_[item.entry];
        const std::size_t length = std::min(entry.path.size() + entry.name.size(), out.size());
        const std::size_t pathPart = std::min(entry.path.size(), length);
        std::transform(entry.path.begin(), entry.path.begin() + static_cast<std::ptrdiff_t>(pathPart), out.begin(),
                       widenLatin1);
        std::transform(entry.name.begin(), entry.name.begin() + static_cast<std::ptrdiff_t>(length - pathPart),
                       out.begin() + static_cast<std::ptrdiff_t>(pathPart), widenLatin1);
        return std::u16string_view(out.data(), length);
    };
    return collator_.compare(widenKey(a, left), widenKey(b, right));
}

// The collation's order of two keys, taken from their places where those settle it.
int TADFlib::compareKeys(const SortItem& a, const SortItem& b) const {
    if (a.placesDecide && b.placesDecide) {
        if (a.placesHigh != b.placesHigh || a.placesLow != b.placesLow) {
            return a.placesHigh < b.placesHigh || (a.placesHigh == b.placesHigh && a.placesLow < b.placesLow) ? -1 : 1;
        }
        KeyPlaces left;
        KeyPlaces right;
        const std::span<const std::uint8_t> placesA = countedPlaces(a, left);
        const std::span<const std::uint8_t> placesB = countedPlaces(b, right);
        const std::strong_ordering byPlaces =
            std::lexicographical_compare_three_way(placesA.begin(), placesA.end(), placesB.begin(), placesB.end());
        if (byPlaces != 0 || (a.placesSettle && b.placesSettle)) {
            return (byPlaces > 0) - (byPlaces < 0);
        }
    }
    return collate(a, b);
}

// The listing's order: the collation's, and keys it finds equal in the walk's order, so that
// one image always lists the same way, whichever path sorted it.
bool TADFlib::keyBefore(const SortItem& a, const SortItem& b) const {
    const int order = compareKeys(a, b);
    return order != 0 ? order < 0 : a.entry < b.entry;
}

// The first pass's order: the first 16 places, then the listing's order.
bool TADFlib::placedBefore(const SortItem& a, const SortItem& b) const {
    if (a.placesHigh != b.placesHigh) {
        return a.placesHigh < b.placesHigh;
    }
    if (a.placesLow != b.placesLow) {
        return a.placesLow < b.placesLow;
    }
    return keyBefore(a, b);
}

// Lists of fewer than two entries need no order, and so no collator. Working out the
// characters' places costs more collation work than sorting a disk's list, so where the
// build did not know them, the reader's first list is sorted by the collation alone and
// later lists by places (sortByPlaces).
void TADFlib::sortFileList() {
    order_.clear();
    if (fileCount_ < 2) {
        if (fileCount_ == 1) {
            order_.push_back({0, 0, 0, true, true});
        }
        return;
    }
    const bool placesCostMore = !collator_.placesAtHand() && !sortedAList_;
    sortedAList_ = true;
    if (placesCostMore) {
        for (std::size_t i = 0; i < fileCount_; ++i) {
            order_.push_back({static_cast<std::uint32_t>(i), 0, 0, false, false});
        }
        sortByCollation();
        return;
    }
    for (std::size_t i = 0; i < fileCount_; ++i) {
        addSortKey(i);
    }
    sortByPlaces();
}

// Equal keys go by the walk's order whatever order_ held before: a fallback from
// sortByPlaces hands over a list the places have half sorted.
void TADFlib::sortByCollation() {
    std::sort(order_.begin(), order_.end(), [this](const SortItem& a, const SortItem& b) {
        const int order = collate(a, b);
        return order != 0 ? order < 0 : a.entry < b.entry;
    });
}

// Sorts an index of the entries rather than the entries themselves, in two passes. The
// first orders them by the primary places of the first 16 characters that count, with
// plain integer comparisons, and by keyBefore only where those tie. The second is an
// insertion pass under keyBefore, which makes the order exact: it moves only what an
// expansion or contraction put out of place (or equal keys the places told apart), and
// costs about one comparison per entry.
// Keys whose places decide are compared without the collation, so a list of such keys
// never opens it. A collation that moves many entries gets a full sort under the collation
// instead. The keys were prepared by addSortKey. All buffers are reused.
void TADFlib::sortByPlaces() {
    std::sort(order_.begin(), order_.end(),
              [this](const SortItem& a, const SortItem& b) { return placedBefore(a, b); });

    std::size_t movesLeft = 4 * order_.size();
    for (std::size_t i = 1; i < order_.size(); ++i) {
        const SortItem item = order_[i];
        std::size_t at = i;
        for (; at > 0 && keyBefore(item, order_[at - 1]); --at) {
            order_[at] = order_[at - 1];
            if (--movesLeft == 0) {
                order_[at - 1] = item;
                sortByCollation();
                return;
            }
        }
        order_[at] = item;
    }
}

const TFileDetails& TADFlib::sortedEntry(std::int32_t index) const {
    return fileList_[order_[static_cast<std::size_t>(index)].entry];
}

std::string TADFlib::getBlockType(std::int32_t number) const {
    if (!loaded_) {
        return std::string(kind::kNoFileLoaded);
    }
    if (!isBlockInImage(number)) {
        return std::string(kind::kData);
    }
    return std::string(kindText(number, secondaryType(number)));
}

std::string TADFlib::getDiskName() const {
    if (!loaded_) {
        return std::string(kind::kNoFileLoaded);
    }
    // The label may run past its block's name field, and past the block, into the next one.
    const std::size_t length = rootBlock().byteAt(kNameLengthOffset);
    const std::size_t start = static_cast<std::size_t>(kRootBlock) * kBlockSize + kNameOffset;
    const auto label = std::span(image_).subspan(start, length);
    return std::string(label.begin(), label.end());
}

std::string TADFlib::getParentName(std::int32_t number) const { return std::string(parentName(number)); }

std::string_view TADFlib::parentName(std::int32_t number) const {
    // An empty reader's image is all zero, so no block has a parent.
    if (!loaded_ || !isBlockInImage(number)) {
        return {};
    }
    const auto parent = block(number).signedLongAt(kParentOffset);
    if (parent == 0 || parent == kRootBlock || !isBlockInImage(parent)) {
        return {};
    }
    return block(parent).headerName();
}

std::string TADFlib::listFile(std::int32_t index) const {
    if (index >= 0 && index < fileCount()) {
        const TFileDetails& entry = sortedEntry(index);
        return entry.path + entry.name;
    }
    return "listFile(" + std::to_string(index) + ") out of bounds";
}

const TFileDetails& TADFlib::fileDetails(std::int32_t index) const {
    if (index < 0 || index >= fileCount()) {
        throw std::out_of_range(listFile(index));
    }
    return sortedEntry(index);
}

}  // namespace quarrow
