// The reader on a disk written byte by byte (HandMadeDisk.cpp), with what it must list
// written out by hand: the fields are where the format puts them, whatever the reader's
// constants say.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HandMadeDisk.h"
#include "TempDir.h"
#include "quarrow/ADF_file_routines.h"
#include "quarrow/Report.h"

namespace quarrow {
namespace {

using testing::TempDir;

class HandMadeDisk : public ::testing::Test {
protected:
    void SetUp() override {
        const std::vector<std::uint8_t> bytes = testing::handMadeDisk();
        path = dir.writeBytes("hand.adf", std::string(bytes.begin(), bytes.end()));
        reader->loadFile(path);
    }

    TempDir dir;
    std::string path;
    std::unique_ptr<TADFlib> reader = std::make_unique<TADFlib>(KeyCollator(""));
};

// Every file is reached: through hash slots 0 and 71, a file's chain, a directory's own
// chain, two directory levels; a parent pointer 0 makes a root file.
TEST_F(HandMadeDisk, ReportListsEveryFileUnderItsImmediateParent) {
    EXPECT_EQ(reportLines(*reader, path, ReportOptions{}),
              (ReportLines{"", path, "", "        Disk Label: Hand", "", "       /late", "       /lost",
                           "       /notes", "       /zeta", "       docs/readme", "       old/song1"}));
}

TEST_F(HandMadeDisk, RecordsEachFilesNameDirectorySizeAndBlock) {
    ASSERT_EQ(reader->fileCount(), 6);
    const TFileDetails& notes = reader->fileDetails(2);
    EXPECT_EQ(notes.name, "notes");
    EXPECT_EQ(notes.path, "/");
    EXPECT_EQ(notes.size, 12);
    EXPECT_EQ(notes.block, 884);
    const TFileDetails& readme = reader->fileDetails(4);
    EXPECT_EQ(readme.name, "readme");
    EXPECT_EQ(readme.path, "docs/");
    EXPECT_EQ(readme.size, 1234);
    EXPECT_EQ(readme.block, 883);
}

TEST_F(HandMadeDisk, NamesParentsAndBlockKindsFromTheirFields) {
    EXPECT_EQ(reader->getParentName(883), "docs");
    EXPECT_EQ(reader->getParentName(888), "old");
    EXPECT_EQ(reader->getParentName(887), "music");
    EXPECT_EQ(reader->getParentName(884), "");  // parent 880, the root
    EXPECT_EQ(reader->getParentName(890), "");  // parent 0: no parent, not the boot block
    EXPECT_EQ(reader->getBlockType(880), "Root");
    EXPECT_EQ(reader->getBlockType(882), "Directory");
    EXPECT_EQ(reader->getBlockType(883), "File");
    EXPECT_EQ(reader->getBlockType(0), "Boot");
    EXPECT_EQ(reader->getBlockType(881), "Data");
}

}  // namespace
}  // namespace quarrow
