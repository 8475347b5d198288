/*
 * Builds DMS archive bytes for tests. writeDms cuts an image into zero-padded cylinders, and one
 * CylinderPacker run-length codes each and packs it in the chosen mode. The Quick window and the
 * Heavy tables carry over from one cylinder to the next. Optional banner and FILE_ID text records
 * are stored unpacked, and with a key every record except FILE_ID is encrypted in order with a
 * running key. dmsFile then lays out the header and the records, each with its CRC-16 fields.
 * packedCylinder packs one cylinder with a fresh packer.
 */
#include "DmsWriter.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace quarrow::testing {
namespace {

// Header fields (big-endian), and the header's CRC-16 over bytes 4 to 53.
constexpr std::size_t kInfoOffset = 10;
constexpr std::size_t kLowOffset = 16;
constexpr std::size_t kHighOffset = 18;
constexpr std::size_t kPackedTotalOffset = 20;
constexpr std::size_t kUnpackedTotalOffset = 24;
constexpr std::size_t kDiskTypeOffset = 50;
constexpr std::size_t kModeOffset = 52;
constexpr std::size_t kHeaderCrcOffset = 54;
// Record header fields, and its CRC-16 over bytes 0 to 17.
constexpr std::size_t kNumberOffset = 2;
constexpr std::size_t kPackedOffset = 6;
constexpr std::size_t kFirstStageOffset = 8;
constexpr std::size_t kUnpackedOffset = 10;
constexpr std::size_t kFlagsOffset = 12;
constexpr std::size_t kRecordModeOffset = 13;
constexpr std::size_t kChecksumOffset = 14;
constexpr std::size_t kDataCrcOffset = 16;
constexpr std::size_t kRecordCrcOffset = 18;

// A coded run takes at least three bytes, so runs shorter than four are written as they are.
constexpr std::uint8_t kRleMark = 0x90;
constexpr std::size_t kShortestRun = 4;

// Big-endian: the high byte goes first.
void putWord(std::string& bytes, std::size_t offset, std::uint32_t value) {
    bytes[offset] = static_cast<char>((value >> 8) & 0xFF);
    bytes[offset + 1] = static_cast<char>(value & 0xFF);
}

void putLong(std::string& bytes, std::size_t offset, std::uint32_t value) {
    putWord(bytes, offset, value >> 16);
    putWord(bytes, offset + 2, value & 0xFFFF);
}

std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The sum wraps modulo 65,536.
std::uint16_t sumOf(std::span<const std::uint8_t> bytes) {
    std::uint16_t sum = 0;
    for (const std::uint8_t byte : bytes) {
        sum = static_cast<std::uint16_t>(sum + byte);
    }
    return sum;
}

std::uint16_t length16(std::size_t length) {
    // Throws instead of truncating, since record lengths are 16-bit fields.
    if (length > 0xFFFF) {
        throw std::length_error("a DMS record holds at most 65,535 bytes");
    }
    return static_cast<std::uint16_t>(length);
}

// Bits written from each byte's top bit down, as the decoders read them.
class BitWriter {
public:
    void put(std::uint32_t value, int count) {
        for (int bit = count - 1; bit >= 0; --bit) {
            // For example, put(5, 3) appends the bits 1, 0, 1.
            current_ = static_cast<std::uint8_t>(static_cast<std::uint32_t>(current_) << 1U | ((value >> bit) & 1U));
            if (++filled_ == 8) {
                bytes_.push_back(static_cast<char>(current_));
                current_ = 0;
                filled_ = 0;
            }
        }
    }
    std::string finish() {
        if (filled_ > 0) {
            // Pads the last partial byte with zero bits. Nine bits, for example, become two bytes
            // with seven padding bits.
            put(0, 8 - filled_);
        }
        return std::move(bytes_);
    }

private:
    std::string bytes_;
    std::uint8_t current_ = 0;
    int filled_ = 0;
};

// DMS's run-length code: 0x90 marks a run (count, byte; count 0xFF: a 16-bit count follows)
// or, followed by 0, a 0x90 byte itself.
std::string runLengthCoded(std::span<const std::uint8_t> bytes) {
    std::string coded;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::uint8_t byte = bytes[at];
        std::size_t run = 1;
        // The run is capped at 0xFFFF so that its count fits the 16-bit form.
        while (at + run < bytes.size() && bytes[at + run] == byte && run < 0xFFFF) {
            ++run;
        }
        if (run >= kShortestRun) {
            coded.push_back(static_cast<char>(kRleMark));
            // A run of 4 bytes of 0x41 codes as 90 04 41. A run of 300 zero bytes takes the long
            // form: 90 FF 00 01 2C.
            if (run < 0xFF) {
                coded.push_back(static_cast<char>(run));
                coded.push_back(static_cast<char>(byte));
            } else {
                coded.push_back(static_cast<char>(0xFF));
                coded.push_back(static_cast<char>(byte));
                coded.push_back(static_cast<char>(run >> 8));
                coded.push_back(static_cast<char>(run & 0xFF));
            }
            at += run;
            continue;
        }
        coded.push_back(static_cast<char>(byte));
        // A lone 0x90 becomes 90 00, so the decoder cannot read it as a run mark.
        if (byte == kRleMark) {
            coded.push_back('\0');
        }
        ++at;
    }
    return coded;
}

