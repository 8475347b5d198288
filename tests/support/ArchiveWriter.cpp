/*
 * Builds archive files and gzip buffers for tests through libarchive's writer. newWriter sets the
 * format, filter, options and passphrase and turns off last-block padding. writeMember writes one
 * entry, a file or a link, with fixed permissions and time. writeArchive opens a file, writes all
 * members and closes it in one call, while ArchiveFile keeps its writer in State between add calls
 * until close. Every libarchive status passes through check, and Utf8Names holds the thread's
 * locale at C.UTF-8 while a writer exists.
 */
#include "ArchiveWriter.h"

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>

#include <memory>
#include <stdexcept>

namespace quarrow::testing {
namespace {

// These deleters let unique_ptr free the writer or entry even when check throws midway.
struct WriterFree {
    void operator()(archive* writer) const { archive_write_free(writer); }
};
struct EntryFree {
    void operator()(archive_entry* entry) const { archive_entry_free(entry); }
};

// Names are given as UTF-8: the writer converts them on this thread as UTF-8 text (for 7z's
// UTF-16 names), whatever the test's locale.
class Utf8Names {
public:
    Utf8Names() {
        // Created once and kept for the process. If C.UTF-8 is not available, no locale is
        // switched and previous_ stays null.
        static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (utf8 != static_cast<locale_t>(nullptr)) {
            previous_ = uselocale(utf8);
        }
    }
    ~Utf8Names() {
        if (previous_ != static_cast<locale_t>(nullptr)) {
            uselocale(previous_);
        }
    }
    Utf8Names(const Utf8Names&) = delete;
    Utf8Names& operator=(const Utf8Names&) = delete;

private:
    // Null means nothing was switched, so the destructor leaves the thread's locale alone.
    locale_t previous_ = static_cast<locale_t>(nullptr);
};

void check(archive* writer, int status, const char* what) {
    // ARCHIVE_OK and ARCHIVE_WARN both pass, and only lower statuses throw. The message falls back
    // to "failed" when libarchive gives none.
    if (status < ARCHIVE_WARN) {
        const char* message = archive_error_string(writer);
        throw std::runtime_error(std::string(what) + ": " + (message != nullptr ? message : "failed"));
    }
}

std::unique_ptr<archive, WriterFree> newWriter(const ArchiveKind& kind) {
    std::unique_ptr<archive, WriterFree> writer(archive_write_new());
    archive* const a = writer.get();
    check(a, archive_write_set_format_by_name(a, kind.format.c_str()), "format");
    if (!kind.filter.empty()) {
        check(a, archive_write_add_filter_by_name(a, kind.filter.c_str()), "filter");
    }
    if (!kind.options.empty()) {
        check(a, archive_write_set_options(a, kind.options.c_str()), "options");
    }
    if (!kind.passphrase.empty()) {
        check(a, archive_write_set_passphrase(a, kind.passphrase.c_str()), "passphrase");
    }
    // Raw output as it is, without the tar-style padding to 10 KiB blocks.
    check(a, archive_write_set_bytes_in_last_block(a, 1), "last block");
    return writer;
}

// A file member, or a link when symlink or hardlink names its target (bytes unused then).
void writeMember(archive* a, std::string_view name, std::string_view bytes, std::string_view symlink = {},
                 std::string_view hardlink = {}) {
    std::unique_ptr<archive_entry, EntryFree> entry(archive_entry_new());
    archive_entry_set_pathname(entry.get(), std::string(name).c_str());
    archive_entry_set_perm(entry.get(), 0644);
    const bool link = !symlink.empty() || !hardlink.empty();
    if (!symlink.empty()) {
        archive_entry_set_filetype(entry.get(), AE_IFLNK);
        archive_entry_set_symlink(entry.get(), std::string(symlink).c_str());
    } else if (!hardlink.empty()) {
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_hardlink(entry.get(), std::string(hardlink).c_str());
    } else {
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_size(entry.get(), static_cast<la_int64_t>(bytes.size()));
    }
    // A fixed modification time makes the archive bytes the same on every run.
    archive_entry_set_mtime(entry.get(), 1'000'000'000, 0);
    check(a, archive_write_header(a, entry.get()), "header");
    // Links carry no data, and an empty file needs no write call.
    if (!link && !bytes.empty()) {
        const la_ssize_t written = archive_write_data(a, bytes.data(), bytes.size());
        // A negative result or a short write is turned into a fatal status, so check throws with
        // libarchive's message.
        if (written < 0 || static_cast<std::size_t>(written) != bytes.size()) {
            check(a, ARCHIVE_FATAL, "data");
        }
    }
    check(a, archive_write_finish_entry(a), "entry");
}

void writeMembers(archive* a, const std::vector<Member>& members) {
    for (const Member& member : members) {
        writeMember(a, member.name, member.bytes, member.symlink, member.hardlink);
    }
    // Writes the archive's end, and for the memory writer in gzipped this is what fills in the
    // used count.
    check(a, archive_write_close(a), "close");
}

}  // namespace

void writeArchive(const std::filesystem::path& path, const ArchiveKind& kind, const std::vector<Member>& members) {
    // Declared before the writer, so it is destroyed after it and the locale is restored only once
    // the writer is freed.
    const Utf8Names names;
    const auto writer = newWriter(kind);
    check(writer.get(), archive_write_open_filename(writer.get(), path.c_str()), "open");
    writeMembers(writer.get(), members);
}

struct ArchiveFile::State {
    // Member order matters here: names is destroyed after writer, keeping the UTF-8 locale in
    // force while the writer is freed.
    Utf8Names names;
    std::unique_ptr<archive, WriterFree> writer;
};

ArchiveFile::ArchiveFile(const std::filesystem::path& path, const ArchiveKind& kind)
    : state_(std::make_unique<State>()) {
    state_->writer = newWriter(kind);
    check(state_->writer.get(), archive_write_open_filename(state_->writer.get(), path.c_str()), "open");
}

ArchiveFile::~ArchiveFile() = default;

void ArchiveFile::add(std::string_view name, std::string_view bytes) { writeMember(state_->writer.get(), name, bytes); }

void ArchiveFile::close() { check(state_->writer.get(), archive_write_close(state_->writer.get()), "close"); }

std::string gzipped(std::string_view bytes) {
    // The buffer is sized larger than the input. For example, a 901,120-byte image gets a
    // 905,216-byte buffer, which resize then cuts down to the bytes actually written.
    std::string out(bytes.size() + 4096, '\0');  // room for incompressible bytes and gzip's framing
    std::size_t used = 0;
    // The "raw" format writes the single member's bytes with no archive framing, so the result is
    // just the gzip stream.
    const auto writer = newWriter(ArchiveKind{"raw", "gzip"});
    check(writer.get(), archive_write_open_memory(writer.get(), out.data(), out.size(), &used), "open");
    writeMembers(writer.get(), {Member{"image", std::string(bytes)}});
    out.resize(used);
    return out;
}

}  // namespace quarrow::testing
