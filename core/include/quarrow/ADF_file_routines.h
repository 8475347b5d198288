#pragma once
// The disk image reader: holds one AmigaDOS double-density image, names its blocks,
// reads its label and lists its files sorted by key.

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quarrow/AdfLayout.h"
#include "quarrow/BlockView.h"
#include "quarrow/IoError.h"
#include "quarrow/KeyCollator.h"

namespace quarrow {

// Texts by which the reader names what a block is. Callers compare them.
namespace kind {
inline constexpr std::string_view kRoot = "Root";
inline constexpr std::string_view kDirectory = "Directory";
inline constexpr std::string_view kSoftLink = "Soft Link";
inline constexpr std::string_view kHardLink = "Hard Link";
inline constexpr std::string_view kFile = "File";
inline constexpr std::string_view kBoot = "Boot";
inline constexpr std::string_view kData = "Data";
inline constexpr std::string_view kNoFileLoaded = "No File Loaded";
}  // namespace kind

// One listed file.
struct TFileDetails {
    std::string name;   // at most 30 bytes, as on the disk
    std::string path;   // parent directory's name and "/", or "/" for the root
    std::int32_t size = 0;
    std::int32_t block = 0;
};

// Whether a load lists the image's files; a caller that shows no file list skips the walk
// and the sort. A load that skips them leaves fileCount() at 0.
enum class FileListing { Build, Skip };

class TADFlib {
public:
    TADFlib();
    explicit TADFlib(KeyCollator collator);
    ~TADFlib();
    TADFlib(const TADFlib&) = delete;
    TADFlib& operator=(const TADFlib&) = delete;
    // A reader holds a whole image, so it has memory of its own kind (see ReaderMemory).
    static void* operator new(std::size_t size, std::align_val_t alignment);
    static void operator delete(void* memory, std::size_t size, std::align_val_t alignment) noexcept;

    // Reads the image file with one read of at most 901,120 bytes and lists its files.
    // Throws IoError on failure; the reader is then empty.
    void loadFile(const std::string& path, FileListing listing = FileListing::Build);
    // The same as loadFile, for an image already in memory (only its first 901,120 bytes count).
    void loadImage(const std::string& path, std::span<const std::uint8_t> bytes,
                   FileListing listing = FileListing::Build);
    // The same, for an image written straight into the reader, without a copy: fill gets
    // the reader's image to write and returns how many bytes from its start it wrote, or
    // nothing to give up, which leaves the reader empty and returns false. A fill that
    // throws leaves it empty too.
    using ImageFill = std::function<std::optional<std::size_t>(std::span<std::uint8_t, layout::kImageSize>)>;
    bool loadFilled(const std::string& path, const ImageFill& fill, FileListing listing = FileListing::Build);
    void clearFile();

    // Kind text of a block. A block number outside 0..1,759 is never read and answers "Data".
    std::string getBlockType(std::int32_t block) const;
    // The label: exactly as many bytes as the root's length byte says, zero bytes included.
    std::string getDiskName() const;
    // The key of the sorted entry at index, or "listFile(<index>) out of bounds".
    std::string listFile(std::int32_t index) const;
    // Name of the directory holding a header block; empty for the root or a pointer outside the image.
    std::string getParentName(std::int32_t block) const;

    std::int32_t fileCount() const { return static_cast<std::int32_t>(fileCount_); }
    const TFileDetails& fileDetails(std::int32_t index) const;
    bool loaded() const { return loaded_; }
    const std::string& fileName() const { return fileName_; }
    // The image as the reader holds it: all zero while no image is loaded.
    std::span<const std::uint8_t, layout::kImageSize> image() const;

private:
    BlockView block(std::int32_t number) const;
    BlockView rootBlock() const { return block(layout::kRootBlock); }
    std::int32_t secondaryType(std::int32_t number) const;
    void zeroDirtyBytes() const;
    void zeroBytesFrom(std::size_t start) const;
    void startLoad(const std::string& path);
    void finishLoad(FileListing listing);
    void readImageFile(const std::string& path);
    void buildFileList(FileListing listing);
    void scanBlock(std::int32_t start);
    void addFileEntry(std::int32_t number);
    void addSortKey(std::size_t index);
    struct SortItem;
    // The places of a key's characters: at most 30 + 1 + 30 characters, each with its places.
    using KeyPlaces = std::array<std::uint8_t, 2 * (layout::kMaxNameLength + 1) * CharacterPlaces::kMaxPlaces>;
    std::span<const std::uint8_t> countedPlaces(const SortItem& item, KeyPlaces& out) const;
    int collate(const SortItem& a, const SortItem& b) const;
    int compareKeys(const SortItem& a, const SortItem& b) const;
    bool keyBefore(const SortItem& a, const SortItem& b) const;
    bool placedBefore(const SortItem& a, const SortItem& b) const;
    void sortFileList();
    void sortByCollation();
    void sortByPlaces();
    const TFileDetails& sortedEntry(std::int32_t index) const;
    std::string_view parentName(std::int32_t block) const;

    // Part of the object itself; reused for every image. clearFile leaves the old bytes for
    // the next read to overwrite, so each load writes the image once; image() zeroes them
    // if anyone looks in between, which is why both are mutable.
    // Left unset at construction (dirtyBytes_ covers all of it), so that a new reader does
    // not write the image once more before the first load writes it. Aligned to a cache
    // line: the kernel copies the file into it markedly faster than into a misaligned one.
    alignas(64) mutable std::array<std::uint8_t, layout::kImageSize> image_;
    // Bytes of image_ from 0 that may be non-zero; everything past them is zero.
    mutable std::size_t dirtyBytes_ = layout::kImageSize;
    std::string fileName_;
    bool loaded_ = false;
    // In walk order; order_ gives key order. An entry's key is its path followed by its name.
    std::vector<TFileDetails> fileList_;
    std::size_t fileCount_ = 0;  // the entries of fileList_ that belong to this image
    bool sortedAList_ = false;                 // a list of two or more entries, in any load
    KeyCollator collator_;

    // Walk state, kept between loads to reuse its storage.
    std::bitset<static_cast<std::size_t>(layout::kBlockCount)> walked_;
    struct WalkStep {
        std::int32_t block;
        bool addEntry;  // false: walk the block; true: list the file header it names
    };
    std::vector<WalkStep> pending_;
    struct SortItem {
        std::uint32_t entry;
        std::uint64_t placesHigh;  // primary places of the key's first 8 counted characters
        std::uint64_t placesLow;   // and of the next 8
        bool placesDecide;         // the places decide the key's order wherever they differ
        bool placesSettle;         // and where they do not, the keys are equal
    };
    std::vector<SortItem> order_;  // after the sort: the entries in key order
};

}  // namespace quarrow
