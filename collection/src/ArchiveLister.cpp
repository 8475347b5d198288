#include "ArchiveLister.h"

#include <archive_entry.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cwchar>
#include <map>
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
        // Amiga LhA and most other LhA tools store names in Latin-1; unread, a name that is not
        // text in the locale stops the archive.
        archive_read_set_format_option(a, "lha", "hdrcharset", "ISO-8859-1");
        break;
    case Content::Tar:
        archive_read_support_format_tar(a);
        break;
    case Content::Dms:
        // Its bytes as they are: DmsImage decodes them.
        archive_read_support_format_raw(a);
        break;
    case Content::Gzip:
    case Content::Bzip2:
    case Content::Xz:
    case Content::Image:
        // Only "raw": formats that guess (mtree, for one) could take an image for a file list.
        // "empty" takes a stream that holds nothing, which raw refuses: an empty image.
        archive_read_support_filter_gzip(a);
        archive_read_support_filter_bzip2(a);
        archive_read_support_filter_xz(a);
        archive_read_support_format_raw(a);
        archive_read_support_format_empty(a);
        break;
    }
    return reader;
}

// A member's name as report paths show it. LhA names were read as Latin-1 (see newReader):
// their bytes are taken back and shown as any name stored as bytes is.
std::string memberNameOf(Content content, archive_entry* entry) {
    if (content == Content::Lha) {
        if (const wchar_t* wide = archive_entry_pathname_w(entry)) {
            std::string bytes;
            for (const wchar_t* c = wide; *c != L'\0'; ++c) {
                if (static_cast<std::uint32_t>(*c) > 0xFF) {
                    return platform::memberName(entry);  // the archive named another character set
                }
                bytes.push_back(static_cast<char>(*c));
            }
            return platform::memberNameFromBytes(std::move(bytes));
        }
    }
    return platform::memberName(entry);
}

// Reads on after an image's worth of bytes: at the end of a member of exactly that size it
// costs nothing and lets the format check its checksum. The count read (0 or 1), or libarchive's
// failed status; ARCHIVE_WARN is a checksum that does not match.
la_ssize_t checkEnd(archive* reader) {
    std::array<std::uint8_t, 1> next{};
    return archive_read_data(reader, next.data(), next.size());
}

}  // namespace

ChainedInput::ChainedInput(std::span<const std::uint8_t> first, Pull pull)
    : first_(first.begin(), first.end()), pull_(std::move(pull)), block_(kBlockSize) {}

ChainedInput::ChainedInput(Pull pull, Seek seek) : pull_(std::move(pull)), seek_(std::move(seek)), block_(kBlockSize) {}

int ChainedInput::open(archive* reader) {
    archive_read_set_callback_data(reader, this);
    archive_read_set_read_callback(reader, &ChainedInput::read);
    if (seek_) {
        archive_read_set_seek_callback(reader, &ChainedInput::seek);
        archive_read_set_skip_callback(reader, &ChainedInput::skip);
    }
    return archive_read_open1(reader);
}

la_ssize_t ChainedInput::read(archive* /*reader*/, void* self, const void** buffer) {
    auto& input = *static_cast<ChainedInput*>(self);
    std::size_t count = 0;
    if (input.firstServed_ < input.first_.size()) {
        *buffer = input.first_.data() + input.firstServed_;
        count = input.first_.size() - input.firstServed_;
        input.firstServed_ = input.first_.size();
    } else {
        *buffer = input.block_.data();
        if (input.failure_) {
            return ARCHIVE_FATAL;
        }
        const std::ptrdiff_t got = input.pull_(input.block_, input.failure_);
        if (got < 0) {
            return ARCHIVE_FATAL;
        }
        input.ended_ = got == 0;
        count = static_cast<std::size_t>(got);
    }
    input.delivered_ += count;
    return static_cast<la_ssize_t>(count);
}

la_int64_t ChainedInput::seek(archive* /*reader*/, void* self, la_int64_t offset, int whence) {
    auto& input = *static_cast<ChainedInput*>(self);
    input.ended_ = false;
    ++input.seeks_;
    const std::int64_t position = input.seek_(offset, whence);
    return position < 0 ? ARCHIVE_FATAL : position;
}

