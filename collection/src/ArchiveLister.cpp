#include "ArchiveLister.h"

#include <archive_entry.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "Platform.h"
#include "quarrow/collection/ItemWriter.h"
#include "quarrow/collection/JobSource.h"

namespace quarrow::collection {
namespace {

using layout::kImageSize;

constexpr std::size_t kBlockSize = 64 * 1024;

struct ArchiveFree {
    void operator()(archive* reader) const { archive_read_free(reader); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveFree>;

// An archive's path, the separator, then a member's path with its '/' turned into the
// separator, as the system's own file manager shows a zip's members.
std::string memberReportPath(std::string_view archivePath, std::string_view memberPath) {
    std::string path;
    path.reserve(archivePath.size() + 1 + memberPath.size());
    path.append(archivePath).push_back(platform::kPathSeparator);
    path.append(memberPath);
    std::replace(path.begin() + static_cast<std::ptrdiff_t>(archivePath.size()), path.end(), '/',
                 platform::kPathSeparator);
    return path;
}

bool mentions(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// libarchive's many messages, brought down to the few the listing shows.
std::string shortMessage(archive* reader, bool member) {
    const char* text = archive_error_string(reader);
    const std::string_view detail = text != nullptr ? text : "";
    if (mentions(detail, "ncrypt") || mentions(detail, "assphrase")) {
        return member ? "Encrypted member" : "Encrypted archive";
    }
    if (mentions(detail, "nsupported") || mentions(detail, "not supported")) {
        return "Unsupported compression";
    }
    if (mentions(detail, "runcated") || mentions(detail, "remature end")) {
        return member ? "Damaged member" : "Truncated archive";
    }
    return member ? "Damaged member" : "Damaged archive";
}

// A reader for exactly one archive format, or for one compressed stream taken raw.
ArchivePtr newReader(Content content, bool seekable) {
    ArchivePtr reader(archive_read_new());
    if (!reader) {
        throw std::bad_alloc();
    }
    archive* const a = reader.get();
    switch (content) {
    case Content::Zip:
        // The seekable reader works from the central directory, so skipping a member costs nothing.
        seekable ? archive_read_support_format_zip_seekable(a) : archive_read_support_format_zip_streamable(a);
        break;
    case Content::SevenZip:
        archive_read_support_format_7zip(a);
        break;
    case Content::Lha:
        archive_read_support_format_lha(a);
        break;
    case Content::Tar:
        archive_read_support_format_tar(a);
        break;
    case Content::Gzip:
    case Content::Bzip2:
    case Content::Xz:
    case Content::Image:
        // Only "raw": formats that guess (mtree, for one) could take an image for a file list.
        archive_read_support_filter_gzip(a);
        archive_read_support_filter_bzip2(a);
        archive_read_support_filter_xz(a);
        archive_read_support_format_raw(a);
        break;
    }
    return reader;
}

ChainedInput::Pull pullFrom(archive* outer, bool member) {
    return [outer, member](std::span<std::uint8_t> into, std::string& failure) -> std::ptrdiff_t {
        const la_ssize_t got = archive_read_data(outer, into.data(), into.size());
        if (got < 0) {
            failure = shortMessage(outer, member);
            return -1;
        }
        return got;
    };
}

// Reads on after an image's worth of bytes: at the end of a member of exactly that size it
// costs nothing and lets the format check its checksum. ARCHIVE_OK, or the failure.
int checkEnd(archive* reader) {
    std::array<std::uint8_t, 1> next{};
    const la_ssize_t got = archive_read_data(reader, next.data(), next.size());
    return got < 0 ? static_cast<int>(got) : ARCHIVE_OK;
}

}  // namespace

ChainedInput::ChainedInput(std::span<const std::uint8_t> first, Pull pull)
    : first_(first.begin(), first.end()), pull_(std::move(pull)), block_(kBlockSize) {}

la_ssize_t ChainedInput::read(archive* /*reader*/, void* self, const void** buffer) {
    auto& input = *static_cast<ChainedInput*>(self);
    if (input.firstServed_ < input.first_.size()) {
        *buffer = input.first_.data() + input.firstServed_;
        const std::size_t count = input.first_.size() - input.firstServed_;
        input.firstServed_ = input.first_.size();
        return static_cast<la_ssize_t>(count);
    }
    *buffer = input.block_.data();
    if (!input.failure_.empty()) {
        return -1;
    }
    const std::ptrdiff_t got = input.pull_(input.block_, input.failure_);
    if (got > 0) {
        input.pulled_ += static_cast<std::uint64_t>(got);
    }
    return got;
}

// An open reader, and the input it reads through when that is not a file.
struct ArchiveLister::Archive {
    ArchivePtr reader;
    ChainedInput* input = nullptr;

    archive* get() const { return reader.get(); }
    std::string message(bool member) const {
        if (input != nullptr && !input->failure().empty()) {
            return input->failure();
        }
        return shortMessage(reader.get(), member);
    }
    int open(ChainedInput& from) {
        input = &from;
        return archive_read_open(reader.get(), &from, nullptr, &ChainedInput::read, nullptr);
    }
};

struct ArchiveLister::MemberRead {
    std::size_t count = 0;        // image bytes in the buffer
    std::uint64_t consumed = 0;   // the member's own bytes read for them
    std::string failure;          // empty when read
    bool fatal = false;           // the archive cannot go on
};

ArchiveLister::ArchiveLister(TADFlib& reader, const ItemFormat& format) : reader_(reader), format_(format) {}

ArchiveLister::~ArchiveLister() = default;

void ArchiveLister::reportLoaded(const std::string& path, ItemSink& items) {
    items.push_back(imageItem(reader_, path, format_));
    reader_.clearFile();
}

void ArchiveLister::listFile(const std::string& openPath, const std::string& path, Content content, ItemSink& items,
                             const std::atomic<bool>& cancel) {
    const platform::Utf8MemberNames names;
    Archive source{newReader(content, true)};
    if (platform::openArchiveFile(source.get(), openPath, kBlockSize) != ARCHIVE_OK) {
        items.push_back(errorItem(path, source.message(false), ErrorPlace::Inside));
        return;
    }
    list(path, content, source, items, cancel);
}

void ArchiveLister::listStream(const std::string& path, Content content, ChainedInput& input, ItemSink& items,
                               const std::atomic<bool>& cancel) {
    if (content == Content::SevenZip) {
        // 7z keeps its index at the end, which a stream reaches only after everything else.
        items.push_back(errorItem(path, "7z needs a file", ErrorPlace::Inside));
        return;
    }
    const platform::Utf8MemberNames names;
    Archive source{newReader(content, false)};
    if (source.open(input) != ARCHIVE_OK) {
        items.push_back(errorItem(path, source.message(false), ErrorPlace::Inside));
        return;
    }
    list(path, content, source, items, cancel);
}

void ArchiveLister::list(const std::string& path, Content content, Archive& source, ItemSink& items,
                         const std::atomic<bool>& cancel) {
    if (isCompressedStream(content)) {
        listCompressed(path, source, items, cancel);
    } else {
        // 7z keeps members in solid blocks: skipping one means decompressing it.
        listMembers(path, source, content == Content::SevenZip, items, cancel);
    }
}

void ArchiveLister::listCompressed(const std::string& path, Archive& source, ItemSink& items,
                                   const std::atomic<bool>& cancel) {
    archive_entry* entry = nullptr;
    const int status = archive_read_next_header(source.get(), &entry);
    if (status == ARCHIVE_EOF) {
        reader_.loadImage(path, {}, listingFor(format_));
        reportLoaded(path, items);
        return;
    }
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
        items.push_back(errorItem(path, source.message(false), ErrorPlace::Inside));
        return;
    }
    // Reads into span until it is full or the stream ends; false on an error.
    const auto readInto = [&source](std::span<std::uint8_t> into, std::size_t& count) {
        while (count < into.size()) {
            const la_ssize_t got = archive_read_data(source.get(), into.data() + count, into.size() - count);
            if (got <= 0) {
                return got == 0;
            }
            count += static_cast<std::size_t>(got);
        }
        return true;
    };
    // The start of the decompressed bytes tells a tar archive from an image.
    std::array<std::uint8_t, kDetectBytes> start{};
    std::size_t count = 0;
    if (!readInto(start, count)) {
        items.push_back(errorItem(path, source.message(false), ErrorPlace::Inside));
        return;
    }
    const std::span<const std::uint8_t> started(start.data(), count);
    if (detectContent(started) == Content::Tar) {
        ChainedInput input(started, pullFrom(source.get(), false));
        Archive tar{newReader(Content::Tar, false)};
        if (tar.open(input) != ARCHIVE_OK) {
            items.push_back(errorItem(path, tar.message(false), ErrorPlace::Inside));
            return;
        }
        listMembers(path, tar, true, items, cancel);
        return;
    }
    const bool loaded = reader_.loadFilled(
        path,
        [&](std::span<std::uint8_t, kImageSize> image) -> std::optional<std::size_t> {
            std::copy(started.begin(), started.end(), image.begin());
            return readInto(image, count) ? std::optional(count) : std::nullopt;
        },
        listingFor(format_));
    if (!loaded) {
        items.push_back(errorItem(path, source.message(false), ErrorPlace::Inside));
        return;
    }
    reportLoaded(path, items);
}

void ArchiveLister::listMembers(const std::string& path, Archive& source, bool costlySkip, ItemSink& items,
                                const std::atomic<bool>& cancel) {
    bool imageSeen = false;
    for (;;) {
        if (cancel.load(std::memory_order_relaxed)) {
            return;
        }
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(source.get(), &entry);
        if (status == ARCHIVE_EOF) {
            break;
        }
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
            items.push_back(errorItem(path, source.message(false), ErrorPlace::Inside));
            return;
        }
        const std::string name = platform::memberName(entry);
        std::string memberPath = memberReportPath(path, name);
        if (archive_entry_filetype(entry) != AE_IFREG || !isImageMemberName(name)) {
            if (!skipRest(source, entry, 0, costlySkip, memberPath, items)) {
                return;
            }
            continue;
        }
        imageSeen = true;
        if (archive_entry_is_data_encrypted(entry) != 0) {
            items.push_back(errorItem(memberPath, "Encrypted member", ErrorPlace::Inside));
            if (!skipRest(source, entry, 0, costlySkip, memberPath, items)) {
                return;
            }
            continue;
        }
        MemberRead read;
        const bool loaded = reader_.loadFilled(
            memberPath,
            [&](std::span<std::uint8_t, kImageSize> image) -> std::optional<std::size_t> {
                read = readMember(source, isCompressedImageName(name), image);
                return read.failure.empty() ? std::optional(read.count) : std::nullopt;
            },
            listingFor(format_));
        if (!loaded) {
            items.push_back(errorItem(memberPath, read.failure, ErrorPlace::Inside));
            if (read.fatal || !skipRest(source, entry, read.consumed, costlySkip, memberPath, items)) {
                return;
            }
            continue;
        }
        reportLoaded(memberPath, items);
        if (!skipRest(source, entry, read.consumed, costlySkip, memberPath, items)) {
            return;
        }
    }
    if (!imageSeen) {
        // As before archives were read: a file that holds no image is not an AmigaDOS disk.
        reader_.loadImage(path, {}, listingFor(format_));
        reportLoaded(path, items);
    }
}

ArchiveLister::MemberRead ArchiveLister::readMember(Archive& source, bool gzipped,
                                                    std::span<std::uint8_t, kImageSize> buffer) {
    MemberRead read;
    if (gzipped) {
        // The member's bytes through a reader of its own, which stops pulling them once it
        // has an image's worth.
        ChainedInput input({}, pullFrom(source.get(), true));
        Archive image{newReader(Content::Gzip, false)};
        archive_entry* entry = nullptr;
        int status = image.open(input);
        if (status == ARCHIVE_OK) {
            status = archive_read_next_header(image.get(), &entry);
        }
        bool ok = status == ARCHIVE_OK || status == ARCHIVE_WARN || status == ARCHIVE_EOF;  // EOF: empty
        while (ok && status != ARCHIVE_EOF && read.count < kImageSize) {
            const la_ssize_t got = archive_read_data(image.get(), buffer.data() + read.count, kImageSize - read.count);
            if (got <= 0) {
                ok = got == 0;
                break;
            }
            read.count += static_cast<std::size_t>(got);
        }
        if (ok && read.count == kImageSize) {
            ok = checkEnd(image.get()) == ARCHIVE_OK;
        }
        read.consumed = input.pulled();
        if (!ok) {
            read.failure = image.message(true);
            // The archive itself is still in order unless pulling the member from it failed.
            read.fatal = !input.failure().empty();
        }
        return read;
    }
    while (read.count < kImageSize) {
        const la_ssize_t got = archive_read_data(source.get(), buffer.data() + read.count, kImageSize - read.count);
        if (got < 0) {
            read.consumed = read.count;
            read.failure = source.message(true);
            read.fatal = got == ARCHIVE_FATAL;
            return read;
        }
        if (got == 0) {
            break;
        }
        read.count += static_cast<std::size_t>(got);
    }
    read.consumed = read.count;
    if (read.count == kImageSize) {
        const int status = checkEnd(source.get());
        if (status < ARCHIVE_WARN) {
            read.failure = source.message(true);
            read.fatal = status == ARCHIVE_FATAL;
        }
    }
    return read;
}

bool ArchiveLister::skipRest(Archive& source, archive_entry* entry, std::uint64_t consumed, bool costlySkip,
                             const std::string& memberPath, ItemSink& items) {
    if (!costlySkip) {
        return true;  // the reader seeks past the rest, or reads only compressed bytes
    }
    const auto tooLarge = [&] {
        items.push_back(errorItem(memberPath, "Member too large to skip", ErrorPlace::Inside));
        return false;
    };
    if (archive_entry_size_is_set(entry) != 0) {
        const auto size = static_cast<std::uint64_t>(std::max<la_int64_t>(archive_entry_size(entry), 0));
        return size <= consumed || size - consumed <= kSkipLimit ? true : tooLarge();
    }
    scratch_.resize(kBlockSize);
    std::uint64_t skipped = 0;
    for (;;) {
        const la_ssize_t got = archive_read_data(source.get(), scratch_.data(), scratch_.size());
        if (got == 0) {
            return true;
        }
        if (got < 0) {
            items.push_back(errorItem(memberPath, source.message(true), ErrorPlace::Inside));
            return got != ARCHIVE_FATAL;
        }
        skipped += static_cast<std::uint64_t>(got);
        if (skipped > kSkipLimit) {
            return tooLarge();
        }
    }
}

}  // namespace quarrow::collection
