#pragma once
// DMS files (DiskMasher): a disk's cylinders, each packed on its own, with CRC-16s and
// checksums. The decoders are Debian's xdms (third_party/xdms); DmsImage reads a file's
// records one at a time, checks every CRC and checksum and that the cylinders are those
// its header names, recovers a password's key where it can, and writes each cylinder at
// its own offset in the image.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quarrow/AdfLayout.h"

struct xdms_decoder;

namespace quarrow::collection {

// What a DMS file that cannot be read gives (the README's table of messages).
inline constexpr std::string_view kDamagedDms = "Damaged DMS";
inline constexpr std::string_view kTruncatedDms = "Truncated DMS";
inline constexpr std::string_view kEncryptedDms = "Encrypted DMS";

// A key search looks at the first bytes of every possible key's first cylinder, and unpacks
// whole cylinders for at most this many of the keys that pass.
inline constexpr int kMaxKeyCandidates = 32;

class DmsImage {
public:
    // Reads into the span until it is full or the file ends: the count read, or nothing
    // when reading failed (the caller knows why).
    using Input = std::function<std::optional<std::size_t>(std::span<std::uint8_t>)>;

    DmsImage();
    ~DmsImage();
    DmsImage(const DmsImage&) = delete;
    DmsImage& operator=(const DmsImage&) = delete;

    // Decodes the DMS file that input reads into image, a double-density disk: returns how
    // many bytes from the image's start it wrote (the cylinders' bytes, zeros before the
    // first), or nothing with message set to one of the messages above, or left empty when
    // input failed. A disk's cylinders lie at cylinder x cylinder size; an HD disk's first
    // 901,120 bytes are the image. Reads the file up to its last cylinder and the header
    // of the record after it, no further.
    std::optional<std::size_t> decode(const Input& input, std::span<std::uint8_t, layout::kImageSize> image,
                                      std::string& message);

private:
    struct Record;
    struct Run;
    std::optional<Run> readHeader(const Input& input);
    void readRecord(const Input& input, bool encrypted, Record& record);
    void passExtra(Run& run, const Record& record);
    void unpackCylinder(Run& run, const Record& record);
    void place(Run& run, const Record& record, std::span<std::uint8_t, layout::kImageSize> image);
    void checkNoCylinderFollows(const Input& input);
    bool unpack(const Record& record, std::span<std::uint8_t> packed, std::uint16_t& key);
    bool findKey(const Record& record, const std::vector<std::uint16_t>& keys, std::uint16_t& key);
    bool startsAsBootBlock(const Record& record, std::uint16_t key);

    struct FreeDecoder {
        void operator()(xdms_decoder* decoder) const;
    };
    std::unique_ptr<xdms_decoder, FreeDecoder> decoder_;
    // The decoders' buffers, XDMS_BUFFER_LEN bytes each: a record's packed bytes as read
    // (the decoder works in them too), a copy of them that a key search decrypts and
    // unpacks, and the unpacked cylinder.
    std::vector<std::uint8_t> packed_;
    std::vector<std::uint8_t> work_;
    std::vector<std::uint8_t> unpacked_;
    // A key search's decrypted record starts, past the bytes where the keys merge: by state.
    struct ProbeTail {
        std::uint16_t state;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<ProbeTail> probeTails_;
};

}  // namespace quarrow::collection