// Quick mode: bit 1 and a literal byte, or bit 0, two bits of length - 2 and eight bits of
// distance - 1 back in a 256-byte window. The window and its place run on between records
// whose state is kept, and its place moves 5 on after each record.
class QuickCoder {
public:
    std::string code(std::span<const std::uint8_t> bytes) {
        BitWriter bits;
        std::size_t at = 0;
        while (at < bytes.size()) {
            const auto [length, distance] = longestMatch(bytes.subspan(at));
            // A length of 2 to 5 fits two bits as length - 2, and a distance of 1 to 256 fits
            // eight bits as distance - 1.
            if (length >= 2) {
                bits.put(0, 1);
                bits.put(static_cast<std::uint32_t>(length - 2), 2);
                bits.put(static_cast<std::uint32_t>(distance - 1), 8);
                for (std::size_t i = 0; i < length; ++i) {
                    push(bytes[at + i]);
                }
                at += length;
            } else {
                bits.put(1, 1);
                bits.put(bytes[at], 8);
                push(bytes[at]);
                ++at;
            }
        }
        // The place moves on by 5 after every record, whatever the record's length.
        place_ = static_cast<std::uint8_t>(place_ + 5);
        return bits.finish();
    }

private:
    // Five is the longest length that two bits of length - 2 can express.
    static constexpr std::size_t kLongest = 5;

    void push(std::uint8_t byte) {
        window_[place_] = byte;
        // Keyed by the previous byte and this one, storing where this byte landed, so a later
        // match for the same pair can be found.
        last_[pairKey(previous_, byte)] = place_;
        hasLast_[pairKey(previous_, byte)] = true;
        previous_ = byte;
        place_ = static_cast<std::uint8_t>(place_ + 1);
    }
    static std::size_t pairKey(std::uint8_t first, std::uint8_t second) {
        return static_cast<std::size_t>(first) << 8 | second;
    }
    // The bytes a match from distance back would give: the window's, and where the copy
    // overlaps itself, the bytes it has just written.
    std::size_t matchLength(std::span<const std::uint8_t> ahead, std::size_t distance) const {
        std::array<std::uint8_t, kLongest> copied{};
        std::size_t length = 0;
        while (length < std::min(kLongest, ahead.size())) {
            const std::uint8_t byte = length < distance
                                          ? window_[static_cast<std::uint8_t>(place_ - distance + length)]
                                          : copied[length - distance];
            if (byte != ahead[length]) {
                break;
            }
            copied[length++] = byte;
        }
        return length;
    }
    std::pair<std::size_t, std::size_t> longestMatch(std::span<const std::uint8_t> ahead) const {
        std::pair<std::size_t, std::size_t> best{0, 0};
        // The run of the last byte, and the last place the next two bytes stood.
        const auto consider = [&](std::size_t distance) {
            // Distances outside 1 to 256 cannot be coded, so they are skipped.
            if (distance >= 1 && distance <= 256) {
                const std::size_t length = matchLength(ahead, distance);
                if (length > best.first) {
                    best = {length, distance};
                }
            }
        };
        consider(1);
        if (ahead.size() >= 2 && hasLast_[pairKey(ahead[0], ahead[1])]) {
            const std::uint8_t pairEnd = last_[pairKey(ahead[0], ahead[1])];
            // pairEnd holds the pair's second byte, so the pair starts one place before it. For
            // example, with place_ 100 and pairEnd 90 the distance is 11, and the match reads from
            // window[89]. The uint8_t cast handles the window wrapping around.
            consider(static_cast<std::uint8_t>(place_ - pairEnd) + std::size_t{1});
        }
        return best;
    }

    std::array<std::uint8_t, 256> window_{};
    // The window starts at 251.
    std::uint8_t place_ = 251;
    std::uint8_t previous_ = 0;
    // One entry for each of the 65,536 byte pairs.
    std::vector<std::uint8_t> last_ = std::vector<std::uint8_t>(0x10000);
    std::vector<bool> hasLast_ = std::vector<bool>(0x10000);
};

