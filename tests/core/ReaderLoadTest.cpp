/*
 * Checks what a reader reports with no image, after loading a formatted disk or an empty file, and
 * after clearFile: block type names, the disk label, the file count and the image bytes. Each test
 * gets its own temporary directory and a fresh reader from the fixture, writes an ImageBuilder
 * image to a file and loads it through loadFile. A parameterised suite maps block numbers and
 * secondary types to the names getBlockType returns, and the label tests pin how the length byte
 * at offset 432 of block 880 bounds what getDiskName returns.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "ImageBuilder.h"
#include "TempDir.h"
#include "quarrow/ADF_file_routines.h"
#include "TestName.h"

namespace quarrow {
namespace {

namespace adf = testing::adf;

using testing::ImageBuilder;
using testing::TempDir;

// Also true for an empty span, since all_of over no bytes holds.
bool allZero(std::span<const std::uint8_t> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

class ReaderLoad : public ::testing::Test {
protected:
    TempDir dir;
    // Rebuilt for every test, so no image or file name carries over between tests.
    std::unique_ptr<TADFlib> reader = std::make_unique<TADFlib>(KeyCollator(""));
};

TEST_F(ReaderLoad, EmptyReaderAnswersNoFileLoaded) {
    EXPECT_FALSE(reader->loaded());
    EXPECT_EQ(reader->getBlockType(880), "No File Loaded");
    EXPECT_EQ(reader->getBlockType(0), "No File Loaded");
    EXPECT_EQ(reader->getDiskName(), "No File Loaded");
    EXPECT_EQ(reader->fileCount(), 0);
    EXPECT_TRUE(allZero(reader->image()));
}

TEST_F(ReaderLoad, FormattedDiskHasRootLabelAndNoFiles) {
    reader->loadFile(dir.write("empty.adf", ImageBuilder("Workbench1.3")));
    EXPECT_TRUE(reader->loaded());
    EXPECT_EQ(reader->getBlockType(880), "Root");
    EXPECT_EQ(reader->getDiskName(), "Workbench1.3");
    EXPECT_EQ(reader->fileCount(), 0);
    reader->clearFile();
    EXPECT_EQ(reader->getBlockType(880), "No File Loaded");
    EXPECT_EQ(reader->fileName(), "");
    EXPECT_TRUE(allZero(reader->image()));
}

TEST_F(ReaderLoad, EmptyFileIsDataWithEmptyLabelAndNoFiles) {
    // A zero-byte file still loads; block 880 then holds only zeros, so it is not named Root and
    // its label length is zero.
    reader->loadFile(dir.writeBytes("zero.adf", ""));
    EXPECT_EQ(reader->getBlockType(880), "Data");
    EXPECT_EQ(reader->getDiskName(), "");
    EXPECT_EQ(reader->fileCount(), 0);
}

struct KindCase {
    std::int32_t block;
    std::int32_t secondaryType;
    const char* expected;
};

class BlockKind : public ReaderLoad, public ::testing::WithParamInterface<KindCase> {};

TEST_P(BlockKind, NamesEachSecondaryType) {
    const KindCase& c = GetParam();
    ImageBuilder image = ImageBuilder::blank();
    image.setSecondaryType(c.block, c.secondaryType);
    reader->loadFile(dir.write("kinds.adf", image));
    EXPECT_EQ(reader->getBlockType(c.block), c.expected) << "block " << c.block << " type " << c.secondaryType;
}

// Blocks 0 and 1 answer Boot for types 0 and 7 alike, but block 0 with type -3 answers File. Both
// -4 and 4 answer Hard Link, and types with no name, such as 99, answer Data.
INSTANTIATE_TEST_SUITE_P(Kinds, BlockKind,
                         ::testing::Values(KindCase{880, 1, "Root"}, KindCase{5, 2, "Directory"},
                                           KindCase{5, 3, "Soft Link"}, KindCase{5, 4, "Hard Link"},
                                           KindCase{5, -4, "Hard Link"}, KindCase{5, -3, "File"},
                                           KindCase{0, 0, "Boot"}, KindCase{1, 0, "Boot"}, KindCase{1, 7, "Boot"},
                                           KindCase{2, 0, "Data"}, KindCase{1759, 99, "Data"},
                                           KindCase{0, -3, "File"}),
                         [](const ::testing::TestParamInfo<KindCase>& kind) {
                             // Test names allow only letters, digits and underscores, so a
                             // negative type is spelled out: block 5 with type -3 becomes
                             // block_5_type_minus_3.
                             const std::int32_t type = kind.param.secondaryType;
                             return "block_" + std::to_string(kind.param.block) + "_type_" + (type < 0 ? "minus_" : "") +
                                    std::to_string(type < 0 ? -type : type);
                         });

TEST_F(ReaderLoad, BlocksOutsideTheImageAreData) {
    reader->loadFile(dir.write("empty.adf", ImageBuilder()));
    // Each edge just outside 0..1759 and both extremes of int32 must answer Data rather than
    // reading outside the image.
    for (const std::int32_t block : {-1, 1760, 0x7FFFFFFF, std::numeric_limits<std::int32_t>::min()}) {
        EXPECT_EQ(reader->getBlockType(block), "Data") << block;
    }
}

TEST_F(ReaderLoad, LabelIsExactlyItsLengthInBytes) {
    ImageBuilder image;
    image.setLabel(std::string("A\0B", 3));
    reader->loadFile(dir.write("zero-in-label.adf", image));
    EXPECT_EQ(reader->getDiskName(), std::string("A\0B", 3));

    ImageBuilder longLabel;
    longLabel.setLabel(std::string(40, 'L'));
    // The 40-byte label fills offsets 433 to 472, so offset 473 is the first byte past it.
    longLabel.setByte(880, 432 + 41, 'X');  // past the label, must not show
    reader->loadFile(dir.write("long-label.adf", longLabel));
    EXPECT_EQ(reader->getDiskName(), std::string(40, 'L'));

    ImageBuilder noLabel("");
    reader->loadFile(dir.write("no-label.adf", noLabel));
    EXPECT_EQ(reader->getDiskName(), "");
}

TEST_F(ReaderLoad, LabelOfLength255RunsIntoTheNextBlock) {
    ImageBuilder image = ImageBuilder::blank();  // block 881 free of the bitmap
    image.setSecondaryType(880, 1);
    image.setByte(880, 432, 255);
    image.setByte(881, 0, 'N');
    reader->loadFile(dir.write("label255.adf", image));
    const std::string label = reader->getDiskName();
    ASSERT_EQ(label.size(), 255u);
    // The label starts at offset 433 of block 880, so its character 79 is byte 512, the first byte
    // of block 881.
    EXPECT_EQ(label[512 - 433], 'N');
}

}  // namespace
}  // namespace quarrow
