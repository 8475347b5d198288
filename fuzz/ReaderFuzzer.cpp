// libFuzzer target for the disk image reader. Every input is loaded twice: as the image
// file itself (usually short, so mostly boot blocks and no root), and laid down from the
// root block on, so that small inputs reach the directory walk. After each load the
// answers are checked against a small independent model of the image: block kinds, the
// label, the set of listed files (every file header reachable from the root, once),
// each entry's fields, the sort order and the report lines for every option setting.
// A broken check aborts, which libFuzzer records as a crash.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "quarrow/ADF_file_routines.h"
#include "quarrow/Report.h"

namespace {

using namespace quarrow;
using namespace quarrow::layout;

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "reader invariant broken: %s\n", what);
        std::abort();
    }
}

// The model: reads the image bytes directly, without the reader's code.
class Model {
public:
    explicit Model(std::span<const std::uint8_t, kImageSize> image) : image_(image) {}

    std::uint32_t longAt(std::int32_t block, std::size_t offset) const {
        const std::size_t at = static_cast<std::size_t>(block) * kBlockSize + offset;
        return static_cast<std::uint32_t>(image_[at]) << 24 | static_cast<std::uint32_t>(image_[at + 1]) << 16 |
               static_cast<std::uint32_t>(image_[at + 2]) << 8 | static_cast<std::uint32_t>(image_[at + 3]);
    }
    std::int32_t signedAt(std::int32_t block, std::size_t offset) const {
        return static_cast<std::int32_t>(longAt(block, offset));
    }
    std::int32_t typeOf(std::int32_t block) const { return signedAt(block, kSecondaryTypeOffset); }

    std::string kindOf(std::int32_t block) const {
        if (!isBlockInImage(block)) {
            return "Data";  // the reader's documented answer for a block outside the image
        }
        switch (typeOf(block)) {
        case 1: return "Root";
        case 2: return "Directory";
        case 3: return "Soft Link";
        case 4:
        case -4: return "Hard Link";
        case -3: return "File";
        default: return block <= 1 ? "Boot" : "Data";
        }
    }

    std::string nameOf(std::int32_t block) const {
        const std::size_t start = static_cast<std::size_t>(block) * kBlockSize;
        const std::size_t length = std::min<std::size_t>(image_[start + kNameLengthOffset], kMaxNameLength);
        std::string name;
        for (std::size_t i = 0; i < length && image_[start + kNameOffset + i] != 0; ++i) {
            name += static_cast<char>(image_[start + kNameOffset + i]);
        }
        return name;
    }

    std::string parentNameOf(std::int32_t block) const {
        if (!isBlockInImage(block)) {
            return {};
        }
        const std::int32_t parent = signedAt(block, kParentOffset);
        if (parent == 0 || parent == kRootBlock || !isBlockInImage(parent)) {
            return {};
        }
        return nameOf(parent);
    }

    std::string label() const {
        const std::size_t start = static_cast<std::size_t>(kRootBlock) * kBlockSize;
        const std::size_t length = image_[start + kNameLengthOffset];
        return std::string(image_.begin() + static_cast<std::ptrdiff_t>(start + kNameOffset),
                           image_.begin() + static_cast<std::ptrdiff_t>(start + kNameOffset + length));
    }

    // File headers reachable from the root through hash tables and chains, links passed
    // over but their chains followed, each block once: sorted block numbers.
    std::vector<std::int32_t> listedBlocks() const {
        std::vector<bool> seen(static_cast<std::size_t>(kBlockCount), false);
        std::vector<std::int32_t> stack{kRootBlock};
        std::vector<std::int32_t> files;
        auto follow = [&stack](std::int32_t next) {
            if (next != 0) {
                stack.push_back(next);
            }
        };
        while (!stack.empty()) {
            const std::int32_t block = stack.back();
            stack.pop_back();
            if (!isBlockInImage(block) || seen[static_cast<std::size_t>(block)]) {
                continue;
            }
            seen[static_cast<std::size_t>(block)] = true;
            const std::int32_t type = typeOf(block);
            if (type == 1 || type == 2) {
                for (std::size_t slot = 0; slot < kHashTableSize; ++slot) {
                    follow(signedAt(block, kHashTableOffset + 4 * slot));
                }
            } else if (type == -3) {
                files.push_back(block);
            } else if (type != 3 && type != 4 && type != -4) {
                continue;  // Boot and Data blocks end their chain
            }
            follow(signedAt(block, kHashChainOffset));
        }
        std::sort(files.begin(), files.end());
        return files;
    }

private:
    std::span<const std::uint8_t, kImageSize> image_;
};

