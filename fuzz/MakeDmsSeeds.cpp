// Writes the DMS fuzzer's seeds into a folder: small DMS files of every mode the test writer
// packs, a partial disk with a banner and FILE_ID.DIZ, an HD disk, encrypted files, and a
// Heavy cylinder that loads no tables; with ARCHIVE_SEEDS, a DMS file and a zip holding one
// for the archive fuzzer.

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ArchiveWriter.h"
#include "DmsWriter.h"
#include "ImageBuilder.h"

namespace {

using namespace quarrow::testing;

std::vector<std::uint8_t> smallDisk(const std::string& label) {
    ImageBuilder disk(label);
    disk.addFile(disk.addDirectory(quarrow::layout::kRootBlock, "s"), "startup-sequence", 40);
    return disk.bytes();
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

DmsOptions packing(DmsMode mode, std::uint16_t low, std::uint16_t high) {
    DmsOptions options;
    options.mode = mode;
    options.low = low;
    options.high = high;
    return options;
}

void writeDmsSeeds(const std::filesystem::path& folder) {
    const std::vector<std::uint8_t> disk = smallDisk("Seed");
    const std::pair<const char*, DmsMode> modes[] = {{"simple", DmsMode::Simple}, {"quick", DmsMode::Quick},
                                                     {"medium", DmsMode::Medium}, {"heavy1", DmsMode::Heavy1},
                                                     {"heavy2", DmsMode::Heavy2}};
    for (const auto& [name, mode] : modes) {
        writeFile(folder / (std::string(name) + ".dms"), writeDms(disk, packing(mode, 0, 79)));
        DmsOptions encrypted = packing(mode, 0, 1);
        encrypted.key = dmsPasswordKey(name);
        writeFile(folder / (std::string(name) + "-password.dms"), writeDms(disk, encrypted));
    }
    // Uncompressed cylinders are large: two of them.
    writeFile(folder / "none.dms", writeDms(disk, packing(DmsMode::None, 0, 1)));
    DmsOptions partial = packing(DmsMode::Quick, 40, 42);
    partial.banner = "banner\n";
    partial.fileIdDiz = "FILE_ID.DIZ\n";
    writeFile(folder / "partial.dms", writeDms(disk, partial));
    std::vector<std::uint8_t> hd = disk;
    hd.resize(2 * hd.size());
    DmsOptions hdPacking = packing(DmsMode::Heavy2, 0, 2);
    hdPacking.cylinderSize = dms::kHdCylinderSize;
    writeFile(folder / "hd.dms", writeDms(hd, hdPacking));
    // A Heavy cylinder that sends no tables, with none sent before it.
    DmsRecord noTables;
    noTables.mode = static_cast<std::uint8_t>(DmsMode::Heavy1);
    noTables.packed = "\x12\x34\x56\x78";
    noTables.firstStage = noTables.unpacked = dms::kCylinderSize;
    DmsHeader oneCylinder;
    oneCylinder.high = 0;
    writeFile(folder / "heavy-no-tables.dms", dmsFile(oneCylinder, {noTables}));
}

void writeArchiveSeeds(const std::filesystem::path& folder) {
    const std::vector<std::uint8_t> disk = smallDisk("Zipped");
    const std::string quick = writeDms(disk, packing(DmsMode::Quick, 0, 79));
    writeFile(folder / "disk.dms", quick);
    writeArchive(folder / "dms.zip", {"zip", ""},
                 {Member{"a.dms", quick}, Member{"b.adf", writeDms(disk, packing(DmsMode::Heavy1, 0, 79))}});
}

}  // namespace

int main(int argc, char* argv[]) {
    const bool archiveSeeds = argc == 3 && std::strcmp(argv[1], "--archive-seeds") == 0;
    if (argc != 2 && !archiveSeeds) {
        std::fputs("usage: quarrow_fuzz_dms_seeds [--archive-seeds] FOLDER\n", stderr);
        return 2;
    }
    try {
        const std::filesystem::path folder(argv[argc - 1]);
        std::filesystem::create_directories(folder);
        archiveSeeds ? writeArchiveSeeds(folder) : writeDmsSeeds(folder);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quarrow_fuzz_dms_seeds: %s\n", error.what());
        return 1;
    }
    return 0;
}
