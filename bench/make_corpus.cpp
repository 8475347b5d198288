// quarrow-bench-corpus: writes the benchmark's corpus of double-density images.
//
// usage: quarrow-bench-corpus DIR [COUNT]
//
// Writes DIR/0000.adf ... (COUNT images, 2,000 by default) and DIR/all.list with their
// names, one a line, relative to DIR. The mix is fixed by a seed, so every run and every
// machine gets the same bytes: mostly well-filled disks with 30 to 100 files in nested
// directories, some freshly formatted disks, some disks that are not DOS disks, and a
// few files shorter than a disk.

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ImageBuilder.h"

namespace {

using quarrow::testing::ImageBuilder;
namespace layout = quarrow::layout;

constexpr std::uint64_t kSeed = 0x51A7'2024'ADF0'0001;
constexpr int kDefaultCount = 2000;
// Every this many images one is shorter than a disk ("a few" in 2,000).
constexpr int kShortEvery = 250;

// A small generator of our own: the standard distributions differ between libraries,
// and the corpus must be the same everywhere.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        // splitmix64
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // A number in [low, high].
    int between(int low, int high) {
        const auto span = static_cast<std::uint64_t>(high - low + 1);
        return low + static_cast<int>(next() % span);
    }
    bool chance(int percent) { return between(1, 100) <= percent; }
    template <typename T>
    const T& pick(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(between(0, static_cast<int>(items.size()) - 1))];
    }

private:
    std::uint64_t state_;
};

const std::vector<std::string> kStems = {
    "Readme",   "Startup",  "Intro",   "Game",     "Level",   "Music",   "Sample", "Player",  "Editor",
    "Data",     "Config",   "Install", "Loader",   "Menu",    "Sprites", "Font",   "Tracker", "Demo",
    "Picture",  "Title",    "Sound",   "Module",   "Boot",    "Copper",  "Blitter", "Paula",  "Denise",
    "Workbench", "Preferences", "Printer", "Serial", "Keymap", "Locale", "Catalog", "Track", "Song",
    "mod",      "smp",      "lev",     "gfx",      "sfx",     "anim",    "brush",  "palette", "Über",
    "Éditeur",  "Café",     "Straße",  "Ångström", "señal",   "Ärger",   "Öl",     "Übung",   "naïve"};
const std::vector<std::string> kSuffixes = {"",     "",     "",     ".info", ".info", ".mod", ".iff",
                                            ".txt", ".doc", ".guide", ".library", ".device", ".font", ".bak"};
const std::vector<std::string> kDirectoryNames = {"c",     "s",      "l",      "libs",    "devs",    "fonts",
                                                  "Prefs", "System", "Tools",  "Utilities", "Data", "Music",
                                                  "Gfx",   "Levels", "Saves",  "Docs",    "Extras", "Trashcan"};

