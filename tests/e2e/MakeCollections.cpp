// Writes the folders and archives that the end-to-end collection test drags onto the window:
// FOLDER/set (images, a zip and a subfolder), FOLDER/alone.zip, FOLDER/many holding COUNT
// zipped images, a drop that takes long enough to show its progress dialog, and
// FOLDER/large.zip, one archive of 5,000 files too short to be disks, many more images than
// the drop's reading lets wait for the window.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "ArchiveWriter.h"
#include "ImageBuilder.h"

using quarrow::layout::kRootBlock;
using quarrow::testing::ArchiveFile;
using quarrow::testing::ArchiveKind;
using quarrow::testing::ImageBuilder;
using quarrow::testing::Member;

namespace {

std::string bytesOf(const ImageBuilder& image) {
    const std::vector<std::uint8_t> bytes = image.bytes();
    return {bytes.begin(), bytes.end()};
}

ImageBuilder gamesDisk() {
    ImageBuilder games("Games");
    games.addFile(kRootBlock, "Zork", 4000);
    games.addFile(games.addDirectory(kRootBlock, "s"), "startup-sequence", 60);
    return games;
}

void writeCollections(const std::filesystem::path& folder, int count) {
    std::filesystem::create_directories(folder / "set" / "more");
    gamesDisk().writeTo(folder / "set" / "games.adf");
    ImageBuilder::blank().writeTo(folder / "set" / "blank.adf");
    ImageBuilder("Deep").writeTo(folder / "set" / "more" / "deep.adf");
    writeArchive(folder / "set" / "disks.zip", ArchiveKind{"zip", ""},
                 {Member{"one.adf", bytesOf(gamesDisk())}, Member{"two/blank.adf", bytesOf(ImageBuilder::blank())}});
    writeArchive(folder / "alone.zip", ArchiveKind{"zip", ""},
                 {Member{"zipped.adf", bytesOf(ImageBuilder("Zipped"))},
                  Member{"zipped.adz", quarrow::testing::gzipped(bytesOf(gamesDisk()))}});

    std::filesystem::create_directories(folder / "many");
    const std::filesystem::path first = folder / "many" / "100000.zip";
    writeArchive(first, ArchiveKind{"zip", ""}, {Member{"games.adf", bytesOf(gamesDisk())}});
    for (int i = 1; i < count; ++i) {
        std::filesystem::copy_file(first, folder / "many" / (std::to_string(100000 + i) + ".zip"));
    }

    ArchiveFile large(folder / "large.zip", ArchiveKind{"zip", ""});
    for (int i = 0; i < 5000; ++i) {
        large.add("disk" + std::to_string(100000 + i) + ".adf", "x");
    }
    large.close();
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER COUNT\n", argv[0]);
        return 2;
    }
    try {
        writeCollections(argv[1], std::stoi(argv[2]));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return 1;
    }
    return 0;
}