// Medium mode, literals only: bit 1 and the byte.
std::string mediumLiterals(std::span<const std::uint8_t> bytes) {
    BitWriter bits;
    for (const std::uint8_t byte : bytes) {
        bits.put(1, 1);
        bits.put(byte, 8);
    }
    return bits.finish();
}

// Heavy mode, literals only: the tables (when sent) give symbols 0-255 codes of 8 bits, the
// code of a byte being the byte itself, and the offset table one symbol; then each byte.
std::string heavyLiterals(std::span<const std::uint8_t> bytes, bool tables) {
    BitWriter bits;
    if (tables) {
        bits.put(256, 9);  // code lengths follow for symbols 0-255
        for (int symbol = 0; symbol < 256; ++symbol) {
            // Every symbol gets an 8-bit code, so each literal below is simply its byte.
            bits.put(8, 5);
        }
        bits.put(0, 5);  // no offset code lengths: one offset symbol,
        bits.put(0, 5);  // symbol 0
    }
    for (const std::uint8_t byte : bytes) {
        bits.put(byte, 8);
    }
    return bits.finish();
}

// Packs cylinders one after the other, the coders' state running on.
class CylinderPacker {
public:
    explicit CylinderPacker(DmsMode mode) : mode_(mode) {
        // Deep and the modes past Heavy2 are rejected when the packer is built, before any
        // cylinder is packed.
        if (mode == DmsMode::Deep || static_cast<int>(mode) > static_cast<int>(DmsMode::Heavy2)) {
            throw std::invalid_argument("the DMS writer does not write this mode");
        }
    }

    DmsRecord pack(std::uint16_t number, std::span<const std::uint8_t> cylinder, bool keepState) {
        DmsRecord record;
        record.number = number;
        record.mode = static_cast<std::uint8_t>(mode_);
        record.unpacked = length16(cylinder.size());
        record.checksum = sumOf(cylinder);
        if (mode_ == DmsMode::None) {
            // Mode None stores the bytes as they are, with no run-length stage, so firstStage
            // equals unpacked.
            record.packed.assign(cylinder.begin(), cylinder.end());
            record.firstStage = record.unpacked;
            return record;
        }
        const std::string coded = runLengthCoded(cylinder);
        record.firstStage = length16(coded.size());
        record.flags = keepState ? dms::kKeepState : 0;
        switch (mode_) {
        case DmsMode::Simple:
            record.packed = coded;
            // Simple mode keeps no state, so the flag set above is cleared.
            record.flags = 0;
            break;
        case DmsMode::Quick:
            record.packed = quick_.code(bytesOf(coded));
            // The record just coded used the carried state. Without keepState, the next record
            // starts from a fresh coder.
            if (!keepState) {
                quick_ = QuickCoder();
            }
            break;
        case DmsMode::Medium:
            record.packed = mediumLiterals(bytesOf(coded));
            break;
        default:  // Heavy 1 and 2
            // Only the first Heavy record carries the tables. Later records set just the
            // run-length flag.
            record.packed = heavyLiterals(bytesOf(coded), !tablesSent_);
            record.flags = static_cast<std::uint8_t>(record.flags | dms::kHeavyRle | (tablesSent_ ? 0 : dms::kHeavyTables));
            // The tables stay the decoder's until others come, whatever the state flag says.
            tablesSent_ = true;
            break;
        }
        // The result is discarded; this call is there for its throw when the packed bytes exceed
        // 65,535.
        length16(record.packed.size());
        return record;
    }

private:
    DmsMode mode_;
    QuickCoder quick_;
    bool tablesSent_ = false;
};

// Text records keep mode and flags at their defaults and store the text unpacked.
DmsRecord textRecord(std::uint16_t number, std::string_view text) {
    DmsRecord record;
    record.number = number;
    record.packed = std::string(text);
    record.firstStage = record.unpacked = length16(text.size());
    record.checksum = sumOf(bytesOf(text));
    return record;
}

}  // namespace

std::uint16_t dmsCrc(std::span<const std::uint8_t> bytes) {
    // A reflected CRC-16 with polynomial 0xA001 and initial value 0, processing bits from the low
    // bit up.
    std::uint16_t crc = 0;
    for (const std::uint8_t byte : bytes) {
        crc = static_cast<std::uint16_t>(crc ^ byte);
        for (int bit = 0; bit < 8; ++bit) {
            crc = static_cast<std::uint16_t>((crc & 1) != 0 ? (crc >> 1) ^ 0xA001 : crc >> 1);
        }
    }
    return crc;
}

std::uint16_t dmsPasswordKey(std::string_view password) { return dmsCrc(bytesOf(password)); }

std::uint16_t dmsEncrypt(std::span<std::uint8_t> bytes, std::uint16_t key) {
    for (std::uint8_t& byte : bytes) {
        byte = static_cast<std::uint8_t>(byte ^ (key & 0xFF));
        // The key moves on using the encrypted byte. Returning it lets the next record continue
        // the same chain.
        key = static_cast<std::uint16_t>((key >> 1) + byte);
    }
    return key;
}

