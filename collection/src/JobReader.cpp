#include "quarrow/collection/JobReader.h"

#include <algorithm>
#include <array>
#include <exception>

#include "ArchiveLister.h"
#include "Platform.h"
#include "quarrow/ADF_file_routines.h"
#include "quarrow/collection/Content.h"
#include "quarrow/collection/ItemWriter.h"

namespace quarrow::collection {

JobReader::JobReader(ItemFormat format) : format_(format), reader_(std::make_unique<TADFlib>()) {}

JobReader::~JobReader() = default;

ArchiveLister& JobReader::archives() {
    if (!archives_) {
        archives_ = std::make_unique<ArchiveLister>(*reader_, format_);
    }
    return *archives_;
}

Items JobReader::read(const Job& job, const std::atomic<bool>& cancel) {
    Items all;
    ItemSink items([&all](Item&& item) { all.push_back(std::move(item)); });
    read(job, items, cancel);
    return all;
}

void JobReader::read(const Job& job, ItemSink& items, const std::atomic<bool>& cancel) {
    // What items throws ends the reading and reaches the caller as it was thrown: it passes
    // through the reading marked, so that it is not taken for a failure of the reading,
    // which becomes an error item.
    struct ItemsFailed {};
    std::exception_ptr itemsFailure;
    ItemSink marked([&](Item&& item) {
        try {
            items.push_back(std::move(item));
        } catch (...) {
            itemsFailure = std::current_exception();
            throw ItemsFailed{};
        }
    });
    try {
        switch (job.kind) {
        case Job::Kind::WalkError:
            marked.push_back(errorItem(job.path, job.error, job.argument ? ErrorPlace::Argument : ErrorPlace::Inside));
            break;
        case Job::Kind::File:
            readFile(job, job.path, marked, cancel);
            break;
        case Job::Kind::StandardInput:
            readStandardInput(job, marked, cancel);
            break;
        }
    } catch (const ItemsFailed&) {
        reader_->clearFile();
        std::rethrow_exception(itemsFailure);
    } catch (const std::exception& error) {
        reader_->clearFile();
        items.push_back(errorItem(job.path, error.what(), ErrorPlace::Inside));
    }
}

void JobReader::readFile(const Job& job, const std::string& openPath, ItemSink& items,
                         const std::atomic<bool>& cancel) {
    // A look at the file's first bytes tells an archive; anything else, and any file that
    // cannot be looked at, is read exactly as before, so that it gives the same report or
    // the same message.
    std::array<std::uint8_t, kDetectBytes> start{};
    const std::size_t count = platform::peekFileStart(openPath, start);
    const Content content = detectContent(std::span(start).first(count));
    if (content != Content::Image) {
        archives().listFile(openPath, job.path, content, items, cancel);
        return;
    }
    try {
        reader_->loadFile(openPath, listingFor(format_));
    } catch (const IoError& error) {
        items.push_back(errorItem(job.path, error.what(), job.argument ? ErrorPlace::Argument : ErrorPlace::Inside));
        return;
    }
    items.push_back(imageItem(*reader_, job.path, format_));
    reader_->clearFile();
}

void JobReader::readStandardInput(const Job& job, ItemSink& items, const std::atomic<bool>& cancel) {
    // Redirected from a file, it is read as that file is, seeking included (7z needs that).
    if (const std::optional<std::string> file = platform::standardInputFile()) {
        readFile(job, *file, items, cancel);
        return;
    }
    // Where the file cannot be named, it is read through the handle itself, archives seeked.
    platform::InputFile file;
    const bool fromFile = file.openStandardInput();
    ReadFailure failure;
    const auto pull = [](std::span<std::uint8_t> into, ReadFailure& failed) -> std::ptrdiff_t {
        int code = 0;
        const std::ptrdiff_t got = platform::readStandardInput(into, code);
        if (got < 0) {
            failed.message = platform::standardInputErrorMessage(code);
        }
        return got;
    };
    // Reads until the span is full or the input ends.
    const auto fill = [&](std::span<std::uint8_t> into) -> std::size_t {
        std::size_t count = 0;
        while (count < into.size()) {
            const std::ptrdiff_t got = pull(into.subspan(count), failure);
            if (got <= 0) {
                break;
            }
            count += static_cast<std::size_t>(got);
        }
        return count;
    };
    std::array<std::uint8_t, kDetectBytes> start{};
    const std::span<const std::uint8_t> started(start.data(), fill(start));
    const Content content = failure ? Content::Image : detectContent(started);
    if (content != Content::Image && fromFile) {
        archives().listOpenFile(file, job.path, content, items, cancel);
        return;
    }
    if (content != Content::Image) {
        ChainedInput input(started, pull);
        archives().listStream(job.path, content, input, items, cancel);
        return;
    }
    const bool loaded = reader_->loadFilled(
        job.path,
        [&](std::span<std::uint8_t, layout::kImageSize> image) -> std::optional<std::size_t> {
            std::copy(started.begin(), started.end(), image.begin());
            const std::size_t count = started.size() + fill(image.subspan(started.size()));
            return failure ? std::nullopt : std::optional(count);
        },
        listingFor(format_));
    if (!loaded) {
        items.push_back(errorItem(job.path, failure.message, ErrorPlace::Argument));
        return;
    }
    items.push_back(imageItem(*reader_, job.path, format_));
    reader_->clearFile();
}

}  // namespace quarrow::collection