la_int64_t ChainedInput::skip(archive* /*reader*/, void* self, la_int64_t request) {
    auto& input = *static_cast<ChainedInput*>(self);
    const std::int64_t before = input.seek_(0, SEEK_CUR);
    const std::int64_t after = before < 0 ? -1 : input.seek_(request, SEEK_CUR);
    return after < 0 ? 0 : after - before;  // 0: libarchive reads through instead
}

// An open reader, the input it reads through, and the input of the outermost archive, whose
// bytes are the compressed ones.
struct ArchiveLister::Archive {
    // readToPass: passing a member means reading it through. outer: the input of the archive
    // this one is read from, if any.
    Archive(Content kind, bool seekable, bool passByReading, const ChainedInput* outer = nullptr)
        : reader(newReader(kind, seekable)), content(kind), outermost(outer), readToPass(passByReading) {}

    ArchivePtr reader;
    Content content;
    ChainedInput* input = nullptr;
    const ChainedInput* outermost = nullptr;
    bool readToPass = false;
    // Where the input stood when the member at hand was found.
    struct {
        std::uint64_t seeks = 0;
        std::uint64_t delivered = 0;
    } memberStart;

    void startMember() { memberStart = {input->seeks(), input->delivered()}; }

    archive* get() const { return reader.get(); }
    int open(ChainedInput& from) {
        input = &from;
        if (outermost == nullptr) {
            outermost = &from;
        }
        return from.open(reader.get());
    }

    // Where a libarchive call failed: opening, finding a member, reading the stream that a
    // whole archive is compressed in, or reading a member's own data.
    enum class Stage { Open, Structure, Stream, Member };

    // Classifies the failed call from libarchive's answers and from what the input saw, never
    // from libarchive's wording. nothingRead: the member had given no byte before the failure.
    ReadFailure failure(int status, Stage stage, bool nothingRead = false) const {
        if (input->failure()) {
            return input->failure();  // the outer archive's or the file's own failure, as classified there
        }
        ReadFailure failure;
        if (input->ended()) {
            failure.message = "Truncated archive";
            failure.onArchive = stage == Stage::Open || stage == Stage::Structure;
            return failure;
        }
        switch (stage) {
        case Stage::Open:
            failure.message = "Damaged archive";  // no format took it: nothing more to ask
            failure.onArchive = true;
            return failure;
        case Stage::Structure:
            failure.message = archive_read_has_encrypted_entries(reader.get()) > 0 ? "Encrypted archive"
                                                                                   : "Damaged archive";
            failure.onArchive = true;
            return failure;
        case Stage::Stream:
            failure.message = "Damaged archive";
            failure.onArchive = true;
            return failure;
        case Stage::Member:
            failure.message = unsupportedMethod(status, nothingRead) ? "Unsupported compression" : "Damaged member";
            failure.fatal = status == ARCHIVE_FATAL;
            return failure;
        }
        return failure;
    }

    // How each format tells a member it has no decompressor for.
    bool unsupportedMethod(int status, bool nothingRead) const {
        switch (content) {
        case Content::Zip:
            // The only failure zip leaves the archive readable after, bar encryption (told by
            // the entry beforehand).
            return status == ARCHIVE_FAILED;
        case Content::Lha:
            return status == ARCHIVE_WARN && nothingRead;  // a warning, with the member passed
        case Content::SevenZip:
            // Setting up a block's decompressor fails before its data is sought or read; damaged
            // data can only be found by reading it.
            return status == ARCHIVE_FATAL && nothingRead && input->seeks() == memberStart.seeks &&
                   input->delivered() == memberStart.delivered;
        default:
            return false;
        }
    }
};

struct ArchiveLister::MemberRead {
    std::size_t count = 0;       // image bytes in the buffer
    std::uint64_t consumed = 0;  // the member's own bytes read for them
    ReadFailure failure;         // empty when read
};

ArchiveLister::ArchiveLister(TADFlib& reader, const ItemFormat& format) : reader_(reader), format_(format) {}

ArchiveLister::~ArchiveLister() = default;

