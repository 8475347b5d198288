// libFuzzer target for DMS files: DmsImage decodes each input from memory after its header's
// and its records' CRC-16s have been made right, so that mutations reach the decoders rather
// than stop at a CRC (the cylinders' checksums, which only unpacking can check, stay as the
// input has them).
// Checked: a decode gives an image or one of the DMS messages; it writes only the bytes
// before the count it returns; a decoder that has decoded other inputs gives what a new
// one gives. Every input must end quickly (the run's -timeout), key searches included.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "DmsWriter.h"
#include "quarrow/collection/DmsImage.h"

namespace {

using namespace quarrow;
using namespace quarrow::collection;
namespace dms = quarrow::testing::dms;

constexpr std::size_t kImageSize = layout::kImageSize;
constexpr std::uint8_t kUntouched = 0xC3;

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "DMS invariant broken: %s\n", what);
        std::abort();
    }
}

void putWord(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<std::uint8_t>(value >> 8);
    bytes[offset + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

// The header's CRC (bytes 4-53, at 54), then each record's: its data's at 16 and its
// header's own (bytes 0-17) at 18, as far as the input has records.
void makeCrcsRight(std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < dms::kHeaderSize) {
        return;
    }
    putWord(bytes, 54, testing::dmsCrc(std::span(bytes).subspan(4, 50)));
    std::size_t at = dms::kHeaderSize;
    while (at + dms::kRecordHeaderSize <= bytes.size() && bytes[at] == 'T' && bytes[at + 1] == 'R') {
        const std::size_t packed = static_cast<std::size_t>(bytes[at + 6] << 8 | bytes[at + 7]);
        const std::size_t data = at + dms::kRecordHeaderSize;
        const std::size_t present = std::min(packed, bytes.size() - data);
        putWord(bytes, at + 16, testing::dmsCrc(std::span(bytes).subspan(data, present)));
        putWord(bytes, at + 18, testing::dmsCrc(std::span(bytes).subspan(at, 18)));
        at = data + packed;
    }
}

struct Decoded {
    std::optional<std::size_t> written;
    std::string message;
    std::vector<std::uint8_t> image;
};

Decoded decode(DmsImage& decoder, std::span<const std::uint8_t> bytes) {
    std::size_t at = 0;
    const DmsImage::Input input = [&](std::span<std::uint8_t> into) -> std::optional<std::size_t> {
        const std::size_t count = std::min(into.size(), bytes.size() - at);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), count, into.begin());
        at += count;
        return count;
    };
    Decoded decoded;
    decoded.image.assign(kImageSize, kUntouched);
    decoded.written = decoder.decode(input, std::span<std::uint8_t, kImageSize>(decoded.image.data(), kImageSize),
                                     decoded.message);
    return decoded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static DmsImage reused;
    std::vector<std::uint8_t> bytes(data, data + size);
    makeCrcsRight(bytes);

    const Decoded decoded = decode(reused, bytes);
    if (decoded.written) {
        check(*decoded.written <= kImageSize, "the count written fits the image");
        check(decoded.message.empty(), "a decoded file has no message");
        check(std::all_of(decoded.image.begin() + static_cast<std::ptrdiff_t>(*decoded.written), decoded.image.end(),
                          [](std::uint8_t byte) { return byte == kUntouched; }),
              "nothing is written past the count");
    } else {
        constexpr std::array<std::string_view, 3> kMessages{kDamagedDms, kTruncatedDms, kEncryptedDms};
        check(std::find(kMessages.begin(), kMessages.end(), decoded.message) != kMessages.end(),
              "a failure gives one of the DMS messages");
    }

    DmsImage fresh;
    const Decoded again = decode(fresh, bytes);
    check(again.written == decoded.written && again.message == decoded.message && again.image == decoded.image,
          "a decoder used before gives what a new one gives");
    return 0;
}
