// Telling archives, compressed streams and DMS files from images by their first bytes: each
// magic, and the near misses an image could start with, which stay images.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "quarrow/collection/Content.h"
#include "TestName.h"

namespace quarrow::collection {
namespace {

// One case: what names it in the test's name and in failure output, start holds the leading bytes
// handed to detectContent, and expected is the verdict for them.
struct ContentCase {
    const char* what;
    std::string start;
    Content expected;
};

// Puts bytes after offset filler bytes of 'x', so a magic can be tried at an exact position:
// at(257, "ustar\0"s) gives 263 bytes with the six magic bytes at 257 to 262.
std::string at(std::size_t offset, std::string_view bytes) {
    std::string start(offset, 'x');
    start.append(bytes);
    return start;
}

class DetectContent : public ::testing::TestWithParam<ContentCase> {};

TEST_P(DetectContent, FromTheFirstBytes) {
    const ContentCase& c = GetParam();
    // detectContent takes unsigned bytes, so the string's storage is viewed as std::uint8_t. The
    // size comes from the std::string, so embedded NULs count; this is why the cases use the s
    // suffix, since "7z\xBC\xAF\x27\x1C\x00\x04" as a plain C string would stop at its NUL.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.start.data());
    EXPECT_EQ(detectContent({bytes, c.start.size()}), c.expected) << c.what;
}

using namespace std::string_literals;

// Each magic is paired with near misses that must stay Content::Image: the wrong method byte, a
// missing block, the wrong offset and inputs too short to hold the magic.
INSTANTIATE_TEST_SUITE_P(
    Magic, DetectContent,
    ::testing::Values(ContentCase{"zip", "PK\x03\x04rest"s, Content::Zip},
                      ContentCase{"empty zip", "PK\x05\x06rest"s, Content::Zip},
                      ContentCase{"7z", "7z\xBC\xAF\x27\x1C\x00\x04"s, Content::SevenZip},
                      ContentCase{"gzip", "\x1F\x8B\x08\x00"s, Content::Gzip},
                      ContentCase{"gzip magic, another method", "\x1F\x8B\x07\x00"s, Content::Image},
                      ContentCase{"bzip2", "BZh91AY&SY"s, Content::Bzip2},
                      ContentCase{"empty bzip2", "BZh9\x17\x72\x45\x38\x50\x90"s, Content::Bzip2},
                      ContentCase{"BZh without a block", "BZh9 text"s, Content::Image},
                      ContentCase{"xz", "\xFD" "7zXZ\x00\x00"s, Content::Xz},
                      ContentCase{"LhA lh5", "\x2A\x00-lh5-"s, Content::Lha},
                      ContentCase{"LhA lzs", "\x2A\x00-lzs-"s, Content::Lha},
                      ContentCase{"lh5 at offset 0", "-lh5-xx"s, Content::Image},
                      ContentCase{"POSIX tar", at(257, "ustar\0"s), Content::Tar},
                      ContentCase{"GNU tar", at(257, "ustar  \0"s), Content::Tar},
                      ContentCase{"ustar one byte early", at(256, "ustar"), Content::Image},
                      ContentCase{"AmigaDOS boot block", "DOS\x00\x00\x00\x00\x00"s, Content::Image},
                      ContentCase{"DMS", "DMS!PRO\x00"s, Content::Dms},
                      ContentCase{"DMS! one byte late", "xDMS!"s, Content::Image},
                      ContentCase{"three bytes of a DMS", "DMS", Content::Image},
                      ContentCase{"empty", "", Content::Image},
                      ContentCase{"one byte of a zip", "P", Content::Image}),
    quarrow::testing::namedBy(&ContentCase::what));

}  // namespace
}  // namespace quarrow::collection