std::string dmsFile(const DmsHeader& header, const std::vector<DmsRecord>& records) {
    // The header is zero-filled, so any field not set below stays 0.
    std::string file(dms::kHeaderSize, '\0');
    file.replace(0, 4, "DMS!");
    putWord(file, kInfoOffset, header.info);
    putWord(file, kLowOffset, header.low);
    putWord(file, kHighOffset, header.high);
    std::uint32_t packedTotal = 0;
    std::uint32_t unpackedTotal = 0;
    for (const DmsRecord& record : records) {
        packedTotal += static_cast<std::uint32_t>(record.packed.size());
        unpackedTotal += record.unpacked;
    }
    putLong(file, kPackedTotalOffset, packedTotal);
    putLong(file, kUnpackedTotalOffset, unpackedTotal);
    putWord(file, kDiskTypeOffset, header.diskType);
    putWord(file, kModeOffset, header.mode);
    // Covers bytes 4 to 53: subspan(4, 50) ends just before the CRC field.
    putWord(file, kHeaderCrcOffset, dmsCrc(bytesOf(file).subspan(4, kHeaderCrcOffset - 4)));
    for (const DmsRecord& record : records) {
        std::string head(dms::kRecordHeaderSize, '\0');
        head[0] = 'T';
        head[1] = 'R';
        putWord(head, kNumberOffset, record.number);
        putWord(head, kPackedOffset, length16(record.packed.size()));
        putWord(head, kFirstStageOffset, record.firstStage);
        putWord(head, kUnpackedOffset, record.unpacked);
        head[kFlagsOffset] = static_cast<char>(record.flags);
        head[kRecordModeOffset] = static_cast<char>(record.mode);
        putWord(head, kChecksumOffset, record.checksum);
        putWord(head, kDataCrcOffset, dmsCrc(bytesOf(record.packed)));
        // Covers the record header's first 18 bytes, ending just before its own CRC.
        putWord(head, kRecordCrcOffset, dmsCrc(bytesOf(head).first(kRecordCrcOffset)));
        file += head;
        file += record.packed;
    }
    return file;
}

DmsRecord packedCylinder(std::uint16_t number, std::span<const std::uint8_t> cylinder, DmsMode mode) {
    // A fresh packer and keepState false, so no state is carried in or out.
    return CylinderPacker(mode).pack(number, cylinder, false);
}

std::string writeDms(std::span<const std::uint8_t> image, const DmsOptions& options) {
    DmsHeader header;
    header.low = options.low;
    header.high = options.high;
    header.mode = static_cast<std::uint8_t>(options.mode);
    std::vector<DmsRecord> records;
    if (!options.banner.empty()) {
        header.info |= dms::kInfoBanner;
        records.push_back(textRecord(dms::kBannerNumber, options.banner));
    }
    CylinderPacker packer(options.mode);
    std::vector<std::uint8_t> cylinder(options.cylinderSize);
    for (std::uint32_t number = options.low; number <= options.high; ++number) {
        // Start is clamped to the image size, so cylinders past the end become all zeros. For
        // example, with a cylinder size of 1,000 and a 2,500-byte image, cylinder 2 copies 500
        // bytes and pads 500 zeros, and cylinder 3 is all zeros.
        const std::size_t start = std::min(image.size(), number * options.cylinderSize);
        const std::size_t count = std::min(image.size() - start, options.cylinderSize);
        std::fill(std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(start), count, cylinder.begin()),
                  cylinder.end(), std::uint8_t{0});
        // keepState is true, so every cylinder continues the previous one's coder state.
        records.push_back(packer.pack(static_cast<std::uint16_t>(number), cylinder, true));
    }
    if (!options.fileIdDiz.empty()) {
        header.info |= dms::kInfoFileId;
        records.push_back(textRecord(dms::kFileIdNumber, options.fileIdDiz));
    }
    if (options.cylinderSize == dms::kHdCylinderSize) {
        header.info |= dms::kInfoHd;
    }
    if (options.key) {
        header.info |= dms::kInfoEncrypted;
        std::uint16_t key = *options.key;
        for (DmsRecord& record : records) {
            // Only the FILE_ID record stays plain. The banner and the cylinders are encrypted in
            // record order, with the key carried from each record to the next.
            if (record.number != dms::kFileIdNumber) {
                auto* bytes = reinterpret_cast<std::uint8_t*>(record.packed.data());
                key = dmsEncrypt(std::span(bytes, record.packed.size()), key);
            }
        }
    }
    return dmsFile(header, records);
}

}  // namespace quarrow::testing
