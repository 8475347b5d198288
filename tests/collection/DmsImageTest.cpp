// Decoding DMS files from memory: every mode the test writer packs, whole, partial, HD and
// encrypted, gives the disk's bytes at their offsets; damaged, cut and inconsistent files
// give their message; a decoder starts each file afresh, and reads no further than it must.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "DmsWriter.h"
#include "FixtureImages.h"
#include "quarrow/collection/DmsImage.h"

namespace quarrow::testing {
// Test names in gtest's messages rather than bytes.
void PrintTo(DmsMode mode, std::ostream* out) { *out << "mode " << static_cast<int>(mode); }
}  // namespace quarrow::testing

namespace quarrow::collection {
namespace {

using quarrow::testing::DmsHeader;
using quarrow::testing::DmsMode;
using quarrow::testing::DmsOptions;
using quarrow::testing::DmsRecord;
namespace dms = quarrow::testing::dms;

// The size of the buffer every decode writes into, and the most bytes any expected image may hold.
constexpr std::size_t kImageSize = layout::kImageSize;

// A disk with files whose blocks hold more than zeros, so that every mode has work.
const std::vector<std::uint8_t>& disk() {
    // Built once, on the first call, and shared by every test, so each test compares against the
    // same bytes.
    static const std::vector<std::uint8_t> bytes = [] {
        testing::ImageBuilder builder = testing::workImage();
        // A large file fills many blocks with non-zero data, so packing modes meet more than runs
        // of zeros.
        builder.addFile(testing::adf::kRootBlock, "Large", 120000);
        std::vector<std::uint8_t> image = builder.bytes();
        // Text in the free blocks near the end, as a used disk has.
        for (std::size_t i = 1700 * 512; i < image.size(); ++i) {
            // The text is 21 characters long, so i % 21 stays within it and never reaches the
            // terminating NUL; the pattern depends on the absolute offset, so bytes decoded to the
            // wrong place differ.
            image[i] = static_cast<std::uint8_t>("Amiga DMS test text. "[i % 21]);
        }
        return image;
    }();
    return bytes;
}

// An HD disk: the DD disk, then 901,120 bytes that must never show in the image.
const std::vector<std::uint8_t>& hdDisk() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> image = disk();
        // Doubles the size and fills the new half with 0xA5. Expected images are capped at
        // kImageSize, so any 0xA5 byte in a decoded DD-sized image shows a fault.
        image.resize(2 * kImageSize, 0xA5);
        return image;
    }();
    return bytes;
}

// The result of one decode: written is empty on failure, and only then is message expected to say
// why; image copies the first *written bytes of the buffer.
struct Decoded {
    std::optional<std::size_t> written;
    std::string message;
    std::vector<std::uint8_t> image;  // the bytes written
    std::size_t consumed = 0;         // the file's bytes read
};

// Feeds file to the decoder through its Input callback, one request at a time, and records how far
// it read.
Decoded decode(DmsImage& dms, std::string_view file) {
    Decoded decoded;
    const DmsImage::Input input = [&](std::span<std::uint8_t> into) -> std::optional<std::size_t> {
        // Near the end a request gets fewer bytes, then 0; this callback never returns nullopt, so
        // a cut file shows as a short read rather than as a failed one.
        const std::size_t count = std::min(into.size(), file.size() - decoded.consumed);
        std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(decoded.consumed), count, into.begin());
        decoded.consumed += count;
        return count;
    };
    // A used image buffer, as the reader hands it over: what is not written shows.
    std::vector<std::uint8_t> buffer(kImageSize, 0xEE);
    // The buffer starts as 0xEE, so a cylinder the decoder should have written as zeros but
    // skipped shows as 0xEE, not 0.
    decoded.written = dms.decode(input, std::span<std::uint8_t, kImageSize>(buffer.data(), kImageSize),
                                 decoded.message);
    if (decoded.written) {
        decoded.image.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(*decoded.written));
    }
    return decoded;
}

Decoded decode(std::string_view file) {
    // A new decoder for each file, with no state from earlier calls.
    DmsImage dms;
    return decode(dms, file);
}

// --- every mode, every layout ---------------------------------------------------------

struct Layout {
    // One way of packing a disk, tried with every mode: name, options applied before the mode is
    // set, which disk to pack, and the image expected.
    const char* name;
    DmsOptions options;  // but the mode
    bool hd = false;
    std::size_t zeros = 0;       // cylinders before the first, written as zeros
    std::size_t imageBytes = 0;  // then the disk's bytes from there
};

