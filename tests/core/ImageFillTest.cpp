// Images written straight into the reader: the same listing as loadImage gives, and no byte
// of an earlier image, or of a fill that gave up or failed, left behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "ImageBuilder.h"
#include "quarrow/ADF_file_routines.h"
#include "quarrow/Report.h"

namespace quarrow {
namespace {

using testing::ImageBuilder;

TADFlib::ImageFill writing(std::vector<std::uint8_t> bytes) {
    return [bytes = std::move(bytes)](std::span<std::uint8_t, layout::kImageSize> image) -> std::optional<std::size_t> {
        std::copy(bytes.begin(), bytes.end(), image.begin());
        return bytes.size();
    };
}

// Marks every byte of the image, as a damaged member would, then gives up or throws.
std::optional<std::size_t> scribbleAndGiveUp(std::span<std::uint8_t, layout::kImageSize> image) {
    std::fill(image.begin(), image.end(), std::uint8_t{0xA5});
    return std::nullopt;
}

TEST(ImageFill, ListsAsLoadImageDoes) {
    ImageBuilder disk("Filled");
    disk.addFile(disk.addDirectory(layout::kRootBlock, "s"), "startup-sequence");
    disk.addFile(layout::kRootBlock, "Zork");
    const auto bytes = disk.bytes();
    const auto reader = std::make_unique<TADFlib>();
    reader->loadImage("copied.adf", bytes);
    const ReportLines copied = reportLines(*reader, "x", ReportOptions{});
    ASSERT_TRUE(reader->loadFilled("filled.adf", writing(bytes)));
    EXPECT_TRUE(reader->loaded());
    EXPECT_EQ(reader->fileName(), "filled.adf");
    EXPECT_EQ(reportLines(*reader, "x", ReportOptions{}), copied);
}

TEST(ImageFill, NothingOfAnEarlierImageOrAFailedFillRemains) {
    const auto reader = std::make_unique<TADFlib>();
    const auto full = ImageBuilder("Full").bytes();
    ASSERT_TRUE(reader->loadFilled("full.adf", writing(full)));

    EXPECT_FALSE(reader->loadFilled("gave-up.adf", scribbleAndGiveUp));
    EXPECT_FALSE(reader->loaded());
    EXPECT_THROW(reader->loadFilled("threw.adf",
                                    [](std::span<std::uint8_t, layout::kImageSize> image) -> std::optional<std::size_t> {
                                        scribbleAndGiveUp(image);
                                        throw std::runtime_error("damaged");
                                    }),
                 std::runtime_error);
    EXPECT_FALSE(reader->loaded());

    // A short image: everything past its 3 bytes reads as zero.
    ASSERT_TRUE(reader->loadFilled("short.adf", writing({1, 2, 3})));
    const auto image = reader->image();
    EXPECT_EQ(image[2], 3);
    EXPECT_TRUE(std::all_of(image.begin() + 3, image.end(), [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(reportLines(*reader, "short.adf", ReportOptions{}).back(), kNotStandardDiskLine);
}

}  // namespace
}  // namespace quarrow
