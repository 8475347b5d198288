/*
 * Tests how a TADFlib reader walks an image's directory hash tables into a sorted list of keys,
 * each being a file's immediate parent name (empty for the root), a slash and the file name.
 * keysOf writes each image to the same file name and reloads the same reader, so consecutive calls
 * also exercise reloading. Several tests edit hash slots and chain links by hand to put
 * collisions, hard and soft links, data blocks and the boot block into the walk. Others check how
 * name lengths are read, the recorded file details, out-of-bounds answers and the order under the
 * root collation.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ImageBuilder.h"
#include "TempDir.h"
#include "quarrow/ADF_file_routines.h"

namespace quarrow {
namespace {

using testing::ImageBuilder;
using testing::TempDir;

constexpr std::int32_t kRoot = layout::kRootBlock;

// Loads built images and gives back their sorted keys.
class Scan : public ::testing::Test {
protected:
    // Overwrites "disk.adf" on each call and reloads it, then reads the keys back by index in list
    // order.
    std::vector<std::string> keysOf(const ImageBuilder& image) {
        reader->loadFile(dir.write("disk.adf", image));
        std::vector<std::string> keys;
        for (std::int32_t i = 0; i < reader->fileCount(); ++i) {
            keys.push_back(reader->listFile(i));
        }
        return keys;
    }

    using Keys = std::vector<std::string>;
    TempDir dir;
    // The collator is built from the empty locale name, so every test here sorts by the root
    // collation.
    std::unique_ptr<TADFlib> reader = std::make_unique<TADFlib>(KeyCollator(""));
};

TEST_F(Scan, ListsFilesWithTheirImmediateParentAndNotDirectories) {
    ImageBuilder image("Tree");
    image.addFile(kRoot, "notes");
    const auto docs = image.addDirectory(kRoot, "docs");
    image.addFile(docs, "readme");
    const auto music = image.addDirectory(kRoot, "music");
    const auto old = image.addDirectory(music, "old");
    image.addFile(old, "song1");
    image.addDirectory(kRoot, "empty");
    // Directories, including the empty one, never appear; "song1" is keyed by "old" alone, not by
    // its full path through "music".
    EXPECT_EQ(keysOf(image), (Keys{"/notes", "docs/readme", "old/song1"}));
}

TEST_F(Scan, FollowsHashChainsOfCollidingNames) {
    ImageBuilder image;
    // Same length and same letters in another order often collide; check that they do.
    ASSERT_EQ(ImageBuilder::hashSlot("ab"), ImageBuilder::hashSlot("AB"));
    // Searches "f0", "f1", … for four names that share the slot of "file0"; the bound of 100000
    // stops a search that never finds them.
    std::vector<std::string> colliding;
    const std::size_t slot = ImageBuilder::hashSlot("file0");
    for (int i = 0; colliding.size() < 4 && i < 100000; ++i) {
        std::string name = "f";
        name += std::to_string(i);
        if (ImageBuilder::hashSlot(name) == slot) {
            colliding.push_back(name);
        }
    }
    // Needed for the test to mean anything: all four names must sit in one chain.
    ASSERT_EQ(colliding.size(), 4u);
    for (const std::string& name : colliding) {
        image.addFile(kRoot, name);
    }
    const Keys keys = keysOf(image);
    ASSERT_EQ(keys.size(), colliding.size());
    for (const std::string& name : colliding) {
        // Only membership is checked, so the test does not depend on how colliding names sort.
        EXPECT_NE(std::find(keys.begin(), keys.end(), std::string("/").append(name)), keys.end()) << name;
    }
}

TEST_F(Scan, LinksAreNotListedButDoNotHideTheFilesBehindThem) {
    ImageBuilder image;
    const auto first = image.addFile(kRoot, "file_1a");
    const auto hardLink = image.addHardLink(kRoot, "file_5u", first);
    const auto behind = image.addFile(kRoot, "file_24");
    // One chain: file_1a -> hard link -> file_24.
    for (std::size_t slot = 0; slot < layout::kHashTableSize; ++slot) {
        image.setHashSlot(kRoot, slot, 0);
    }
    // Slot 3 now heads file_1a, then the hard link file_5u, then file_24; the hard link must be
    // skipped without ending the walk.
    image.setHashSlot(kRoot, 3, static_cast<std::uint32_t>(first));
    image.setNextInChain(first, static_cast<std::uint32_t>(hardLink));
    image.setNextInChain(hardLink, static_cast<std::uint32_t>(behind));
    image.setNextInChain(behind, 0);

    const auto softLink = image.addSoftLink(kRoot, "soft", "file_24");
    const auto afterSoft = image.addFile(kRoot, "after_soft");
    image.setHashSlot(kRoot, 4, static_cast<std::uint32_t>(softLink));  // a link at the head of a chain
    image.setNextInChain(softLink, static_cast<std::uint32_t>(afterSoft));
    image.setNextInChain(afterSoft, 0);
    // Clears the slots these two names hash to, so they can only be reached through slot 4.
    image.setHashSlot(kRoot, ImageBuilder::hashSlot("soft"), 0);
    image.setHashSlot(kRoot, ImageBuilder::hashSlot("after_soft"), 0);
    // Slot 4 is set again in case either clearing above hit slot 4 itself.
    image.setHashSlot(kRoot, 4, static_cast<std::uint32_t>(softLink));

    // Neither the hard link nor the soft link is listed, yet file_24 and after_soft, which sit
    // behind them in their chains, both are.
    EXPECT_EQ(keysOf(image), (Keys{"/after_soft", "/file_1a", "/file_24"}));
}

TEST_F(Scan, ADataOrBootBlockEndsItsChain) {
    ImageBuilder image;
    const auto first = image.addFile(kRoot, "first");
    // This block is never made a header, and "lost" is a file header that no hash slot points to.
    const auto data = image.allocateBlock();  // secondary type 0: "Data"
    const auto lost = image.addLooseHeader(layout::kTypeFile, "lost", kRoot);
    // The chains first → data → lost and second → block 1 → lost both reach "lost" only through a
    // block that is not a header, and it must not be listed.
    image.setNextInChain(first, static_cast<std::uint32_t>(data));
    image.setNextInChain(data, static_cast<std::uint32_t>(lost));
    const auto second = image.addFile(kRoot, "second");
    image.setNextInChain(second, 1);  // a boot block
    image.setNextInChain(1, static_cast<std::uint32_t>(lost));
    EXPECT_EQ(keysOf(image), (Keys{"/first", "/second"}));
}

TEST_F(Scan, NamesAreReadByTheirLengthByte) {
    ImageBuilder image;
    const auto cmd = image.addFile(kRoot, "cmd.txt");
    // Only the first 7 name bytes count, so the trailing bytes stored after them are ignored.
    image.setRawName(cmd, "cmd.txtdTempA.920", 7);
    const auto dirBlock = image.addDirectory(kRoot, "s");
    // The directory's stored bytes hold "sys", a NUL and more, but a length of 3, so its files are
    // keyed under "sys".
    image.setRawName(dirBlock, "sys\0tem", 3);
    const auto inDir = image.addFile(dirBlock, "file_1a");
    image.setRawName(inDir, "file_1ale", 7);
    const auto full = image.addFile(kRoot, std::string(30, 'W'));
    // A 30-character name is read in full.
    EXPECT_EQ(keysOf(image), (Keys{"/cmd.txt", "/" + std::string(30, 'W'), "sys/file_1a"}));
    // fileDetails is indexed in the same sorted order as listFile: index 1 is the 30-W name, whose
    // header block this checks.
    EXPECT_EQ(reader->fileDetails(0).name, "cmd.txt");
    EXPECT_EQ(reader->fileDetails(1).block, full);
}

TEST_F(Scan, RecordsDetailsOfEachFile) {
    ImageBuilder image;
    const auto docs = image.addDirectory(kRoot, "docs");
    const auto block = image.addFile(docs, "manual", 12345);
    reader->loadFile(dir.write("details.adf", image));
    ASSERT_EQ(reader->fileCount(), 1);
    const TFileDetails& details = reader->fileDetails(0);
    EXPECT_EQ(details.name, "manual");
    // The path field is the parent name followed by a slash; the name is held separately.
    EXPECT_EQ(details.path, "docs/");
    EXPECT_EQ(details.size, 12345);
    EXPECT_EQ(details.block, block);
    EXPECT_EQ(reader->getParentName(block), "docs");
    // A directory in the root has an empty parent name, which is why root files are keyed with a
    // bare leading slash.
    EXPECT_EQ(reader->getParentName(docs), "");
}

TEST_F(Scan, ListFileAnswersOutOfBoundsIndexesWithText) {
    ImageBuilder image;
    image.addFile(kRoot, "only");
    keysOf(image);
    EXPECT_EQ(reader->listFile(0), "/only");
    // Bad indexes are answered with text that names the index instead of throwing.
    EXPECT_EQ(reader->listFile(-1), "listFile(-1) out of bounds");
    EXPECT_EQ(reader->listFile(1), "listFile(1) out of bounds");
    reader->clearFile();
    EXPECT_EQ(reader->fileCount(), 0);
    EXPECT_EQ(reader->listFile(0), "listFile(0) out of bounds");
}

TEST_F(Scan, SecondLoadMatchesAFreshReader) {
    ImageBuilder big("Big");
    const auto d = big.addDirectory(kRoot, "d");
    // Forty files, alternating between the root and "d", with sizes 0, 100, …, 3900, so that the
    // first load fills far more state than the second.
    for (int i = 0; i < 40; ++i) {
        big.addFile(i % 2 == 0 ? kRoot : d, "file" + std::to_string(i), i * 100);
    }
    ImageBuilder small("Small");
    small.addFile(kRoot, "x");
    keysOf(big);
    const Keys again = keysOf(small);
    TADFlib fresh(KeyCollator(""));
    fresh.loadFile(dir.write("small.adf", small));
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0], fresh.listFile(0));
    EXPECT_EQ(reader->getDiskName(), fresh.getDiskName());
    // The reloaded reader's keys, label and image bytes all match a fresh reader's, so nothing
    // from the larger image survives the reload.
    EXPECT_TRUE(std::equal(reader->image().begin(), reader->image().end(), fresh.image().begin()));
}

struct SortCase {
    const char* what;
    std::vector<std::string> names;  // in the root unless they hold a '/'
    std::vector<std::string> expected;
};

// Reuses Scan's temp directory, reader and keysOf for each sort case.
class SortOrder : public Scan, public ::testing::WithParamInterface<SortCase> {};

TEST_P(SortOrder, FollowsRootCollationIgnoringCase) {
    const SortCase& c = GetParam();
    ImageBuilder image;
    for (const std::string& name : c.names) {
        const auto slash = name.find('/');
        if (slash == std::string::npos) {
            image.addFile(kRoot, name);
        } else {
            // Each slashed name creates its own directory named by the text before the slash, with
            // the file inside it.
            image.addFile(image.addDirectory(kRoot, name.substr(0, slash)), name.substr(slash + 1));
        }
    }
    EXPECT_EQ(keysOf(image), c.expected) << c.what;
}

// The first case puts root files ("/…") before "0/x" and "a/inner"; the last case has "äpfel"
// right after "apfel", since the accent only counts once the letters tie, but before "apfelb".
INSTANTIATE_TEST_SUITE_P(
    Collation, SortOrder,
    ::testing::Values(
        SortCase{"root files come first", {"zeta", "a/inner", "0/x", "Alpha"}, {"/Alpha", "/zeta", "0/x", "a/inner"}},
        SortCase{"case is ignored", {"b", "A", "c", "B2"}, {"/A", "/b", "/B2", "/c"}},
        SortCase{"accents count after letters", {"\xE4pfel", "apfel", "apfelb", "Apfelz"},
                 {"/apfel", "/\xE4pfel", "/apfelb", "/Apfelz"}}));

TEST_F(Scan, SameKeyInAnotherCaseSortsAdjacent) {
    ImageBuilder image;
    for (const char* name : {"zz", "Readme", "aa", "readme"}) {
        image.addFile(kRoot, name);
    }
    const Keys keys = keysOf(image);
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0], "/aa");
    // "Readme" and "readme" compare equal ignoring case, so either order between them is accepted,
    // but they must be adjacent.
    EXPECT_TRUE((keys[1] == "/Readme" && keys[2] == "/readme") || (keys[1] == "/readme" && keys[2] == "/Readme"));
    EXPECT_EQ(keys[3], "/zz");
}

}  // namespace
}  // namespace quarrow
