/*
 * Checks the block reader's primitives on zero-filled blocks set up by hand. It covers swapping
 * the bytes of a 32-bit value, big-endian signed and unsigned field reads with their range checks,
 * and the header name. A table of cases drives the header name through its length byte, the
 * 30-byte cap and an embedded zero byte.
 */
#include <gtest/gtest.h>

#include <array>

#include "AdfFormat.h"
#include "quarrow/BlockView.h"
#include "TestName.h"

namespace quarrow {
namespace {

namespace adf = testing::adf;

TEST(SwapLong, ReversesTheFourBytes) {
    std::uint32_t value = 0x11223344;
    swapLong(value);
    EXPECT_EQ(value, 0x44332211u);
    swapLong(value);
    EXPECT_EQ(value, 0x11223344u);
}

TEST(BlockView, ReadsBigEndianFieldsAndRefusesFieldsPastTheBlock) {
    std::array<std::uint8_t, adf::kBlockSize> bytes{};
    bytes[508] = 0xFF;
    bytes[509] = 0xFF;
    bytes[510] = 0xFF;
    bytes[511] = 0xFD;
    bytes[24] = 0x00;
    bytes[27] = 0x07;
    const BlockView view(bytes);
    // Bytes FF FF FF FD read as a signed big-endian long give -3, and bytes 24 to 27 (00 00 00 07)
    // give 7.
    EXPECT_EQ(view.signedLongAt(adf::kSecondaryTypeOffset), -3);
    EXPECT_EQ(view.longAt(24), 7u);
    // A four-byte read at 509 would run past byte 511, so it throws; a zero-length span at 512 is
    // allowed, but one byte there is not.
    EXPECT_THROW(view.longAt(509), std::out_of_range);
    EXPECT_THROW(view.bytes(512, 1), std::out_of_range);
    EXPECT_NO_THROW(view.bytes(512, 0));
}

struct NameCase {
    const char* what;
    std::string field;  // the 30-byte field from offset 433
    std::uint8_t lengthByte;
    std::string expected;
};

class HeaderName : public ::testing::TestWithParam<NameCase> {};

// For example, with length byte 7 and field "cmd.txtdTempA.920" only "cmd.txt" is kept, and a
// length byte of 200 still stops at 30 bytes.
TEST_P(HeaderName, IsReadByItsLengthByteAndEndsAtAZeroByte) {
    const NameCase& c = GetParam();
    std::array<std::uint8_t, adf::kBlockSize> bytes{};
    bytes[adf::kNameLengthOffset] = c.lengthByte;
    for (std::size_t i = 0; i < c.field.size(); ++i) {
        bytes[adf::kNameOffset + i] = static_cast<std::uint8_t>(c.field[i]);
    }
    EXPECT_EQ(std::string(BlockView(bytes).headerName()), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Names, HeaderName,
    ::testing::Values(NameCase{"leftovers of a longer name", "cmd.txtdTempA.920", 7, "cmd.txt"},
                      NameCase{"leftover letters", "file_1ale", 7, "file_1a"},
                      NameCase{"thirty bytes whole", std::string(30, 'x'), 30, std::string(30, 'x')},
                      NameCase{"length byte above 30 is cut at 30", std::string(30, 'y') + "zz", 200,
                               std::string(30, 'y')},
                      NameCase{"zero byte inside", std::string("abcd\0fgh", 8), 8, "abcd"},
                      NameCase{"length zero", "ghost", 0, ""},
                      NameCase{"Latin-1 bytes kept", "\xE4rger", 5, "\xE4rger"}),
    quarrow::testing::namedBy(&NameCase::what));

}  // namespace
}  // namespace quarrow