// Starts from default DmsOptions and applies change, so each table entry names only what it sets.
template <typename Change>
DmsOptions options(Change change) {
    DmsOptions options;
    change(options);
    return options;
}

// Expected images: for middle_cylinders (10 to 20) the decoder writes 10 cylinders of zeros, then
// 11 of the disk's bytes, 21 cylinders in all; partial gives 40 of zeros and 40 of the disk.
const Layout kLayouts[] = {
    {"whole", {}, false, 0, kImageSize},
    {"partial_with_banner_and_diz",
     options([](DmsOptions& o) {
         o.low = 40;
         o.banner = "A banner\n";
         o.fileIdDiz = "FILE_ID.DIZ text\n";
     }),
     false, 40 * dms::kCylinderSize, 40 * dms::kCylinderSize},
    {"middle_cylinders",
     options([](DmsOptions& o) {
         o.low = 10;
         o.high = 20;
     }),
     false, 10 * dms::kCylinderSize, 11 * dms::kCylinderSize},
    {"hd", options([](DmsOptions& o) { o.cylinderSize = dms::kHdCylinderSize; }), true, 0, kImageSize},
    {"encrypted", options([](DmsOptions& o) { o.key = testing::dmsPasswordKey("Amiga"); }), false, 0, kImageSize},
    {"encrypted_after_a_banner",
     options([](DmsOptions& o) {
         // A 3000-byte banner record comes before the encrypted cylinders.
         o.banner = std::string(3000, '*');
         o.key = testing::dmsPasswordKey("Workbench");
     }),
     false, 0, kImageSize},
};

// Lets gtest print a Layout by its name.
std::ostream& operator<<(std::ostream& out, const Layout& layout) { return out << layout.name; }

// The six modes that every layout is packed with.
const DmsMode kModes[] = {DmsMode::None, DmsMode::Simple, DmsMode::Quick, DmsMode::Medium, DmsMode::Heavy1,
                          DmsMode::Heavy2};

class ModeAndLayout : public ::testing::TestWithParam<std::tuple<DmsMode, Layout>> {};

TEST_P(ModeAndLayout, GivesTheDisksBytesAtTheirOffsets) {
    const auto& [mode, layout] = GetParam();
    // The layout's options are copied so that setting the mode leaves the shared table unchanged.
    DmsOptions options = layout.options;
    options.mode = mode;
    const std::vector<std::uint8_t>& image = layout.hd ? hdDisk() : disk();
    const Decoded decoded = decode(testing::writeDms(image, options));
    ASSERT_TRUE(decoded.written) << decoded.message;
    std::vector<std::uint8_t> expected(layout.zeros, 0);
    expected.insert(expected.end(), image.begin() + static_cast<std::ptrdiff_t>(layout.zeros),
                    image.begin() + static_cast<std::ptrdiff_t>(layout.zeros + layout.imageBytes));
    // Keeps the expected image within the buffer's kImageSize bytes.
    expected.resize(std::min(expected.size(), kImageSize));
    EXPECT_EQ(*decoded.written, expected.size());
    // Compared with == so that a failure prints one line rather than both images.
    EXPECT_TRUE(decoded.image == expected) << "the decoded image differs";
}

std::string modeAndLayoutName(const ::testing::TestParamInfo<ModeAndLayout::ParamType>& info) {
    // Indexed by the mode's integer value, so the order of these seven names must follow DmsMode's
    // values.
    static const char* const modeNames[] = {"none", "simple", "quick", "medium", "deep", "heavy1", "heavy2"};
    return std::string(modeNames[static_cast<int>(std::get<0>(info.param))]) + "_" + std::get<1>(info.param).name;
}

// Six modes times six layouts gives 36 tests.
INSTANTIATE_TEST_SUITE_P(Dms, ModeAndLayout, ::testing::Combine(::testing::ValuesIn(kModes), ::testing::ValuesIn(kLayouts)),
                         modeAndLayoutName);

// --- files that cannot be decoded -----------------------------------------------------

std::vector<DmsRecord> cylinders(DmsMode mode, std::uint16_t low = 0, std::uint16_t high = 79) {
    // One packed record for each cylinder from low to high inclusive, cut from disk() at number *
    // kCylinderSize; the defaults give 80 records, 0 to 79.
    std::vector<DmsRecord> records;
    for (std::uint16_t number = low; number <= high; ++number) {
        const auto cylinder = std::span(disk()).subspan(number * dms::kCylinderSize, dms::kCylinderSize);
        records.push_back(testing::packedCylinder(number, cylinder, mode));
    }
    return records;
}