void ArchiveLister::reportLoaded(const std::string& path, ItemSink& items) {
    items.push_back(imageItem(reader_, path, format_));
    reader_.clearFile();
}

void ArchiveLister::listFile(const std::string& openPath, const std::string& path, Content content, ItemSink& items,
                             const std::atomic<bool>& cancel) {
    platform::InputFile file;
    if (std::string failure = file.open(openPath); !failure.empty()) {
        items.push_back(errorItem(path, std::move(failure), ErrorPlace::Inside));
        return;
    }
    listOpenFile(file, path, content, items, cancel);
}

void ArchiveLister::listOpenFile(platform::InputFile& file, const std::string& path, Content content, ItemSink& items,
                                 const std::atomic<bool>& cancel) {
    if (file.seek(0, SEEK_SET) != 0) {
        items.push_back(errorItem(path, "Damaged archive", ErrorPlace::Inside));
        return;
    }
    ChainedInput input(
        [&file](std::span<std::uint8_t> into, ReadFailure& failure) { return file.read(into, failure.message); },
        [&file](std::int64_t offset, int whence) { return file.seek(offset, whence); });
    const platform::Utf8MemberNames names;
    // A 7z's members lie in solid blocks: passing one means decompressing it.
    Archive source(content, true, content == Content::SevenZip);
    if (source.open(input) != ARCHIVE_OK) {
        items.push_back(errorItem(path, source.failure(ARCHIVE_FATAL, Archive::Stage::Open).message,
                                  ErrorPlace::Inside));
        return;
    }
    list(path, source, items, cancel);
}

void ArchiveLister::listStream(const std::string& path, Content content, ChainedInput& input, ItemSink& items,
                               const std::atomic<bool>& cancel) {
    if (content == Content::SevenZip) {
        // 7z keeps its index at the end, which a stream reaches only after everything else.
        items.push_back(errorItem(path, "7z needs a file", ErrorPlace::Inside));
        return;
    }
    const platform::Utf8MemberNames names;
    // Without seeking, the only way past a member is through its bytes.
    Archive source(content, false, true);
    if (source.open(input) != ARCHIVE_OK) {
        items.push_back(errorItem(path, source.failure(ARCHIVE_FATAL, Archive::Stage::Open).message,
                                  ErrorPlace::Inside));
        return;
    }
    list(path, source, items, cancel);
}

void ArchiveLister::list(const std::string& path, Archive& source, ItemSink& items, const std::atomic<bool>& cancel) {
    if (source.content == Content::Dms) {
        listDms(path, source, items);
    } else if (isCompressedStream(source.content)) {
        listCompressed(path, source, items, cancel);
    } else {
        listMembers(path, source, items, cancel);
    }
}

void ArchiveLister::listCompressed(const std::string& path, Archive& source, ItemSink& items,
                                   const std::atomic<bool>& cancel) {
    const auto failed = [&](int status) {
        items.push_back(errorItem(path, source.failure(status, Archive::Stage::Stream).message, ErrorPlace::Inside));
    };
    archive_entry* entry = nullptr;
    const int status = archive_read_next_header(source.get(), &entry);
    if (status == ARCHIVE_EOF) {
        reader_.loadImage(path, {}, listingFor(format_));
        reportLoaded(path, items);
        return;
    }
    if (status < ARCHIVE_WARN) {
        failed(status);
        return;
    }
    // Reads into span until it is full or the stream ends; libarchive's status.
    const auto readInto = [&source](std::span<std::uint8_t> into, std::size_t& count) -> int {
        while (count < into.size()) {
            const la_ssize_t got = archive_read_data(source.get(), into.data() + count, into.size() - count);
            if (got <= 0) {
                return static_cast<int>(got);
            }
            count += static_cast<std::size_t>(got);
        }
        return ARCHIVE_OK;
    };
    // The start of the decompressed bytes tells a tar archive from an image.
    std::array<std::uint8_t, kDetectBytes> start{};
    std::size_t count = 0;
    if (const int read = readInto(start, count); read < 0) {
        failed(read);
        return;
    }
    const std::span<const std::uint8_t> started(start.data(), count);
    if (detectContent(started) == Content::Tar) {
        ChainedInput input(started, [&source](std::span<std::uint8_t> into, ReadFailure& failure) -> std::ptrdiff_t {
            const la_ssize_t got = archive_read_data(source.get(), into.data(), into.size());
            if (got < 0) {
                failure = source.failure(static_cast<int>(got), Archive::Stage::Stream);
                return -1;
            }
            return got;
        });
        // The tar's members lie in the compressed stream: passing one means decompressing it.
        Archive tar(Content::Tar, false, true, source.outermost);
        if (tar.open(input) != ARCHIVE_OK) {
            items.push_back(errorItem(path, tar.failure(ARCHIVE_FATAL, Archive::Stage::Open).message,
                                      ErrorPlace::Inside));
            return;
        }
        listMembers(path, tar, items, cancel);
        return;
    }
    int read = ARCHIVE_OK;
    const bool loaded = reader_.loadFilled(
        path,
        [&](std::span<std::uint8_t, kImageSize> image) -> std::optional<std::size_t> {
            std::copy(started.begin(), started.end(), image.begin());
            read = readInto(image, count);
            return read < 0 ? std::nullopt : std::optional(count);
        },
        listingFor(format_));
    if (!loaded) {
        failed(read);
        return;
    }
    reportLoaded(path, items);
}