// Names are stored byte for byte; the corpus uses Latin-1, as Amiga disks do.
std::string toLatin1(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte == 0xC3 && i + 1 < utf8.size()) {
            out += static_cast<char>(static_cast<unsigned char>(utf8[i + 1]) + 0x40);
            ++i;
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

std::string upper(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

// Names unique within one directory, ignoring case as AmigaDOS does.
class NameSource {
public:
    explicit NameSource(Random& random) : random_(random) {}
    std::string fileName(std::int32_t directory) {
        for (;;) {
            std::string name = toLatin1(random_.pick(kStems));
            if (random_.chance(40)) {
                name += random_.chance(50) ? "_" : "-";
                name += toLatin1(random_.pick(kStems));
            }
            if (random_.chance(50)) {
                name += std::to_string(random_.between(1, 99));
            }
            name += random_.pick(kSuffixes);
            if (claim(directory, name)) {
                return name;
            }
        }
    }
    std::string directoryName(std::int32_t parent) {
        for (;;) {
            std::string name = random_.pick(kDirectoryNames);
            if (random_.chance(30)) {
                name += std::to_string(random_.between(1, 9));
            }
            if (claim(parent, name)) {
                return name;
            }
        }
    }

private:
    bool claim(std::int32_t directory, std::string& name) {
        if (name.size() > layout::kMaxNameLength) {
            name.resize(layout::kMaxNameLength);
        }
        return taken_.insert(std::to_string(directory) + "/" + upper(name)).second;
    }
    Random& random_;
    std::set<std::string> taken_;
};

// A disk 60 to 95 % full: 30 to 100 files spread over directories up to three levels deep.
ImageBuilder wellFilledDisk(Random& random, int number) {
    NameSource names(random);
    ImageBuilder image("Disk" + std::to_string(number));
    std::vector<std::int32_t> directories = {layout::kRootBlock};
    const int directoryCount = random.between(2, 12);
    std::vector<int> depth = {0};
    for (int i = 0; i < directoryCount; ++i) {
        std::size_t parentIndex = 0;
        do {
            parentIndex = static_cast<std::size_t>(random.between(0, static_cast<int>(directories.size()) - 1));
        } while (depth[parentIndex] >= 3);
        const std::int32_t parent = directories[parentIndex];
        directories.push_back(image.addDirectory(parent, names.directoryName(parent)));
        depth.push_back(depth[parentIndex] + 1);
    }

    const int fileCount = random.between(30, 100);
    constexpr int kOfsDataBytes = 488;
    constexpr int kMaxDataBlocks = static_cast<int>(layout::kHashTableSize);
    // Free blocks: all but the two boot blocks, root, bitmap, directory and file headers.
    const int freeBlocks = layout::kBlockCount - 4 - directoryCount - fileCount;
    int budget = freeBlocks * random.between(60, 95) / 100;
    for (int i = 0; i < fileCount; ++i) {
        const int filesLeft = fileCount - i;
        const int fair = budget / filesLeft;
        const int blocks = std::min({kMaxDataBlocks, budget, random.between(0, 2 * fair)});
        budget -= blocks;
        const int size = blocks == 0 ? 0 : (blocks - 1) * kOfsDataBytes + random.between(1, kOfsDataBytes);
        const std::int32_t parent = random.pick(directories);
        image.addFile(parent, names.fileName(parent), size);
    }
    return image;
}

// Not a DOS disk: a game's own track format, here filler bytes that change from block to block.
ImageBuilder nonDosDisk(Random& random) {
    ImageBuilder image = ImageBuilder::blank();
    for (std::int32_t block = 0; block < layout::kBlockCount; ++block) {
        image.fillBlock(block, static_cast<std::uint8_t>(random.next()));
    }
    image.setLong(layout::kBootBlock, 0, 0x4E444F53);  // "NDOS"
    // Whatever the filler, block 880 must not pass for a root, directory or file header.
    image.setLong(layout::kRootBlock, layout::kSecondaryTypeOffset, 0x4E444F53);
    return image;
}

void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, std::size_t count) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(count));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: quarrow-bench-corpus DIR [COUNT]\n");
        return 2;
    }
    try {
        const std::filesystem::path directory = argv[1];
        const int count = argc == 3 ? std::stoi(argv[2]) : kDefaultCount;
        std::filesystem::create_directories(directory);
        Random random(kSeed);
        std::ofstream list(directory / "all.list", std::ios::trunc);
        int wellFilled = 0;
        int empty = 0;
        int nonDos = 0;
        int shortFiles = 0;
        for (int i = 0; i < count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "%04d.adf", i);
            const std::filesystem::path path = directory / name;
            if (i % kShortEvery == kShortEvery / 2) {
                // Short files: some stop before the root block, some after it.
                const std::vector<std::uint8_t> bytes = wellFilledDisk(random, i).bytes();
                const auto length = static_cast<std::size_t>(random.between(0, static_cast<int>(layout::kImageSize) - 1));
                writeBytes(path, bytes, length);
                ++shortFiles;
            } else {
                const int roll = random.between(1, 100);
                if (roll <= 10) {
                    ImageBuilder("Empty" + std::to_string(i)).writeTo(path);
                    ++empty;
                } else if (roll <= 20) {
                    nonDosDisk(random).writeTo(path);
                    ++nonDos;
                } else {
                    const ImageBuilder image = wellFilledDisk(random, i);
                    image.writeTo(path);
                    ++wellFilled;
                }
            }
            list << name << '\n';
        }
        if (!list) {
            throw std::runtime_error("cannot write the list");
        }
        std::printf("%d images: %d well-filled, %d empty, %d not DOS, %d short\n", count, wellFilled, empty, nonDos,
                    shortFiles);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quarrow-bench-corpus: %s\n", error.what());
        return 1;
    }
    return 0;
}
