// Writes the reader fuzzer's seed corpus into a folder: well-formed disks, nested
// directories, hash collisions, links, and damaged disks. The fuzzer also lays each input
// down from the root block on, so a disk is stored from block 880 to its last used block
// (the image builder allocates upwards from there), which keeps the seeds small.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ImageBuilder.h"

namespace {

using quarrow::testing::ImageBuilder;
using namespace quarrow::layout;

// The root block number as a signed value, used both as the parent for top-level entries and as a
// block to patch.
constexpr std::int32_t kRoot = kRootBlock;

// Creates its folder on construction and writes each seed as one file in it, either verbatim or
// trimmed to the part from the root block on.
class SeedWriter {
public:
    explicit SeedWriter(std::filesystem::path folder) : folder_(std::move(folder)) {
        std::filesystem::create_directories(folder_);
    }

    // Replaces any file with the same name and throws if the stream fails, which main turns into
    // exit status 1.
    void raw(std::string_view name, const std::vector<std::uint8_t>& bytes) const {
        std::ofstream out(folder_ / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            throw std::runtime_error("cannot write seed " + std::string(name));
        }
    }

    // The image from the root block up to the end of its last non-zero block.
    void fromRoot(std::string_view name, const ImageBuilder& disk) const {
        const std::vector<std::uint8_t> image = disk.bytes();
        const auto start = static_cast<std::ptrdiff_t>(static_cast<std::size_t>(kRoot) * kBlockSize);
        const auto last = std::find_if(image.rbegin(), image.rend(), [](std::uint8_t b) { return b != 0; });
        // rend() minus last is one past the last non-zero byte, or 0 for an all-zero image. The
        // floor of start + 1 keeps at least the root block in every seed.
        const auto used = std::max<std::ptrdiff_t>(image.rend() - last, start + 1);
        // Rounds the used length up to whole blocks counted from the root, then clamps to the
        // image. For example, if the last non-zero byte lies in block 882, the seed holds blocks
        // 880 to 882.
        const auto end = std::min<std::ptrdiff_t>(
            start + (used - start + static_cast<std::ptrdiff_t>(kBlockSize) - 1) / static_cast<std::ptrdiff_t>(kBlockSize) *
                        static_cast<std::ptrdiff_t>(kBlockSize),
            static_cast<std::ptrdiff_t>(image.size()));
        raw(name, std::vector<std::uint8_t>(image.begin() + start, image.begin() + end));
    }

private:
    std::filesystem::path folder_;
};

// Names that AmigaDOS hashes into the same slot as the first one.
std::vector<std::string> collidingNames(std::string_view stem, std::size_t count) {
    // Tries stem followed by 1, 2, … in turn and keeps each candidate whose slot equals that of
    // stem followed by 0. The first name is therefore always stem followed by 0, and the result
    // has exactly count names.
    std::vector<std::string> names{std::string(stem) + "0"};
    const std::size_t slot = ImageBuilder::hashSlot(names.front());
    for (int i = 1; names.size() < count; ++i) {
        const std::string candidate = std::string(stem) + std::to_string(i);
        if (ImageBuilder::hashSlot(candidate) == slot) {
            names.push_back(candidate);
        }
    }
    return names;
}

void writeSeeds(const SeedWriter& seeds) {
    // Inputs too small to reach any block, then two boot blocks starting with "DOS" and nothing
    // where the root would be.
    seeds.raw("empty", {});
    seeds.raw("one-byte", {0x44});
    {
        std::vector<std::uint8_t> boot(2 * kBlockSize, 0);
        boot[0] = 'D';
        boot[1] = 'O';
        boot[2] = 'S';
        seeds.raw("boot-blocks-only", boot);
    }

    seeds.fromRoot("formatted", ImageBuilder("Empty"));
    {
        ImageBuilder disk("Names");
        // Case variants, spaces, quotes, a newline, a Latin-1 byte and two non-UTF-8 bytes as
        // names, plus a 30-byte name on a 1000-byte file.
        for (const char* name : {"Readme", "readme", "with space", "quote\"d'", "new\nline", "caf\xe9", "\xff\xfe"}) {
            disk.addFile(kRoot, name, 3);
        }
        disk.addFile(kRoot, std::string(30, 'x'), 1000);
        seeds.fromRoot("root-files", disk);
    }
    {
        ImageBuilder disk("Nested");
        std::int32_t parent = kRoot;
        // Each directory is created inside the previous one, so the levels nest four deep with one
        // file per level.
        for (const char* name : {"music", "old", "tapes", "side_a"}) {
            parent = disk.addDirectory(parent, name);
            disk.addFile(parent, std::string("in_") + name, 100);
        }
        disk.addFile(kRoot, "top", 5);
        seeds.fromRoot("nested", disk);
    }
    {
        ImageBuilder disk("Collide");
        const std::int32_t dir = disk.addDirectory(kRoot, "d");
        // The same five colliding names go into both the root and d, so each hash table holds one
        // chain of five.
        for (const std::string& name : collidingNames("c", 5)) {
            disk.addFile(kRoot, name, 1);
            disk.addFile(dir, name, 2);
        }
        seeds.fromRoot("hash-collisions", disk);
    }
    {
        ImageBuilder disk("Links");
        // A file, a hard link to it, a soft link naming it and a second file share one hash chain,
        // and a hard link also points at a directory.
        const std::vector<std::string> names = collidingNames("file_", 4);
        const std::int32_t first = disk.addFile(kRoot, names[0], 10);
        disk.addHardLink(kRoot, names[1], first);
        disk.addSoftLink(kRoot, names[2], names[0]);
        disk.addFile(kRoot, names[3], 20);
        const std::int32_t dir = disk.addDirectory(kRoot, "dir");
        disk.addHardLink(kRoot, "dirlink", dir);
        seeds.fromRoot("links-in-chains", disk);
    }
    {
        ImageBuilder disk("Leftovers");
        const std::int32_t file = disk.addFile(kRoot, "cmd.txt", 7);
        // The name bytes run past the 7 that the length byte gives, so only "cmd.txt" should be
        // read.
        disk.setRawName(file, "cmd.txtdTempA.920", 7);
        seeds.fromRoot("name-leftovers", disk);
    }
    {
        ImageBuilder disk("SelfChain");
        const std::int32_t file = disk.addFile(kRoot, "loop", 1);
        // The header's chain points back to itself.
        disk.setNextInChain(file, static_cast<std::uint32_t>(file));
        seeds.fromRoot("self-chain", disk);
    }
    {
        ImageBuilder disk("Mutual");
        const std::int32_t a = disk.addDirectory(kRoot, "a");
        const std::int32_t b = disk.addDirectory(a, "b");
        disk.addFile(a, "in_a");
        disk.addFile(b, "in_b");
        // b lists a in its table while a names b as parent, so the two directories contain each
        // other.
        disk.setHashSlot(b, 0, static_cast<std::uint32_t>(a));
        disk.setParent(a, static_cast<std::uint32_t>(b));
        seeds.fromRoot("mutual-directories", disk);
    }
    {
        ImageBuilder disk("HoldsRoot");
        const std::int32_t dir = disk.addDirectory(kRoot, "d");
        disk.addFile(dir, "f");
        // The directory lists the root in slot 5 and chains on to it.
        disk.setHashSlot(dir, 5, kRoot);
        disk.setNextInChain(dir, kRoot);
        seeds.fromRoot("directory-holds-root", disk);
    }
    {
        ImageBuilder disk("BadPointers");
        const std::int32_t dir = disk.addDirectory(kRoot, "d");
        const std::int32_t file = disk.addFile(dir, "f");
        // 1760 and 0x7FFFFFFF lie past the image, and the other two are negative when read as
        // signed 32-bit numbers. They go into slots 60 to 63 of both tables and into chain and
        // parent fields.
        const std::uint32_t bad[] = {1760, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
        for (std::size_t i = 0; i < 4; ++i) {
            disk.setHashSlot(kRoot, 60 + i, bad[i]);
            disk.setHashSlot(dir, 60 + i, bad[i]);
        }
        disk.setNextInChain(file, 0xFFFFFFFF);
        disk.setNextInChain(dir, 1760);
        disk.setParent(file, 0x80000000);
        seeds.fromRoot("pointers-outside", disk);
    }
    {
        ImageBuilder disk("Diamond");
        std::int32_t above = kRoot;
        for (int level = 0; level < 12; ++level) {
            // Every slot of each level points at the same next directory, twelve levels deep. A
            // walk that does not remember visited blocks would follow kHashTableSize to the
            // twelfth power paths.
            const std::int32_t dir = disk.addLooseHeader(kTypeDirectory, "level" + std::to_string(level), above);
            for (std::size_t slot = 0; slot < kHashTableSize; ++slot) {
                disk.setHashSlot(above, slot, static_cast<std::uint32_t>(dir));
            }
            above = dir;
        }
        disk.addFile(above, "bottom");
        seeds.fromRoot("diamond", disk);
    }
    {
        ImageBuilder disk("Chain");
        std::int32_t previous = 0;
        // A hundred loose file headers linked from the root's slot 0 through their chain fields,
        // not placed by hash.
        for (int i = 0; i < 100; ++i) {
            const std::int32_t file = disk.addLooseHeader(kTypeFile, "f" + std::to_string(i), kRoot);
            if (previous == 0) {
                disk.setHashSlot(kRoot, 0, static_cast<std::uint32_t>(file));
            } else {
                disk.setNextInChain(previous, static_cast<std::uint32_t>(file));
            }
            previous = file;
        }
        seeds.fromRoot("long-chain", disk);
    }
    {
        ImageBuilder disk("");
        // A label length byte of 255, more than the name field holds. The same disk is then
        // written again with a label containing zero bytes.
        disk.setByte(kRoot, kNameLengthOffset, 255);
        disk.addFile(kRoot, "after_label");
        seeds.fromRoot("label-255", disk);
        disk.setLabel(std::string("A\0B\0", 4));
        seeds.fromRoot("label-with-zeros", disk);
    }
    {
        ImageBuilder disk("Odd roots");
        disk.addFile(kRoot, "x");
        // The root's secondary type is changed after each write, so the two seeds differ only in
        // that field.
        disk.setSecondaryType(kRoot, kTypeDirectory);
        seeds.fromRoot("root-typed-directory", disk);
        disk.setSecondaryType(kRoot, kTypeFile);
        seeds.fromRoot("root-typed-file", disk);
    }
    {
        ImageBuilder disk("DataInChain");
        const std::vector<std::string> names = collidingNames("n", 3);
        disk.addFile(kRoot, names[0]);
        const std::int32_t middle = disk.addFile(kRoot, names[1]);
        disk.addFile(kRoot, names[2]);
        // Secondary type 0 makes the middle header of the chain read as a data block.
        disk.setSecondaryType(middle, 0);
        seeds.fromRoot("data-block-in-chain", disk);
    }
}

}  // namespace

// Takes exactly one folder argument. It returns 2 on bad usage, 1 when any write or folder
// creation throws, and 0 otherwise.
int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::cerr << "usage: quarrow_fuzz_seeds FOLDER\n";
        return 2;
    }
    try {
        writeSeeds(SeedWriter(argv[1]));
    } catch (const std::exception& error) {
        std::cerr << "quarrow_fuzz_seeds: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
