// The Windows build's libarchive and its codecs, as scripts/windows-libs cross-builds them:
// each archive format and compression the collection reader meets is written in memory with
// libarchive's writer and read back with its reader, which must name the same format and
// compression and give every member back byte for byte. A codec or the CNG support (zip's
// AES) missing from the cross-build shows here, not as damaged archives later.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Deleters for the unique_ptr aliases below. Each handle is freed on every way out, including the
// exceptions thrown by check.
struct WriterFree {
    void operator()(archive* handle) const noexcept { archive_write_free(handle); }
};
struct ReaderFree {
    void operator()(archive* handle) const noexcept { archive_read_free(handle); }
};
struct EntryFree {
    void operator()(archive_entry* entry) const noexcept { archive_entry_free(entry); }
};
using Writer = std::unique_ptr<archive, WriterFree>;
using Reader = std::unique_ptr<archive, ReaderFree>;
using Entry = std::unique_ptr<archive_entry, EntryFree>;

using Bytes = std::vector<unsigned char>;

struct Member {
    std::string name;
    Bytes bytes;
};

// How one archive is written, and what the reader must say it is.
struct ArchiveCase {
    std::string_view name;
    // Both pointers take libarchive writer setters directly. Cases with no compression pass
    // addNoFilter.
    int (*setFormat)(archive*);
    int (*addFilter)(archive*);
    const char* options;     // writer options, or nullptr
    const char* passphrase;  // or nullptr
    bool singleStream;       // a compressed stream (.adz), not an archive of members
    int format;              // archive_format() masked to its base
    int filter;              // archive_filter_code() of the outermost filter
};

// Any status other than ARCHIVE_OK counts as failure, ARCHIVE_WARN included. The exception carries
// the step name and libarchive's message, or "no message" when libarchive has none.
void check(archive* handle, int status, std::string_view step)
{
    if (status != ARCHIVE_OK) {
        const char* error = archive_error_string(handle);
        throw std::runtime_error(std::string(step) + ": " + (error ? error : "no message"));
    }
}

// An 880 KB floppy's worth: half that no codec can shrink, half that every codec does.
Bytes diskImage(std::uint32_t seed)
{
    // The size is 901,120 = 880 × 1024 bytes.
    constexpr std::size_t imageSize = 901'120;
    Bytes bytes(imageSize);
    std::uint32_t state = seed;
    for (std::size_t i = 0; i < imageSize / 2; ++i) {
        // A linear congruential step that wraps modulo 2^32 through unsigned arithmetic. Only the
        // top byte is kept, because the low bits of such a generator repeat with short periods.
        state = state * 1'664'525U + 1'013'904'223U;
        bytes[i] = static_cast<unsigned char>(state >> 24U);
    }
    for (std::size_t i = imageSize / 2; i < imageSize; ++i) {
        // This half repeats every 251 bytes, so any codec shrinks it a great deal.
        bytes[i] = static_cast<unsigned char>(i % 251U);
    }
    return bytes;
}

std::vector<Member> membersFor(const ArchiveCase& archiveCase)
{
    if (archiveCase.singleStream) {
        // The raw format carries exactly one member. The test expects the name "data" back, so
        // this must be the name the raw reader reports.
        return {{"data", diskImage(1)}};
    }
    const std::string_view note = "Two disks.\n";
    // The two seeds make the disk images differ. The small text member in a subfolder checks names
    // that contain a slash, spaces and parentheses.
    return {{"Game (Disk 1).adf", diskImage(1)},
            {"docs/readme.txt", Bytes(note.begin(), note.end())},
            {"Game (Disk 2).adf", diskImage(2)}};
}

