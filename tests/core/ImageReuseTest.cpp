// One reader serves image after image in the same buffer. Whatever came before (a longer
// image, a copy from memory, a read that failed half way, a clear) must never show
// through: after each load the image is the file's bytes and then zeros, as on a new
// reader. A read that ends early is made on purpose, the same way on every machine.

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ImageBuilder.h"
#include "TempDir.h"
#include "quarrow/ADF_file_routines.h"

namespace quarrow {
namespace {

namespace adf = testing::adf;

using testing::ImageBuilder;
using testing::TempDir;
using Keys = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t kRoot = adf::kRootBlock;

// A reader alone in pages of its own. One page inside its image can be made read-only: a
// read of a file into the image then stops there and returns fewer bytes than asked
// for, as the read of a file that shrank after its size was taken does.
class ReaderInOwnPages {
public:
    ReaderInOwnPages() {
        const auto pageSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        length_ = (sizeof(TADFlib) + pageSize - 1) / pageSize * pageSize;
        void* memory = ::mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) {
            throw std::runtime_error("mmap failed");
        }
        memory_ = static_cast<std::uint8_t*>(memory);
        reader_ = ::new (static_cast<void*>(memory_)) TADFlib(KeyCollator(""));
        const auto image = reader_->image();
        const auto imageStart = static_cast<std::size_t>(image.data() - memory_);
        if (image.data() < memory_ || imageStart + image.size() > length_) {
            throw std::logic_error("the reader's image is not part of the reader object");
        }
        // The first whole page from a third of the way into the image.
        const std::size_t third = imageStart + image.size() / 3;
        guardedPage_ = memory_ + (third + pageSize - 1) / pageSize * pageSize;
        pageSize_ = pageSize;
    }
    ~ReaderInOwnPages() {
        allowWrites();
        reader_->~TADFlib();
        ::munmap(memory_, length_);
    }
    ReaderInOwnPages(const ReaderInOwnPages&) = delete;
    ReaderInOwnPages& operator=(const ReaderInOwnPages&) = delete;

    TADFlib* operator->() const { return reader_; }
    TADFlib& operator*() const { return *reader_; }

    // The reader must write nothing into its image before it reads; only the read does.
    void stopReadsPartWay() { protect(PROT_READ); }
    void allowWrites() { protect(PROT_READ | PROT_WRITE); }

private:
    void protect(int access) {
        if (::mprotect(guardedPage_, pageSize_, access) != 0) {
            throw std::runtime_error("mprotect failed");
        }
    }

    std::uint8_t* memory_ = nullptr;
    std::size_t length_ = 0;
    std::uint8_t* guardedPage_ = nullptr;
    std::size_t pageSize_ = 0;
    TADFlib* reader_ = nullptr;
};

Keys keysOf(const TADFlib& reader) {
    Keys keys;
    for (std::int32_t i = 0; i < reader.fileCount(); ++i) {
        keys.push_back(reader.listFile(i));
    }
    return keys;
}

// Image bytes as a new reader holds them after loading `file`: its first 901,120 bytes,
// then zeros.
Bytes imageOf(const Bytes& file) {
    Bytes image(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(std::min(file.size(), adf::kImageSize)));
    image.resize(adf::kImageSize, 0);
    return image;
}

Bytes pattern(std::size_t size, unsigned first, unsigned period) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(first + i % period);
    }
    return bytes;
}

