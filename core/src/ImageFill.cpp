// Loading an image that a caller writes straight into the reader (a decompressed one).

#include <algorithm>

#include "quarrow/ADF_file_routines.h"

namespace quarrow {

bool TADFlib::loadFilled(const std::string& path, const ImageFill& fill, FileListing listing) {
    startLoad(path);
    const std::size_t before = dirtyBytes_;
    dirtyBytes_ = layout::kImageSize;  // fill may write anywhere before it gives up or throws
    const std::optional<std::size_t> written = fill(std::span<std::uint8_t, layout::kImageSize>(image_));
    if (!written) {
        fileName_.clear();
        return false;
    }
    const std::size_t count = std::min(*written, layout::kImageSize);
    dirtyBytes_ = std::max(before, count);
    zeroBytesFrom(count);
    finishLoad(listing);
    return true;
}

}  // namespace quarrow