// Reused between inputs: a reader is 880 KB and the collator slow to open.
struct Fixture {
    TADFlib reader{KeyCollator("")};
    KeyCollator collator{""};
    // An image with the input laid down from the root block on, and one block past the
    // image's end that the reader must ignore.
    std::vector<std::uint8_t> rooted = std::vector<std::uint8_t>(kImageSize + kBlockSize, 0);
    std::size_t rootedDirty = 0;
    // The image the reader should hold after loading the input as a file.
    std::vector<std::uint8_t> whole = std::vector<std::uint8_t>(kImageSize, 0);
    std::size_t wholeDirty = 0;

    Fixture() { std::fill(rooted.begin() + static_cast<std::ptrdiff_t>(kImageSize), rooted.end(), 0xA5); }
};

constexpr std::size_t kRootOffset = static_cast<std::size_t>(kRootBlock) * kBlockSize;

constexpr std::array<std::int32_t, 18> kProbeBlocks{0,
                                                    1,
                                                    2,
                                                    879,
                                                    kRootBlock,
                                                    881,
                                                    882,
                                                    1759,
                                                    1760,
                                                    -1,
                                                    -2,
                                                    0x7FFFFFFF,
                                                    std::numeric_limits<std::int32_t>::min(),
                                                    static_cast<std::int32_t>(0xFFFFFFFEu),
                                                    1761,
                                                    3520,
                                                    880 + 1760,
                                                    -880};

std::string outOfBounds(std::int64_t index) { return "listFile(" + std::to_string(index) + ") out of bounds"; }

void checkReport(const TADFlib& reader, const Model& model, std::string_view path, const ReportOptions& options) {
    const ReportLines lines = reportLines(reader, path, options);
    ReportLines expected;
    if (model.kindOf(kRootBlock) != "Root") {
        expected = {"", std::string(path), "", std::string(kNotStandardDiskLine)};
    } else if (!options.ndosOnly) {
        expected = {"", std::string(path)};
        if (options.diskLabel) {
            expected.emplace_back();
            expected.push_back(std::string(kDiskLabelPrefix) + model.label());
        }
        if (options.dirList) {
            expected.emplace_back();
            for (std::int32_t i = 0; i < reader.fileCount(); ++i) {
                expected.push_back(std::string(kFileKeyIndent) + reader.listFile(i));
            }
        }
    }
    check(lines == expected, "report lines for an option setting");

    for (const std::string_view lineEnd : {std::string_view("\n"), std::string_view("\r\n")}) {
        std::string joined = "before";
        for (const std::string& line : expected) {
            joined.append(line).append(lineEnd);
        }
        std::string appended = "before";
        appendReport(reader, path, options, appended, lineEnd);
        check(appended == joined, "appended report is the report lines, each with its line end");
    }
}