std::string text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(ShortRead, FailsAndLeavesNothingForTheNextLoad) {
    TempDir dir;
    ReaderInOwnPages reader;
    ImageBuilder diskImage("Full");
    diskImage.addFile(kRoot, "a");
    const std::string disk = dir.write("full.adf", diskImage);
    reader.stopReadsPartWay();
    try {
        reader->loadFile(disk);
        ADD_FAILURE() << "a read that ended early loaded";
    } catch (const IoError& error) {
        EXPECT_STREQ(error.what(), "Read beyond end of file");
        EXPECT_EQ(error.code(), 100);
    }
    reader.allowWrites();
    EXPECT_FALSE(reader->loaded());
    EXPECT_EQ(reader->fileName(), disk);
    EXPECT_EQ(reader->getBlockType(kRoot), "No File Loaded");
    EXPECT_EQ(reader->fileCount(), 0);

    // What the failed read wrote must not show through a shorter file loaded next.
    reader->loadFile(dir.writeBytes("one.bin", "\x07"));
    const auto image = reader->image();
    EXPECT_EQ(image[0], 7);
    EXPECT_TRUE(std::all_of(image.begin() + 1, image.end(), [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(reader->fileCount(), 0);
}

enum class Step { LoadDisk, LoadShortFile, LoadEmptyFile, CopyDisk, CopyShortImage, FailRead, ClearAndLook };
constexpr std::array kSteps{Step::LoadDisk,       Step::LoadShortFile, Step::LoadEmptyFile, Step::CopyDisk,
                            Step::CopyShortImage, Step::FailRead,      Step::ClearAndLook};

std::ostream& operator<<(std::ostream& out, Step step) {
    constexpr std::array kNames{"load a disk",          "load a 1,000-byte file", "load an empty file",
                                "copy a disk from memory", "copy 1,000 bytes from memory", "fail a read half way",
                                "clear and look"};
    return out << kNames[static_cast<std::size_t>(step)];
}

// Every sequence of three steps, one after another on one reader: each step must leave
// the image a new reader would have, whatever the steps before it left behind.
TEST(ImageReuse, EveryLoadShowsOnlyItsOwnBytesWhateverCameBefore) {
    TempDir dir;
    ReaderInOwnPages reader;

    ImageBuilder fileDisk("File");
    fileDisk.addFile(fileDisk.addDirectory(kRoot, "d"), "b");
    fileDisk.addFile(kRoot, "a");
    ImageBuilder memoryDisk("Memory");
    memoryDisk.addFile(kRoot, "c");
    const Bytes fileDiskBytes = fileDisk.bytes();
    const Bytes memoryDiskBytes = memoryDisk.bytes();
    const Bytes shortFile = pattern(1000, 1, 251);
    const Bytes shortImage = pattern(1000, 101, 97);
    const std::string diskPath = dir.writeBytes("disk.adf", text(fileDiskBytes));
    const std::string shortPath = dir.writeBytes("short.bin", text(shortFile));
    const std::string emptyPath = dir.writeBytes("empty.bin", "");

    const auto expectImage = [&reader](const Bytes& file, const Keys& keys, const std::string& where) {
        const Bytes expected = imageOf(file);
        const auto image = reader->image();
        const auto firstDifference = std::mismatch(image.begin(), image.end(), expected.begin()).first;
        EXPECT_EQ(firstDifference, image.end()) << where << ": first wrong byte at "
                                               << std::distance(image.begin(), firstDifference);
        EXPECT_EQ(keysOf(*reader), keys) << where;
    };
    const auto run = [&](Step step, const std::string& where) {
        switch (step) {
        case Step::LoadDisk:
            reader->loadFile(diskPath);
            expectImage(fileDiskBytes, {"/a", "d/b"}, where);
            break;
        case Step::LoadShortFile:
            reader->loadFile(shortPath);
            expectImage(shortFile, {}, where);
            break;
        case Step::LoadEmptyFile:
            reader->loadFile(emptyPath);
            expectImage({}, {}, where);
            break;
        case Step::CopyDisk:
            reader->loadImage("memory.adf", memoryDiskBytes);
            expectImage(memoryDiskBytes, {"/c"}, where);
            break;
        case Step::CopyShortImage:
            reader->loadImage("memory.bin", shortImage);
            expectImage(shortImage, {}, where);
            break;
        case Step::FailRead:
            reader.stopReadsPartWay();
            EXPECT_THROW(reader->loadFile(diskPath), IoError) << where;
            reader.allowWrites();
            EXPECT_FALSE(reader->loaded()) << where;
            break;
        case Step::ClearAndLook:
            reader->clearFile();
            expectImage({}, {}, where);
            break;
        }
    };

    for (const Step first : kSteps) {
        for (const Step second : kSteps) {
            for (const Step third : kSteps) {
                std::ostringstream where;
                where << first << ", " << second << ", " << third;
                run(first, where.str() + " (first step)");
                run(second, where.str() + " (second step)");
                run(third, where.str() + " (third step)");
                if (::testing::Test::HasFailure()) {
                    return;  // one sequence tells the story
                }
            }
        }
    }
}

}  // namespace
}  // namespace quarrow