std::string wholeDisk(DmsMode mode = DmsMode::Simple) {
    // The whole disk() as one file, packed in a single mode.
    return testing::writeDms(disk(), options([mode](DmsOptions& o) { o.mode = mode; }));
}

// The offset of a record's header in a file: the header, then each record and its bytes.
std::size_t recordAt(std::string_view file, std::size_t index) {
    // Walks the records from the end of the file header, adding each record header and its packed
    // length, which is read big-endian from bytes 6 and 7 of that header. Index 0 gives
    // kHeaderSize, and every earlier record must be whole.
    std::size_t at = dms::kHeaderSize;
    for (std::size_t i = 0; i < index; ++i) {
        at += dms::kRecordHeaderSize + (static_cast<std::uint8_t>(file[at + 6]) << 8 | static_cast<std::uint8_t>(file[at + 7]));
    }
    return at;
}

// Two neighbouring bytes of a cylinder's packed data swapped, in the first record whose
// data has two that differ: a sum such as the cylinder's checksum cannot see it, only the
// data's CRC can.
std::string swappedInData(std::string file) {
    // Throws rather than return the file unchanged, so the case cannot pass without damaging
    // anything.
    for (std::size_t index = 0; index < 80; ++index) {
        const std::size_t at = recordAt(file, index);
        const std::size_t length =
            static_cast<std::size_t>(static_cast<std::uint8_t>(file[at + 6]) << 8 | static_cast<std::uint8_t>(file[at + 7]));
        const std::size_t data = at + dms::kRecordHeaderSize;
        // Stops one byte before the end of the data so that i + 1 stays within the record.
        for (std::size_t i = data; i + 1 < data + length; ++i) {
            if (file[i] != file[i + 1]) {
                std::swap(file[i], file[i + 1]);
                return file;
            }
        }
    }
    throw std::logic_error("no record holds two different bytes");
}

std::string flipped(std::string file, std::size_t at) {
    // XOR with 0x20 changes one bit, so the byte always differs from before.
    file[at] = static_cast<char>(file[at] ^ 0x20);
    return file;
}

// A record with exactly the given packed bytes, bypassing the packer. firstStage is the unpacked
// length for the Heavy modes and the packed length for all others; checksum and flags default to
// 0.
DmsRecord rawRecord(std::uint16_t number, DmsMode mode, std::string packed, std::uint16_t unpacked,
                    std::uint16_t checksum = 0, std::uint8_t flags = 0) {
    DmsRecord record;
    record.number = number;
    record.mode = static_cast<std::uint8_t>(mode);
    record.flags = flags;
    record.firstStage = static_cast<std::uint16_t>(mode == DmsMode::Heavy1 || mode == DmsMode::Heavy2 ? unpacked : packed.size());
    record.packed = std::move(packed);
    record.unpacked = unpacked;
    record.checksum = checksum;
    return record;
}

template <typename Change>
std::string changedDisk(Change change, DmsHeader header = {}, DmsMode mode = DmsMode::Simple) {
    // All 80 cylinders packed in mode, then change edits the header and records before dmsFile
    // assembles them, so each fault case is one edit to a good file.
    std::vector<DmsRecord> records = cylinders(mode);
    change(header, records);
    return testing::dmsFile(header, records);
}

struct FaultCase {
    const char* name;
    std::string file;
    std::string_view message;
};

std::ostream& operator<<(std::ostream& out, const FaultCase& fault) { return out << fault.name; }

class DmsFault : public ::testing::TestWithParam<FaultCase> {};

// Each case must fail, leaving written empty, and set exactly its message.
TEST_P(DmsFault, GivesItsMessage) {
    const FaultCase& fault = GetParam();
    const Decoded decoded = decode(fault.file);
    EXPECT_FALSE(decoded.written);
    EXPECT_EQ(decoded.message, fault.message);
}

// Computed once, before the cases that use it are built.
const std::uint16_t kSecretKey = testing::dmsPasswordKey("secret");