// Everything a loaded reader answers, against the model of the image it should hold.
void checkLoaded(Fixture& f, std::span<const std::uint8_t, kImageSize> expectedImage, const std::string& path) {
    const TADFlib& reader = f.reader;
    check(reader.loaded(), "loaded after a load");
    check(reader.fileName() == path, "file name is the path given");
    // memcmp, not a loop: this file's comparisons are traced for libFuzzer, byte by byte.
    check(std::memcmp(reader.image().data(), expectedImage.data(), kImageSize) == 0,
          "image holds the first 901,120 bytes and zeros after them");
    const Model model(reader.image());

    for (const std::int32_t block : kProbeBlocks) {
        check(reader.getBlockType(block) == model.kindOf(block), "block kind");
        check(reader.getParentName(block) == model.parentNameOf(block), "parent name");
    }
    check(reader.getDiskName() == model.label(), "label is exactly its length in bytes");

    const std::int32_t count = reader.fileCount();
    const std::vector<std::int32_t> expectedBlocks = model.listedBlocks();
    check(count == static_cast<std::int32_t>(expectedBlocks.size()), "file count is the number of listed files");
    std::vector<std::int32_t> blocks;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string key = reader.listFile(i);
        const TFileDetails& details = reader.fileDetails(i);
        check(key != outOfBounds(i), "an index below the count is listed");
        check(key == details.path + details.name, "key is path and name");
        check(details.path == model.parentNameOf(details.block) + "/", "prefix is the parent's name and /");
        check(details.name == model.nameOf(details.block), "name read by its length byte");
        check(details.name.size() <= kMaxNameLength, "name at most 30 bytes");
        check(details.size == model.signedAt(details.block, kFileSizeOffset), "size from offset 324");
        check(model.kindOf(details.block) == "File", "only file headers are listed");
        if (i > 0) {
            check(f.collator.compare(reader.listFile(i - 1), key) <= 0, "keys sorted by the collator");
        }
        blocks.push_back(details.block);
    }
    std::sort(blocks.begin(), blocks.end());
    check(blocks == expectedBlocks, "listed blocks are the reachable file headers, each once");

    for (const std::int64_t index : {std::int64_t{-1}, std::int64_t{count}, std::int64_t{count} + 1,
                                     std::int64_t{std::numeric_limits<std::int32_t>::min()},
                                     std::int64_t{std::numeric_limits<std::int32_t>::max()}}) {
        check(reader.listFile(static_cast<std::int32_t>(index)) == outOfBounds(index), "out-of-bounds text");
        bool threw = false;
        try {
            (void)reader.fileDetails(static_cast<std::int32_t>(index));
        } catch (const std::out_of_range&) {
            threw = true;
        }
        check(threw, "fileDetails refuses an index out of bounds");
    }

    for (int setting = 0; setting < 8; ++setting) {
        const ReportOptions options{(setting & 1) != 0, (setting & 2) != 0, (setting & 4) != 0};
        checkReport(reader, model, path, options);
    }
}

void checkCleared(const TADFlib& reader) {
    check(!reader.loaded(), "not loaded after clearFile");
    check(reader.fileName().empty(), "no file name after clearFile");
    check(reader.fileCount() == 0, "no files after clearFile");
    static const std::vector<std::uint8_t> zeros(kImageSize, 0);
    check(std::memcmp(reader.image().data(), zeros.data(), kImageSize) == 0, "clearFile leaves an all-zero image");
    check(reader.getBlockType(kRootBlock) == "No File Loaded", "kind after clearFile");
    check(reader.getBlockType(-1) == "No File Loaded", "kind of a block outside the image after clearFile");
    check(reader.getDiskName() == "No File Loaded", "label after clearFile");
    check(reader.listFile(0) == outOfBounds(0), "listFile after clearFile");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fixture f;
    const std::span<const std::uint8_t> input(data, size);
    // The path shown in the report: a few of the input's bytes, whatever they are.
    const std::string path(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(size, 12)));

    // The input as the image file itself. The reader is still loaded from the last input.
    f.reader.loadImage(path, input);
    std::fill_n(f.whole.begin(), f.wholeDirty, std::uint8_t{0});
    f.wholeDirty = std::min(size, kImageSize);
    std::copy_n(input.begin(), f.wholeDirty, f.whole.begin());
    checkLoaded(f, std::span<const std::uint8_t, kImageSize>(f.whole.data(), kImageSize), path);

    // The input from the root block on, in an oversized buffer, loaded over the last image.
    const std::size_t rootedSize = std::min(size, kImageSize - kRootOffset);
    std::fill_n(f.rooted.begin() + static_cast<std::ptrdiff_t>(kRootOffset), f.rootedDirty, std::uint8_t{0});
    std::copy_n(input.begin(), rootedSize, f.rooted.begin() + static_cast<std::ptrdiff_t>(kRootOffset));
    f.rootedDirty = rootedSize;
    f.reader.loadImage(path, f.rooted);
    checkLoaded(f, std::span<const std::uint8_t, kImageSize>(f.rooted.data(), kImageSize), path);

    f.reader.clearFile();
    checkCleared(f.reader);
    return 0;
}
