// Writes the disk images that the end-to-end tests drag onto the window, and a DMS file that
// packs the first of them.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "DmsWriter.h"
#include "ImageBuilder.h"

using quarrow::layout::kRootBlock;
using quarrow::testing::ImageBuilder;

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];

    ImageBuilder work("Workbench");
    work.addFile(kRootBlock, "Disk.info", 370);
    const std::int32_t system = work.addDirectory(kRootBlock, "System");
    work.addFile(system, "Format", 8000);
    work.addFile(system, "DiskCopy", 9000);
    const std::int32_t prefs = work.addDirectory(kRootBlock, "Prefs");
    work.addFile(prefs, "Serial", 1200);
    work.writeTo(folder / "work.adf");
    quarrow::testing::DmsOptions packing;
    packing.mode = quarrow::testing::DmsMode::Heavy1;
    std::ofstream dms(folder / "work.dms", std::ios::binary);
    dms << quarrow::testing::writeDms(work.bytes(), packing);
    if (!dms.flush()) {
        std::fprintf(stderr, "%s: cannot write work.dms\n", argv[0]);
        return 1;
    }

    // Control bytes and Latin-1 letters in the label and names, and a space in the file name.
    ImageBuilder odd("x");
    odd.setLabel(std::string_view("Caf\xE9\0Disk", 9));
    odd.addFile(kRootBlock, "bell\x07name", 1);
    odd.addFile(kRootBlock, "na\xEFve", 1);
    odd.writeTo(folder / "odd names.adf");

    ImageBuilder::blank().writeTo(folder / "blank.adf");
    return 0;
}