INSTANTIATE_TEST_SUITE_P(
    Dms, DmsFault,
    ::testing::Values(
        // Checksums.
        FaultCase{"header_crc", flipped(wholeDisk(), 30), kDamagedDms},
        FaultCase{"record_header_crc", flipped(wholeDisk(), recordAt(wholeDisk(), 5) + 4), kDamagedDms},
        FaultCase{"packed_data_crc", flipped(wholeDisk(), recordAt(wholeDisk(), 5) + 40), kDamagedDms},
        FaultCase{"packed_bytes_swapped_checksum_unchanged", swappedInData(wholeDisk(DmsMode::None)), kDamagedDms},
        FaultCase{"cylinder_checksum",
                  changedDisk([](DmsHeader&, std::vector<DmsRecord>& r) { r[3].checksum ^= 1; }), kDamagedDms},
        FaultCase{"quick_cylinder_checksum",
                  changedDisk([](DmsHeader&, std::vector<DmsRecord>& r) { r[0].checksum ^= 1; }, {}, DmsMode::Quick),
                  kDamagedDms},
        // Data the decoders cannot unpack.
        FaultCase{"rle_run_past_the_cylinder",
                  changedDisk([](DmsHeader&, std::vector<DmsRecord>& r) {
                      r[0] = rawRecord(0, DmsMode::Simple, std::string("\x90\xFF\x00\xFF\xFF", 5), dms::kCylinderSize);
                  }),
                  kDamagedDms},
        FaultCase{"rle_input_ends_early",
                  changedDisk([](DmsHeader&, std::vector<DmsRecord>& r) {
                      // Three packed bytes are too few to fill a cylinder.
                      r[0] = rawRecord(0, DmsMode::Simple, "abc", dms::kCylinderSize);
                  }),
                  kDamagedDms},
        FaultCase{"uncompressed_record_too_short",
                  changedDisk([](DmsHeader&, std::vector<DmsRecord>& r) {
                      // Mode None with 100 bytes, where a whole cylinder is announced.
                      r[0] = rawRecord(0, DmsMode::None, std::string(100, 'x'), dms::kCylinderSize);
                  }),
                  kDamagedDms},
        // Heavy: 511 code lengths announced, one more than the table holds.
        FaultCase{"heavy_table_too_long",
                  changedDisk([](DmsHeader&, std::vector<DmsRecord>& r) {
                      r[0] = rawRecord(0, DmsMode::Heavy1, std::string("\xFF\x80\x00\x00", 4), dms::kCylinderSize, 0,
                                       dms::kHeavyTables);
                  }),
                  kDamagedDms},
        FaultCase{"unknown_mode",
                  changedDisk([](DmsHeader&, std::vector<DmsRecord>& r) { r[0].mode = 7; }), kDamagedDms},
        FaultCase{"record_longer_than_a_track",
                  changedDisk([](DmsHeader&, std::vector<DmsRecord>& r) {
                      // 40000 packed bytes for one cylinder.
                      r[0] = rawRecord(0, DmsMode::None, std::string(40000, 'x'), dms::kCylinderSize);
                  }),
                  kDamagedDms},
        FaultCase{"not_a_record_after_the_header",
                  std::string(wholeDisk(), 0, dms::kHeaderSize) + std::string(200, 'x'), kDamagedDms},
        // Files cut short.
        FaultCase{"cut_in_the_header", wholeDisk().substr(0, 30), kTruncatedDms},
        FaultCase{"cut_at_a_cylinder_boundary", wholeDisk().substr(0, recordAt(wholeDisk(), 40)), kTruncatedDms},
        FaultCase{"cut_in_a_record_header", wholeDisk().substr(0, recordAt(wholeDisk(), 40) + 7), kTruncatedDms},
        FaultCase{"cut_in_a_record", wholeDisk().substr(0, recordAt(wholeDisk(), 40) + 30), kTruncatedDms},
        // Cylinders that are not those the header names.
        FaultCase{"cylinders_out_of_order",
                  changedDisk([](DmsHeader&, std::vector<DmsRecord>& r) { std::swap(r[41], r[42]); }), kDamagedDms},
        FaultCase{"cylinder_missing",
                  changedDisk([](DmsHeader&, std::vector<DmsRecord>& r) { r.erase(r.begin() + 41); }), kDamagedDms},
        FaultCase{"cylinder_twice",
                  changedDisk([](DmsHeader&, std::vector<DmsRecord>& r) { r.insert(r.begin() + 41, r[40]); }),
                  kDamagedDms},
        FaultCase{"first_cylinder_above_the_low_one",
                  changedDisk([](DmsHeader&, std::vector<DmsRecord>& r) { r.erase(r.begin()); }), kDamagedDms},
        FaultCase{"more_cylinders_than_the_header_says",
                  changedDisk([](DmsHeader& h, std::vector<DmsRecord>&) { h.high = 39; }), kDamagedDms},
        FaultCase{"cylinders_of_two_sizes",
                  changedDisk([](DmsHeader&, std::vector<DmsRecord>& r) {
                      std::vector<std::uint8_t> large(dms::kHdCylinderSize, 1);
                      // Record 1 unpacks to an HD-sized cylinder while record 0 stays DD-sized.
                      r[1] = testing::packedCylinder(1, large, DmsMode::Simple);
                  }),
                  kDamagedDms},
        FaultCase{"cylinder_larger_than_an_hd_one",
                  changedDisk([](DmsHeader&, std::vector<DmsRecord>& r) {
                      // Stored without packing, two bytes more than an HD cylinder.
                      r[0] = rawRecord(0, DmsMode::None, std::string(dms::kHdCylinderSize + 2, 'x'),
                                       static_cast<std::uint16_t>(dms::kHdCylinderSize + 2));
                  }),
                  kDamagedDms},
        FaultCase{"header_claims_more_than_a_disk",
                  changedDisk([](DmsHeader& h, std::vector<DmsRecord>&) { h.high = 80; }), kDamagedDms},
        FaultCase{"low_cylinder_above_the_high_one",
                  changedDisk([](DmsHeader& h, std::vector<DmsRecord>&) { h.low = 50; h.high = 49; }), kDamagedDms},
        FaultCase{"too_many_records_besides_cylinders",
                  changedDisk([](DmsHeader&, std::vector<DmsRecord>& r) {
                      // 17 banner-numbered records before the cylinders.
                      r.insert(r.begin(), 17, rawRecord(dms::kBannerNumber, DmsMode::None, "banner", 6));
                  }),
                  kDamagedDms},
        // A password's key that cannot be recovered: the first cylinder is not a boot block.
        FaultCase{"encrypted_blank_disk",
                  testing::writeDms(quarrow::testing::ImageBuilder::blank().bytes(),
                                    options([](DmsOptions& o) { o.key = kSecretKey; })),
                  kEncryptedDms},
        FaultCase{"encrypted_partial_disk", testing::writeDms(disk(), options([](DmsOptions& o) {
                                                     o.low = 40;
                                                     o.key = kSecretKey;
                                                 })), kEncryptedDms},
        FaultCase{"encrypted_first_cylinder_checksum_wrong",
                  [] {
                      // Each dmsEncrypt call returns the key that the next record continues from,
                      // so the records share one running key. Record 0's checksum is changed
                      // before encryption, and the case expects kEncryptedDms, not kDamagedDms.
                      std::vector<DmsRecord> records = cylinders(DmsMode::Simple);
                      records[0].checksum ^= 1;
                      std::uint16_t key = kSecretKey;
                      for (DmsRecord& record : records) {
                          key = testing::dmsEncrypt(
                              std::span(reinterpret_cast<std::uint8_t*>(record.packed.data()), record.packed.size()), key);
                      }
                      DmsHeader header;
                      header.info = dms::kInfoEncrypted;
                      return testing::dmsFile(header, records);
                  }(),
                  kEncryptedDms}),
    [](const ::testing::TestParamInfo<FaultCase>& caseInfo) { return caseInfo.param.name; });

