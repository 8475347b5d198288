#pragma once
// Lists the images in archives and compressed streams through libarchive, with only the
// formats meant enabled: zip, 7z, LhA and tar, and the gzip, bzip2 and xz filters. A lone
// compressed stream is one image; a compressed stream that holds a tar archive is that archive.

#include <archive.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "quarrow/ADF_file_routines.h"
#include "quarrow/collection/Content.h"
#include "quarrow/collection/Item.h"

namespace quarrow::collection {

// The bytes libarchive reads through its callbacks: some already read, then more pulled.
class ChainedInput {
public:
    // Fills the span; returns the count, 0 at the end, or -1 after setting failure.
    using Pull = std::function<std::ptrdiff_t(std::span<std::uint8_t>, std::string& failure)>;
    ChainedInput(std::span<const std::uint8_t> first, Pull pull);

    // libarchive's read callback.
    static la_ssize_t read(archive* reader, void* self, const void** buffer);
    // The message of a failed pull; empty while none has failed.
    const std::string& failure() const { return failure_; }
    std::uint64_t pulled() const { return pulled_; }

private:
    std::vector<std::uint8_t> first_;
    std::size_t firstServed_ = 0;
    Pull pull_;
    std::vector<std::uint8_t> block_;
    std::string failure_;
    std::uint64_t pulled_ = 0;
};

class ArchiveLister {
public:
    // A member in a compressed tar or a 7z archive is skipped by decompressing it: one whose
    // unread rest is larger than this stops the archive instead (a bomb costs no more).
    static constexpr std::uint64_t kSkipLimit = 4 << 20;

    ArchiveLister(TADFlib& reader, const ItemFormat& format);
    ~ArchiveLister();
    ArchiveLister(const ArchiveLister&) = delete;
    ArchiveLister& operator=(const ArchiveLister&) = delete;

    // A file whose content is an archive or a compressed stream, opened at openPath and
    // reported as path.
    void listFile(const std::string& openPath, const std::string& path, Content content, ItemSink& items,
                  const std::atomic<bool>& cancel);
    // The same for bytes from a stream that cannot seek (standard input).
    void listStream(const std::string& path, Content content, ChainedInput& input, ItemSink& items,
                    const std::atomic<bool>& cancel);
    // Reports the image reader holds as path's, and clears the reader.
    void reportLoaded(const std::string& path, ItemSink& items);

private:
    struct Archive;
    void list(const std::string& path, Content content, Archive& source, ItemSink& items,
              const std::atomic<bool>& cancel);
    void listCompressed(const std::string& path, Archive& source, ItemSink& items, const std::atomic<bool>& cancel);
    void listMembers(const std::string& path, Archive& source, bool costlySkip, ItemSink& items,
                     const std::atomic<bool>& cancel);
    struct MemberRead;
    MemberRead readMember(Archive& source, bool gzipped, std::span<std::uint8_t, layout::kImageSize> image);
    bool skipRest(Archive& source, archive_entry* entry, std::uint64_t consumed, bool costlySkip,
                  const std::string& memberPath, ItemSink& items);

    TADFlib& reader_;
    const ItemFormat& format_;
    std::vector<std::uint8_t> scratch_;
};

}  // namespace quarrow::collection
