#include "quarrow/collection/JobReader.h"

#include <exception>

#include "ArchiveLister.h"
#include "Platform.h"
#include "quarrow/ADF_file_routines.h"
#include "quarrow/collection/Content.h"
#include "quarrow/collection/ItemWriter.h"

namespace quarrow::collection {

JobReader::JobReader(ItemFormat format) : format_(format), reader_(std::make_unique<TADFlib>()) {}

JobReader::~JobReader() = default;

Items JobReader::read(const Job& job, const std::atomic<bool>& cancel) {
    Items items;
    try {
        switch (job.kind) {
        case Job::Kind::WalkError:
            items.push_back(errorItem(job.path, job.error, job.argument ? ErrorPlace::Argument : ErrorPlace::Inside));
            break;
        case Job::Kind::File:
            readFile(job, items, cancel);
            break;
        case Job::Kind::StandardInput:
            readStandardInput(job, items, cancel);
            break;
        }
    } catch (const std::exception& error) {
        reader_->clearFile();
        items.push_back(errorItem(job.path, error.what(), ErrorPlace::Inside));
    }
    return items;
}

void JobReader::readFile(const Job& job, Items& items, const std::atomic<bool>& cancel) {
    // A bare image is read exactly as before, in one read into the reader; its first bytes
    // then tell whether it was an archive after all.
    try {
        reader_->loadFile(job.path, listingFor(format_));
    } catch (const IoError& error) {
        items.push_back(errorItem(job.path, error.what(), job.argument ? ErrorPlace::Argument : ErrorPlace::Inside));
        return;
    }
    const Content content = detectContent(reader_->image().first(kDetectBytes));
    if (content == Content::Image) {
        items.push_back(imageItem(*reader_, job.path, format_));
        reader_->clearFile();
        return;
    }
    reader_->clearFile();
    if (!archives_) {
        archives_ = std::make_unique<ArchiveLister>(*reader_, format_);
    }
    archives_->listFile(job.path, content, items, cancel);
}

void JobReader::readStandardInput(const Job& job, Items& items, const std::atomic<bool>& cancel) {
    if (!archives_) {
        archives_ = std::make_unique<ArchiveLister>(*reader_, format_);
    }
    const std::span<std::uint8_t> buffer = archives_->imageBuffer();
    std::string failure;
    const auto pull = [](std::span<std::uint8_t> into, std::string& message) -> std::ptrdiff_t {
        int code = 0;
        const std::ptrdiff_t got = platform::readStandardInput(into, code);
        if (got < 0) {
            message = platform::standardInputErrorMessage(code);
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
    std::size_t count = fill(buffer.first(kDetectBytes));
    const Content content = failure.empty() ? detectContent(buffer.first(count)) : Content::Image;
    if (content == Content::Image) {
        if (failure.empty()) {
            count += fill(buffer.subspan(count));
        }
        if (!failure.empty()) {
            items.push_back(errorItem(job.path, failure, ErrorPlace::Argument));
            return;
        }
        archives_->reportBuffer(job.path, count, items);
        return;
    }
    ChainedInput input(buffer.first(count), pull);
    archives_->listStream(job.path, content, input, items, cancel);
}

}  // namespace quarrow::collection