// --- files that decode, though not as plain disks -------------------------------------

TEST(DmsOddFile, HeavyCylinderThatLoadsNoTablesUnpacksToZeros) {
    // No tables sent, none before: every code is symbol 0, so every byte is zero.
    std::vector<DmsRecord> records = cylinders(DmsMode::Simple, 0, 1);
    // flags 0 loads no tables; record 1 stays Simple, so the rest of the image must still match
    // the disk.
    records[0] = rawRecord(0, DmsMode::Heavy1, "\x12\x34\x56\x78", dms::kCylinderSize, 0, 0);
    DmsHeader header;
    // Cylinders 0 and 1 only.
    header.high = 1;
    const Decoded decoded = decode(testing::dmsFile(header, records));
    ASSERT_TRUE(decoded.written) << decoded.message;
    EXPECT_TRUE(std::all_of(decoded.image.begin(), decoded.image.begin() + dms::kCylinderSize,
                            [](std::uint8_t byte) { return byte == 0; }));
    EXPECT_TRUE(std::equal(decoded.image.begin() + dms::kCylinderSize, decoded.image.end(),
                           disk().begin() + dms::kCylinderSize));
}

TEST(DmsOddFile, PackedFileIsNoDisk) {
    DmsHeader header;
    header.high = 1;
    header.diskType = 7;  // FMS: a packed file
    const Decoded decoded = decode(testing::dmsFile(header, cylinders(DmsMode::None, 0, 1)));
    ASSERT_TRUE(decoded.written) << decoded.message;
    // Success with no bytes written.
    EXPECT_EQ(*decoded.written, 0U);
}

