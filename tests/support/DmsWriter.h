#pragma once
// Writes DMS files (DiskMasher) for tests, benchmarks and fuzz seeds, from the format's own
// description and not from the reader: the 56-byte header with its CRC-16, then one record
// per cylinder, each with its header's and its packed data's CRC-16 and the unpacked
// cylinder's 16-bit sum. The packing modes it writes:
//   None     the cylinder as it is
//   Simple   run-length coded
//   Quick    run-length coded, then LZ with a 256-byte window (literals and matches of 2-5
//            bytes), the window running on from cylinder to cylinder
//   Medium   run-length coded, then literals only (no matches)
//   Heavy1/2 run-length coded, then literals only through one Huffman table of 8-bit codes,
//            sent with the first cylinder and kept for the rest
// A password encrypts every record but FILE_ID.DIZ, as DMS does, with the key the
// password's CRC-16 gives. Low-level: dmsFile writes any records, with correct CRCs.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow::testing {

namespace dms {
inline constexpr std::size_t kHeaderSize = 56;
inline constexpr std::size_t kRecordHeaderSize = 20;
inline constexpr std::size_t kCylinderSize = 11264;    // two tracks of 11 blocks
inline constexpr std::size_t kHdCylinderSize = 22528;  // two tracks of 22 blocks
inline constexpr std::uint16_t kCylinders = 80;
inline constexpr std::uint16_t kBannerNumber = 0xFFFF;
inline constexpr std::uint16_t kFileIdNumber = 80;
// Header info flags.
inline constexpr std::uint16_t kInfoEncrypted = 0x0002;
inline constexpr std::uint16_t kInfoBanner = 0x0008;
inline constexpr std::uint16_t kInfoHd = 0x0010;
inline constexpr std::uint16_t kInfoFileId = 0x0100;
// Record flags.
inline constexpr std::uint8_t kKeepState = 0x01;   // the decoder's state runs on into the next cylinder
inline constexpr std::uint8_t kHeavyTables = 0x02;  // Heavy: this record sends its tables
inline constexpr std::uint8_t kHeavyRle = 0x04;     // Heavy: run-length decoding follows
}  // namespace dms

enum class DmsMode : std::uint8_t { None = 0, Simple = 1, Quick = 2, Medium = 3, Deep = 4, Heavy1 = 5, Heavy2 = 6 };

// One record as stored: its packed bytes (encrypted or not), and its header's fields.
struct DmsRecord {
    std::uint16_t number = 0;
    std::uint8_t mode = 0;
    std::uint8_t flags = 0;
    std::string packed;
    std::uint16_t firstStage = 0;  // the length after the first stage
    std::uint16_t unpacked = 0;
    std::uint16_t checksum = 0;    // of the unpacked bytes
};

struct DmsHeader {
    std::uint16_t low = 0;
    std::uint16_t high = 79;
    std::uint16_t info = 0;
    std::uint16_t diskType = 1;  // AmigaOS 1.0 OFS
    std::uint8_t mode = 0;       // the mode most used, as DMS notes it
};

// The file: the header and the records in order, every CRC-16 computed.
std::string dmsFile(const DmsHeader& header, const std::vector<DmsRecord>& records);

struct DmsOptions {
    DmsMode mode = DmsMode::None;
    std::uint16_t low = 0;  // the cylinders written
    std::uint16_t high = 79;
    std::size_t cylinderSize = dms::kCylinderSize;  // dms::kHdCylinderSize: an HD disk
    std::string banner;     // a banner record before the cylinders, when not empty
    std::string fileIdDiz;  // a FILE_ID.DIZ record after them, when not empty
    std::optional<std::uint16_t> key;  // encrypts with this key (dmsPasswordKey)
};

// A DMS file of the image's cylinders low to high; the image holds cylinder 0 onwards, and
// bytes past its end count as zeros. Deep mode is not written (std::invalid_argument).
std::string writeDms(std::span<const std::uint8_t> image, const DmsOptions& options = {});

// The record of one cylinder packed in a mode, unencrypted, with every stage starting afresh.
DmsRecord packedCylinder(std::uint16_t number, std::span<const std::uint8_t> cylinder, DmsMode mode);

// DMS's CRC-16 (reflected 0xA001, from 0) and the key a password gives (its CRC-16).
std::uint16_t dmsCrc(std::span<const std::uint8_t> bytes);
std::uint16_t dmsPasswordKey(std::string_view password);
// Encrypts bytes in place with key as DMS does; returns the key for the bytes after them.
std::uint16_t dmsEncrypt(std::span<std::uint8_t> bytes, std::uint16_t key);

}  // namespace quarrow::testing
