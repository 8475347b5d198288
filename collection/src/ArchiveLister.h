#pragma once
// Lists the images in archives and compressed streams through libarchive, with only the
// formats meant enabled: zip, 7z, LhA and tar, and the gzip, bzip2 and xz filters. A lone
// compressed stream is one image; a compressed stream that holds a tar archive is that archive.
// DMS files, and members whose first bytes are a DMS file's, are decoded by DmsImage.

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
#include "quarrow/collection/DmsImage.h"
#include "quarrow/collection/Item.h"

namespace quarrow::collection {

namespace platform {
class InputFile;
}

// Why reading stopped, in the listing's words.
struct ReadFailure {
    std::string message;     // empty while nothing has failed
    bool fatal = true;       // nothing more of the archive can be read
    bool onArchive = false;  // shown under the archive's path rather than the member's

    explicit operator bool() const { return !message.empty(); }
};

// The bytes libarchive reads through its callbacks: some already read, then more pulled,
// and for a file, seeks. It keeps what libarchive's answers leave out: how many bytes it
// handed over, and whether the input ended under a read.
class ChainedInput {
public:
    // Fills the span; returns the count, 0 at the end, or -1 after setting failure.
    using Pull = std::function<std::ptrdiff_t(std::span<std::uint8_t>, ReadFailure& failure)>;
    // Moves offset bytes from whence (SEEK_SET, SEEK_CUR, SEEK_END); the new position, or -1.
    using Seek = std::function<std::int64_t(std::int64_t offset, int whence)>;

    ChainedInput(std::span<const std::uint8_t> first, Pull pull);
    // A file: read from its start, and seeked as the format needs.
    ChainedInput(Pull pull, Seek seek);

    // Opens reader on this input; libarchive's status.
    int open(archive* reader);
    // The failed pull's failure; empty while none has failed.
    const ReadFailure& failure() const { return failure_; }
    std::uint64_t delivered() const { return delivered_; }
    // How many times libarchive moved the input by seeking.
    std::uint64_t seeks() const { return seeks_; }
    // Whether a read found the end, since libarchive last moved the input by seeking.
    bool ended() const { return ended_; }

private:
    static la_ssize_t read(archive* reader, void* self, const void** buffer);
    static la_int64_t seek(archive* reader, void* self, la_int64_t offset, int whence);
    static la_int64_t skip(archive* reader, void* self, la_int64_t request);

    std::vector<std::uint8_t> first_;
    std::size_t firstServed_ = 0;
    Pull pull_;
    Seek seek_;
    std::vector<std::uint8_t> block_;
    ReadFailure failure_;
    std::uint64_t delivered_ = 0;
    std::uint64_t seeks_ = 0;
    bool ended_ = false;
};

// What passing a member may cost where the only way past it is to read it through: in a 7z
// archive or a compressed tar, where members lie in one compressed stream, and in any archive
// read from a pipe. Real members up to a few hundred MB pass whatever they hold; a bomb,
// which decompresses to far more than it takes, stops early.
struct SkipLimits {
    // Read through to pass a member, whatever it compresses to.
    static constexpr std::uint64_t kFree = std::uint64_t{64} << 20;
    // Never read further than this to pass a member.
    static constexpr std::uint64_t kMost = std::uint64_t{1} << 30;
    // Beyond kFree, a member may only be read on while its bytes stay within this many times
    // the archive's bytes read since it began.
    static constexpr std::uint64_t kRatio = 100;

    static bool allow(std::uint64_t memberBytes, std::uint64_t archiveBytes) {
        return memberBytes <= kMost && (memberBytes <= kFree || memberBytes <= kRatio * archiveBytes);
    }
};

class ArchiveLister {
public:
    ArchiveLister(TADFlib& reader, const ItemFormat& format);
    ~ArchiveLister();
    ArchiveLister(const ArchiveLister&) = delete;
    ArchiveLister& operator=(const ArchiveLister&) = delete;

    // A file whose content is an archive or a compressed stream, opened at openPath and
    // reported as path.
    void listFile(const std::string& openPath, const std::string& path, Content content, ItemSink& items,
                  const std::atomic<bool>& cancel);
    // The same for a file already open (standard input's), read from its start.
    void listOpenFile(platform::InputFile& file, const std::string& path, Content content, ItemSink& items,
                      const std::atomic<bool>& cancel);
    // The same for bytes from a stream that cannot seek (standard input).
    void listStream(const std::string& path, Content content, ChainedInput& input, ItemSink& items,
                    const std::atomic<bool>& cancel);
    // Reports the image reader holds as path's, and clears the reader.
    void reportLoaded(const std::string& path, ItemSink& items);

private:
    struct Archive;
    struct MemberRead;
    void list(const std::string& path, Archive& source, ItemSink& items, const std::atomic<bool>& cancel);
    void listCompressed(const std::string& path, Archive& source, ItemSink& items, const std::atomic<bool>& cancel);
    void listMembers(const std::string& path, Archive& source, ItemSink& items, const std::atomic<bool>& cancel);
    // alreadyRead: bytes of a member that is not gzipped already in the image.
    MemberRead readMember(Archive& source, bool gzipped, std::span<std::uint8_t, layout::kImageSize> image,
                          std::size_t alreadyRead = 0);
    MemberRead readGzippedMember(Archive& source, std::span<std::uint8_t, layout::kImageSize> image);
    bool passRest(Archive& source, std::uint64_t memberBytes, std::uint64_t archiveBytesAtStart,
                  const std::string& path, const std::string& memberPath, ItemSink& items);

    // DMS files: a whole file read as it is, and an image member that is not gzipped, which
    // is a DMS file when its first bytes say so.
    void listDms(const std::string& path, Archive& source, ItemSink& items);
    // start: the file's first bytes, already read.
    MemberRead readDms(Archive& source, std::span<const std::uint8_t> start, bool member,
                       std::span<std::uint8_t, layout::kImageSize> image);
    MemberRead readPlainMember(Archive& source, std::span<std::uint8_t, layout::kImageSize> image);

    TADFlib& reader_;
    const ItemFormat& format_;
    std::vector<std::uint8_t> scratch_;
    std::unique_ptr<DmsImage> dms_;  // made when a first DMS file comes
};

}  // namespace quarrow::collection