TEST(DmsOddFile, RecordsAroundTheCylindersAreLeftOut) {
    std::vector<DmsRecord> records = cylinders(DmsMode::Simple);
    // A fake boot block (a short record numbered 0) before, FILE_ID.DIZ after.
    records.insert(records.begin(), rawRecord(0, DmsMode::None, std::string(1024, 'F'), 1024,
                                              static_cast<std::uint16_t>(1024 * 'F')));
    records.push_back(rawRecord(dms::kFileIdNumber, DmsMode::None, "diz", 3, 'd' + 'i' + 'z'));
    // Text after the last record must be left unread or ignored.
    std::string file = testing::dmsFile({}, records) + "trailing text, not a record";
    const Decoded decoded = decode(file);
    ASSERT_TRUE(decoded.written) << decoded.message;
    // Only the 80 cylinders reach the image.
    EXPECT_TRUE(decoded.image == disk());
}

// --- the decoder itself ---------------------------------------------------------------

TEST(DmsDecoder, StartsEachFileAfresh) {
    // Heavy tables and a Quick window left by one file must not reach the next: the same
    // decoder gives each file what a new one gives.
    DmsImage dms;
    std::vector<DmsRecord> noTables = cylinders(DmsMode::Simple, 0, 1);
    // The same no-table cylinder as in DmsOddFile, placed after a Heavy1 file whose tables would
    // change its bytes if they remained.
    noTables[0] = rawRecord(0, DmsMode::Heavy1, "\x12\x34\x56\x78", dms::kCylinderSize, 0, 0);
    DmsHeader twoCylinders;
    twoCylinders.high = 1;
    // Heavy1, then the no-table file, then Quick, then encrypted Quick, all through one decoder,
    // so each file follows one that leaves state behind.
    const std::string files[] = {wholeDisk(DmsMode::Heavy1), testing::dmsFile(twoCylinders, noTables),
                                 wholeDisk(DmsMode::Quick), testing::writeDms(disk(), options([](DmsOptions& o) {
                                                                o.mode = DmsMode::Quick;
                                                                o.key = kSecretKey;
                                                            }))};
    for (const std::string& file : files) {
        const Decoded fresh = decode(file);
        // The fresh decode runs first; the reused decoder must match it file after file.
        const Decoded reused = decode(dms, file);
        ASSERT_TRUE(fresh.written && reused.written) << fresh.message << reused.message;
        EXPECT_TRUE(fresh.image == reused.image);
    }
}

TEST(DmsDecoder, ReadsNoFurtherThanTheRecordAfterTheLastCylinder) {
    const std::string file = testing::writeDms(disk(), options([](DmsOptions& o) {
                                                   // Cylinders 0 to 39, so the file ends before the
                                                   // disk does.
                                                   o.mode = DmsMode::Quick;
                                                   o.high = 39;
                                               }));
    // A mebibyte of 'x' after the file.
    const Decoded decoded = decode(file + std::string(1 << 20, 'x'));
    ASSERT_TRUE(decoded.written) << decoded.message;
    // The decoder reads one record header past the last cylinder and stops there, leaving the
    // trailing bytes unread.
    EXPECT_EQ(decoded.consumed, file.size() + dms::kRecordHeaderSize);
}

TEST(DmsDecoder, FailedInputGivesNoMessage) {
    DmsImage dms;
    const std::string file = wholeDisk();
    std::size_t served = 0;
    const DmsImage::Input input = [&](std::span<std::uint8_t> into) -> std::optional<std::size_t> {
        // Once more than half the file has been served, the input fails instead of giving a short
        // read.
        if (served > file.size() / 2) {
            return std::nullopt;
        }
        std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(served), into.size(), into.begin());
        served += into.size();
        return into.size();
    };
    std::vector<std::uint8_t> buffer(kImageSize);
    // Set beforehand so the test sees the decoder clear it when its input fails.
    std::string message = "left over";
    EXPECT_FALSE(dms.decode(input, std::span<std::uint8_t, kImageSize>(buffer.data(), kImageSize), message));
    EXPECT_EQ(message, "");
}

}  // namespace
}  // namespace quarrow::collection