void ArchiveLister::listMembers(const std::string& path, Archive& source, ItemSink& items,
                                const std::atomic<bool>& cancel) {
    bool imageSeen = false;
    // Tar stores a second name of a file as a hard link to the member before: the images read
    // so far, by their names in the archive, give its report.
    std::map<std::string, Item> imagesByName;
    for (;;) {
        if (cancel.load(std::memory_order_relaxed)) {
            return;
        }
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(source.get(), &entry);
        if (status == ARCHIVE_EOF) {
            break;
        }
        if (status < ARCHIVE_WARN) {
            items.push_back(errorItem(path, source.failure(status, Archive::Stage::Structure).message,
                                      ErrorPlace::Inside));
            return;
        }
        source.startMember();
        const std::uint64_t archiveBytesAtStart = source.outermost->delivered();
        const std::string name = memberNameOf(source.content, entry);
        const std::string memberPath = memberReportPath(path, name);
        const auto pass = [&](std::uint64_t memberBytes) {
            return passRest(source, memberBytes, archiveBytesAtStart, path, memberPath, items);
        };
        const char* linkTarget = archive_entry_hardlink(entry);
        // A hard link with data of its own is a regular file (pax); one without has no type.
        const bool hardLink = linkTarget != nullptr && archive_entry_filetype(entry) == 0;
        if (!isImageMemberName(name) || (archive_entry_filetype(entry) != AE_IFREG && !hardLink)) {
            if (!pass(0)) {
                return;
            }
            continue;
        }
        imageSeen = true;
        if (hardLink) {
            const auto target = imagesByName.find(linkTarget);
            items.push_back(target != imagesByName.end()
                                ? renamedItem(target->second, memberPath, format_)
                                : errorItem(memberPath, "Link to a member not read", ErrorPlace::Inside));
            continue;
        }
        if (archive_entry_is_data_encrypted(entry) != 0) {
            // Not read: libarchive passes it (in a 7z, without decompressing a block it cannot).
            items.push_back(errorItem(memberPath, "Encrypted member", ErrorPlace::Inside));
            continue;
        }
        MemberRead read;
        const bool loaded = reader_.loadFilled(
            memberPath,
            [&](std::span<std::uint8_t, kImageSize> image) -> std::optional<std::size_t> {
                read = isCompressedImageName(name) ? readMember(source, true, image) : readPlainMember(source, image);
                return read.failure ? std::nullopt : std::optional(read.count);
            },
            listingFor(format_));
        Item item = loaded ? imageItem(reader_, memberPath, format_)
                           : errorItem(read.failure.onArchive ? path : memberPath, read.failure.message,
                                       ErrorPlace::Inside);
        reader_.clearFile();
        if (!loaded && read.failure.fatal) {
            items.push_back(std::move(item));
            return;
        }
        if (source.content == Content::Tar) {
            const char* stored = archive_entry_pathname(entry);
            imagesByName.insert_or_assign(stored != nullptr ? stored : "", item);
        }
        items.push_back(std::move(item));
        if (!pass(read.consumed)) {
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
                                                    std::span<std::uint8_t, kImageSize> buffer,
                                                    std::size_t alreadyRead) {
    if (gzipped) {
        return readGzippedMember(source, buffer);
    }
    MemberRead read;
    read.count = alreadyRead;
    while (read.count < kImageSize) {
        const la_ssize_t got = archive_read_data(source.get(), buffer.data() + read.count, kImageSize - read.count);
        if (got < 0) {
            read.consumed = read.count;
            read.failure = source.failure(static_cast<int>(got), Archive::Stage::Member, read.count == 0);
            return read;
        }
        if (got == 0) {
            break;
        }
        read.count += static_cast<std::size_t>(got);
    }
    read.consumed = read.count;
    if (read.count == kImageSize) {
        const la_ssize_t got = checkEnd(source.get());
        if (got < 0) {
            // A checksum found wrong at the member's end is a warning: the member is damaged,
            // the archive readable on.
            read.failure = source.failure(static_cast<int>(got), Archive::Stage::Member);
        } else {
            read.consumed += static_cast<std::uint64_t>(got);
        }
    }
    return read;
}

ArchiveLister::MemberRead ArchiveLister::readGzippedMember(Archive& source, std::span<std::uint8_t, kImageSize> buffer) {
    // The member's bytes through a reader of its own, which stops pulling them once it has an
    // image's worth.
    std::uint64_t pulled = 0;
    ChainedInput input({}, [&](std::span<std::uint8_t> into, ReadFailure& failure) -> std::ptrdiff_t {
        const la_ssize_t got = archive_read_data(source.get(), into.data(), into.size());
        if (got < 0) {
            // The member's own failure, as a plain member's would be: it decides whether the
            // archive reads on.
            failure = source.failure(static_cast<int>(got), Archive::Stage::Member, pulled == 0);
            return -1;
        }
        pulled += static_cast<std::uint64_t>(got);
        return got;
    });
    Archive image(Content::Gzip, false, false, source.outermost);
    MemberRead read;
    archive_entry* entry = nullptr;
    int status = image.open(input);
    if (status == ARCHIVE_OK) {
        status = archive_read_next_header(image.get(), &entry);
    }
    while (status >= ARCHIVE_WARN && status != ARCHIVE_EOF && read.count < kImageSize) {
        const la_ssize_t got = archive_read_data(image.get(), buffer.data() + read.count, kImageSize - read.count);
        if (got <= 0) {
            status = got == 0 ? ARCHIVE_EOF : static_cast<int>(got);
            break;
        }
        read.count += static_cast<std::size_t>(got);
    }
    if (status >= ARCHIVE_WARN && read.count == kImageSize) {
        const la_ssize_t got = checkEnd(image.get());
        status = got < 0 ? static_cast<int>(got) : status;
    }
    read.consumed = pulled;
    if (status < ARCHIVE_WARN) {
        // The archive's failure where pulling the member failed; else the member's own stream
        // is broken or cut short, and the archive is in order.
        read.failure = input.failure() ? input.failure() : ReadFailure{"Damaged member", false, false};
    }
    return read;
}

bool ArchiveLister::passRest(Archive& source, std::uint64_t memberBytes, std::uint64_t archiveBytesAtStart,
                             const std::string& path, const std::string& memberPath, ItemSink& items) {
    if (!source.readToPass) {
        return true;  // libarchive seeks past the rest, or passes only its stored bytes
    }
    // Read through here rather than left to libarchive, so that its cost is bounded; this also
    // steers clear of libarchive 3.6's 7z skip, which damages the member after a skipped one
    // whose size is a multiple of 64 KiB.
    scratch_.resize(kBlockSize);
    for (;;) {
        const la_ssize_t got = archive_read_data(source.get(), scratch_.data(), scratch_.size());
        if (got == 0) {
            return true;
        }
        if (got < 0) {
            // Only a failure that ends the archive is told: the images in the rest are lost.
            const ReadFailure failure = source.failure(static_cast<int>(got), Archive::Stage::Member, memberBytes == 0);
            if (failure.fatal) {
                items.push_back(errorItem(failure.onArchive ? path : memberPath, failure.message, ErrorPlace::Inside));
            }
            return !failure.fatal;
        }
        memberBytes += static_cast<std::uint64_t>(got);
        if (!SkipLimits::allow(memberBytes, source.outermost->delivered() - archiveBytesAtStart)) {
            items.push_back(errorItem(memberPath, "Member too large to skip", ErrorPlace::Inside));
            return false;
        }
    }
}

// --- DMS files ----------------------------------------------------------------------------

void ArchiveLister::listDms(const std::string& path, Archive& source, ItemSink& items) {
    archive_entry* entry = nullptr;
    const int status = archive_read_next_header(source.get(), &entry);
    MemberRead read;
    if (status < ARCHIVE_WARN) {
        read.failure = source.failure(status, Archive::Stage::Stream);
    }
    const bool loaded = !read.failure && reader_.loadFilled(
                                            path,
                                            [&](std::span<std::uint8_t, kImageSize> image) -> std::optional<std::size_t> {
                                                read = readDms(source, {}, false, image);
                                                return read.failure ? std::nullopt : std::optional(read.count);
                                            },
                                            listingFor(format_));
    if (!loaded) {
        items.push_back(errorItem(path, read.failure.message, ErrorPlace::Inside));
        return;
    }
    reportLoaded(path, items);
}

ArchiveLister::MemberRead ArchiveLister::readPlainMember(Archive& source, std::span<std::uint8_t, kImageSize> image) {
    // Its name made it an image (.adf, .dms); its first bytes tell a DMS file from a bare image.
    std::array<std::uint8_t, 4> start{};
    std::size_t count = 0;
    while (count < start.size()) {
        const la_ssize_t got = archive_read_data(source.get(), start.data() + count, start.size() - count);
        if (got < 0) {
            MemberRead read;
            read.consumed = count;
            read.failure = source.failure(static_cast<int>(got), Archive::Stage::Member, count == 0);
            return read;
        }
        if (got == 0) {
            break;
        }
        count += static_cast<std::size_t>(got);
    }
    if (detectContent(std::span(start).first(count)) != Content::Dms) {
        std::copy_n(start.begin(), count, image.begin());
        return readMember(source, false, image, count);
    }
    return readDms(source, start, true, image);
}

ArchiveLister::MemberRead ArchiveLister::readDms(Archive& source, std::span<const std::uint8_t> start, bool member,
                                                 std::span<std::uint8_t, kImageSize> image) {
    MemberRead read;
    read.consumed = start.size();
    ReadFailure inputFailure;
    // The bytes already read, then the rest of the file or member.
    const DmsImage::Input input = [&](std::span<std::uint8_t> into) -> std::optional<std::size_t> {
        const std::size_t served = std::min(start.size(), into.size());
        std::copy_n(start.begin(), served, into.begin());
        start = start.subspan(served);
        std::size_t count = served;
        while (count < into.size()) {
            const la_ssize_t got = archive_read_data(source.get(), into.data() + count, into.size() - count);
            if (got < 0) {
                inputFailure = source.failure(static_cast<int>(got),
                                              member ? Archive::Stage::Member : Archive::Stage::Stream,
                                              read.consumed == 0);
                return std::nullopt;
            }
            if (got == 0) {
                break;
            }
            count += static_cast<std::size_t>(got);
            read.consumed += static_cast<std::uint64_t>(got);
        }
        return count;
    };
    if (!dms_) {
        dms_ = std::make_unique<DmsImage>();
    }
    std::string message;
    if (const std::optional<std::size_t> written = dms_->decode(input, image, message)) {
        read.count = *written;
        return read;
    }
    // The archive's own failure where reading its bytes failed; else the DMS file is damaged
    // and the archive around it is in order.
    read.failure = inputFailure ? inputFailure : ReadFailure{message, false, false};
    return read;
}

}  // namespace quarrow::collection
