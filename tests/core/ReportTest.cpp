/*
 * Tests reportFile, which loads one image path into a TADFlib reader and returns the report as a
 * vector of lines chosen by ReportOptions. Each test builds an image with ImageBuilder, writes it
 * into a TempDir and compares the exact lines. The option matrix writes "@" where the written path
 * belongs and swaps in the real path before comparing. It also checks that the reader is unloaded
 * after each report, so one reader can serve many reports. The other tests cover empty disks,
 * zero-length files, raw label bytes, repeated reports and a failed load, which throws IoError.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ImageBuilder.h"
#include "TempDir.h"
#include "quarrow/ADF_file_routines.h"
#include "quarrow/Report.h"
#include "TestName.h"

namespace quarrow {
namespace {

namespace adf = testing::adf;

using testing::ImageBuilder;
using testing::TempDir;
using Lines = ReportLines;

// One matrix row: the name used for the test, the options passed, whether a real image or non-disk
// bytes are written, and the lines expected back.
struct OptionCase {
    const char* what;
    ReportOptions options;
    bool standardDisk;
    Lines expected;  // "@" stands for the path
};

class ReportOptionsMatrix : public ::testing::TestWithParam<OptionCase> {
protected:
    TempDir dir;
    // Every test gets a fresh reader whose collator is built from the empty locale name.
    std::unique_ptr<TADFlib> reader = std::make_unique<TADFlib>(KeyCollator(""));
};

TEST_P(ReportOptionsMatrix, GivesExactlyTheLinesOfTheChosenSections) {
    const OptionCase& c = GetParam();
    ImageBuilder disk("Games");
    const auto dirBlock = disk.addDirectory(adf::kRootBlock, "s");
    disk.addFile(dirBlock, "startup-sequence");
    disk.addFile(adf::kRootBlock, "Game");
    // When standardDisk is false the file holds 17 bytes of plain text, which the cases expect to
    // be reported as not an AmigaDOS disk.
    const std::string path =
        c.standardDisk ? dir.write("std disk.adf", disk) : dir.writeBytes("other.bin", "not a disk at all");
    // The row is copied so the placeholder can be replaced without touching the shared parameter.
    Lines expected = c.expected;
    for (std::string& line : expected) {
        if (line == "@") {
            line = path;
        }
    }
    EXPECT_EQ(reportFile(*reader, path, c.options), expected) << c.what;
    // Checked after every option mix, including the NDOS cases, so reports never leave a loaded
    // image behind.
    EXPECT_FALSE(reader->loaded()) << "the reader is cleared after each report";
}

// The NDOS report is a blank line, the path, a blank line and the eight-space-indented note; the
// last three cases show the three flags do not change it.
const Lines kNdos{"", "@", "", "        Not a standard AmigaDOS disk"};

// By these rows, the three flags are label section, list section and only-NDOS; with only-NDOS
// set, a standard disk yields no lines at all, even with both sections on.
INSTANTIATE_TEST_SUITE_P(
    Options, ReportOptionsMatrix,
    ::testing::Values(
        OptionCase{"both sections", {true, true, false}, true,
                   {"", "@", "", "        Disk Label: Games", "", "       /Game", "       s/startup-sequence"}},
        OptionCase{"label only", {true, false, false}, true, {"", "@", "", "        Disk Label: Games"}},
        OptionCase{"list only", {false, true, false}, true,
                   {"", "@", "", "       /Game", "       s/startup-sequence"}},
        OptionCase{"neither section", {false, false, false}, true, {"", "@"}},
        OptionCase{"only NDOS hides a standard disk", {false, false, true}, true, {}},
        OptionCase{"only NDOS even with sections on", {true, true, true}, true, {}},
        OptionCase{"NDOS note with defaults", {true, true, false}, false, kNdos},
        OptionCase{"NDOS note with only NDOS", {false, false, true}, false, kNdos},
        OptionCase{"NDOS note with no sections", {false, false, false}, false, kNdos}),
    quarrow::testing::namedBy(&OptionCase::what));

class Report : public ::testing::Test {
protected:
    TempDir dir;
    std::unique_ptr<TADFlib> reader = std::make_unique<TADFlib>(KeyCollator(""));
};

// With default options and no files, the list section adds a single empty line after the label,
// and the label itself is empty.
TEST_F(Report, EmptyDiskEndsWithTheListSectionsEmptyLine) {
    const std::string path = dir.write("empty.adf", ImageBuilder(""));
    EXPECT_EQ(reportFile(*reader, path, {}), (Lines{"", path, "", "        Disk Label: ", ""}));
}

// A zero-byte file takes the same NDOS path as any other non-disk file.
TEST_F(Report, ZeroLengthFileIsAnNdosDisk) {
    const std::string path = dir.writeBytes("zero.adf", "");
    EXPECT_EQ(reportFile(*reader, path, {}), (Lines{"", path, "", "        Not a standard AmigaDOS disk"}));
}

TEST_F(Report, LabelBytesAreKeptAsTheyAre) {
    ImageBuilder disk;
    // The label is six bytes, including a byte above 0x7F and an embedded NUL, so a C-string copy
    // would cut it short.
    disk.setLabel(std::string("Dat\xE4\0x", 6));
    const std::string path = dir.write("label.adf", disk);
    const Lines lines = reportFile(*reader, path, {true, false, false});
    ASSERT_EQ(lines.size(), 4u);
    // The prefix of eight spaces plus "Disk Label: " is 20 characters; with the 6 label bytes that
    // gives the 26 checked here.
    EXPECT_EQ(lines[3], std::string("        Disk Label: Dat\xE4\0x", 26));
}

TEST_F(Report, SameFileTwiceGivesTwoIdenticalReports) {
    ImageBuilder disk("Twice");
    disk.addFile(adf::kRootBlock, "a");
    const std::string path = dir.write("twice.adf", disk);
    const Lines first = reportFile(*reader, path, {});
    // The first report leaves the reader cleared, so a second report of the same path must rebuild
    // every line the same way.
    EXPECT_EQ(reportFile(*reader, path, {}), first);
}

TEST_F(Report, LoadFailurePropagatesWithNothingReported) {
    const std::string missing = (dir.path() / "missing.adf").string();
    EXPECT_THROW(reportFile(*reader, missing, {}), IoError);
    // The reader keeps the failed path as its file name even though it throws before reporting
    // anything.
    EXPECT_EQ(reader->fileName(), missing);
}

}  // namespace
}  // namespace quarrow