void writeMember(archive* writer, const Member& member)
{
    const Entry entry{archive_entry_new()};
    archive_entry_set_pathname(entry.get(), member.name.c_str());
    // The size goes into the header, so it must be set before archive_write_header.
    archive_entry_set_size(entry.get(), static_cast<la_int64_t>(member.bytes.size()));
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    // The time and permissions are fixed, so every run writes the same entry metadata.
    archive_entry_set_mtime(entry.get(), 1'700'000'000, 0);
    check(writer, archive_write_header(writer, entry.get()), "write header of " + member.name);
    std::span<const unsigned char> rest = member.bytes;
    while (!rest.empty()) {
        // archive_write_data may take fewer bytes than offered, so the loop moves ahead by what
        // was taken. A result of zero or less is reported as ARCHIVE_FATAL, so check throws with
        // libarchive's error.
        const la_ssize_t written = archive_write_data(writer, rest.data(), rest.size());
        if (written <= 0) {
            check(writer, ARCHIVE_FATAL, "write data of " + member.name);
        }
        rest = rest.subspan(static_cast<std::size_t>(written));
    }
}

Bytes writeArchive(const ArchiveCase& archiveCase, std::span<const Member> members)
{
    const Writer writer{archive_write_new()};
    check(writer.get(), archiveCase.setFormat(writer.get()), "set format");
    check(writer.get(), archiveCase.addFilter(writer.get()), "add filter");
    if (archiveCase.options) {
        check(writer.get(), archive_write_set_options(writer.get(), archiveCase.options), "set options");
    }
    if (archiveCase.passphrase) {
        check(writer.get(), archive_write_set_passphrase(writer.get(), archiveCase.passphrase), "set passphrase");
    }
    // This is a fixed 8 MiB (8,388,608-byte) buffer. Output that would run past it makes a later
    // check throw rather than grow the buffer.
    Bytes archiveBytes(8U << 20U);
    std::size_t used = 0;
    check(writer.get(), archive_write_open_memory(writer.get(), archiveBytes.data(), archiveBytes.size(), &used),
          "open memory");
    for (const Member& member : members) {
        writeMember(writer.get(), member);
    }
    // Closing writes the remaining compressed data and the trailer. `used` is final only after
    // close, so the resize must come after it.
    check(writer.get(), archive_write_close(writer.get()), "close");
    archiveBytes.resize(used);
    return archiveBytes;
}

struct ReadBack {
    std::vector<Member> members;
    int format = 0;
    int filter = 0;
};

// Reads as the collection reader does: the archive formats it means (a single compressed
// stream as raw data instead), every filter, detection by content.
ReadBack readArchive(std::span<const unsigned char> archiveBytes, bool singleStream, const char* passphrase)
{
    const Reader reader{archive_read_new()};
    archive* handle = reader.get();
    if (singleStream) {
        // The raw format would accept any input, so it is enabled only for a single compressed
        // stream and never beside the archive formats.
        check(handle, archive_read_support_format_raw(handle), "support raw");
    } else {
        check(handle, archive_read_support_format_zip(handle), "support zip");
        check(handle, archive_read_support_format_7zip(handle), "support 7z");
        check(handle, archive_read_support_format_lha(handle), "support LhA");
        check(handle, archive_read_support_format_tar(handle), "support tar");
    }
    // All filters are enabled so the compression is found from the content, never from the case's
    // own filter.
    check(handle, archive_read_support_filter_all(handle), "support filters");
    if (passphrase) {
        check(handle, archive_read_add_passphrase(handle, passphrase), "add passphrase");
    }
    check(handle, archive_read_open_memory(handle, archiveBytes.data(), archiveBytes.size()), "open memory");

    ReadBack result;
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    // The loop stops at ARCHIVE_EOF or at any other status, ARCHIVE_WARN included, and the check
    // after it turns anything but EOF into an exception.
    while ((status = archive_read_next_header(handle, &entry)) == ARCHIVE_OK) {
        Member member{archive_entry_pathname(entry), {}};
        std::array<unsigned char, 64 * 1024> chunk{};
        la_ssize_t got = 0;
        // The data is read in 64 KiB chunks. A return of 0 ends the member and a negative one is
        // an error.
        while ((got = archive_read_data(handle, chunk.data(), chunk.size())) > 0) {
            member.bytes.insert(member.bytes.end(), chunk.begin(), chunk.begin() + got);
        }
        if (got < 0) {
            check(handle, static_cast<int>(got), "read data of " + member.name);
        }
        result.members.push_back(std::move(member));
    }
    if (status != ARCHIVE_EOF) {
        check(handle, status, "read header");
    }
    // The format is known once the headers have been read. The mask drops the variant bits, so the
    // pax-restricted tar compares equal to ARCHIVE_FORMAT_TAR.
    result.format = archive_format(handle) & ARCHIVE_FORMAT_BASE_MASK;
    // Filter index 0 is the outermost filter, the one applied last on writing, such as xz around
    // tar.
    result.filter = archive_filter_code(handle, 0);
    return result;
}

class ArchiveRoundTrip : public testing::TestWithParam<ArchiveCase> {};

TEST_P(ArchiveRoundTrip, ReaderNamesTheFormatAndGivesEveryMemberBackByteForByte)
{
    const ArchiveCase& archiveCase = GetParam();
    const std::vector<Member> members = membersFor(archiveCase);
    const Bytes archiveBytes = writeArchive(archiveCase, members);

    const ReadBack back = readArchive(archiveBytes, archiveCase.singleStream, archiveCase.passphrase);

    EXPECT_EQ(back.format, archiveCase.format);
    EXPECT_EQ(back.filter, archiveCase.filter);
    // ASSERT stops the test here, so the indexing below stays within both vectors.
    ASSERT_EQ(back.members.size(), members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        EXPECT_EQ(back.members[i].name, members[i].name);
        // Not EXPECT_EQ on the vectors: a mismatch would print megabytes.
        EXPECT_EQ(back.members[i].bytes.size(), members[i].bytes.size()) << members[i].name;
        EXPECT_TRUE(back.members[i].bytes == members[i].bytes) << members[i].name << " differs";
    }
}

// Gives the cases without compression an addFilter step, so every case runs through the same calls
// in writeArchive.
int addNoFilter(archive* writer) { return archive_write_add_filter_none(writer); }

// Order matters: the encryption test takes cases[1] and relies on it being zip_aes256.
const ArchiveCase cases[] = {
    {"zip_deflate", archive_write_set_format_zip, addNoFilter, "zip:compression=deflate", nullptr, false,
     ARCHIVE_FORMAT_ZIP, ARCHIVE_FILTER_NONE},
    {"zip_aes256", archive_write_set_format_zip, addNoFilter, "zip:compression=deflate,zip:encryption=aes256",
     "Kickstart 1.3", false, ARCHIVE_FORMAT_ZIP, ARCHIVE_FILTER_NONE},
    {"sevenzip_lzma2", archive_write_set_format_7zip, addNoFilter, "7zip:compression=lzma2", nullptr, false,
     ARCHIVE_FORMAT_7ZIP, ARCHIVE_FILTER_NONE},
    {"sevenzip_lzma1", archive_write_set_format_7zip, addNoFilter, "7zip:compression=lzma1", nullptr, false,
     ARCHIVE_FORMAT_7ZIP, ARCHIVE_FILTER_NONE},
    {"sevenzip_bzip2", archive_write_set_format_7zip, addNoFilter, "7zip:compression=bzip2", nullptr, false,
     ARCHIVE_FORMAT_7ZIP, ARCHIVE_FILTER_NONE},
    {"tar_xz", archive_write_set_format_pax_restricted, archive_write_add_filter_xz, nullptr, nullptr, false,
     ARCHIVE_FORMAT_TAR, ARCHIVE_FILTER_XZ},
    {"tar_bzip2", archive_write_set_format_pax_restricted, archive_write_add_filter_bzip2, nullptr, nullptr,
     false, ARCHIVE_FORMAT_TAR, ARCHIVE_FILTER_BZIP2},
    {"tar_gzip", archive_write_set_format_pax_restricted, archive_write_add_filter_gzip, nullptr, nullptr,
     false, ARCHIVE_FORMAT_TAR, ARCHIVE_FILTER_GZIP},
    {"gzip_stream", archive_write_set_format_raw, archive_write_add_filter_gzip, nullptr, nullptr, true,
     ARCHIVE_FORMAT_RAW, ARCHIVE_FILTER_GZIP},
};

// Each instance is named after its case, such as Formats/ArchiveRoundTrip.tar_xz.
INSTANTIATE_TEST_SUITE_P(Formats, ArchiveRoundTrip, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<ArchiveCase>& caseInfo) { return std::string(caseInfo.param.name); });

// The AES zip really is encrypted: without its passphrase, or with another, no member comes back.
TEST(ArchiveRoundTripEncryption, ZipAesMemberIsUnreadableWithoutItsPassphrase)
{
    const ArchiveCase& aes = cases[1];
    // This guards the index: if the table is reordered, the test fails here instead of testing
    // some other case.
    ASSERT_EQ(aes.name, "zip_aes256");
    const std::vector<Member> members = membersFor(aes);
    const Bytes archiveBytes = writeArchive(aes, members);

    // The cast makes the braced list a list of const char*. Both no passphrase and a wrong one
    // must make readArchive throw.
    for (const char* passphrase : {static_cast<const char*>(nullptr), "Kickstart 1.2"}) {
        EXPECT_THROW(readArchive(archiveBytes, false, passphrase), std::runtime_error)
            << (passphrase ? passphrase : "no passphrase");
    }
}

}  // namespace
