#include "quarrow/ui/ListingSearch.h"

#include <algorithm>
#include <array>

#include "CaseTables.h"
#include "quarrow/Utf8.h"

namespace quarrow::ui {
namespace {

// A chunk is cut at the first line break after this many units: small enough that an edit
// refolds little, large enough that a listing of a million lines makes a few thousand.
constexpr std::size_t kChunkUnits = 4096;

constexpr std::size_t kNone = std::u16string_view::npos;

std::u16string foldedCopy(std::u16string_view text) {
    const CaseTables& tables = caseTables();
    std::u16string folded(text.size(), u'\0');
    std::transform(text.begin(), text.end(), folded.begin(), [&tables](char16_t unit) { return tables.folded[unit]; });
    return folded;
}

bool isWordUnit(char16_t unit) { return caseTables().wordUnit[unit]; }

std::string pluralised(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + ' ' + (count == 1 ? one : many);
}

}  // namespace

std::string matchCountText(const MatchCount& count) {
    if (count.matches == 0) {
        return "No matches";
    }
    return pluralised(count.matches, "match", "matches") + " in " + pluralised(count.reports, "report", "reports");
}

std::string cannotFindText(std::u16string_view what) {
    std::string text = "Cannot find \"";
    for (std::size_t at = 0; at < what.size(); ++at) {
        char32_t codePoint = what[at];
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF && at + 1 < what.size() && what[at + 1] >= 0xDC00 &&
            what[at + 1] <= 0xDFFF) {
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (static_cast<char32_t>(what[at + 1]) - 0xDC00);
            ++at;
        } else if (utf8::isSurrogate(codePoint)) {
            codePoint = U'\uFFFD';
        }
        utf8::append(text, codePoint);
    }
    return text + '"';
}

bool isListingLineBreak(char16_t unit) {
    return unit == u'\r' || unit == u'\n' || unit == u'\u2028' || unit == u'\u2029';
}

// What is looked for, folded unless case matters, with a Horspool skip table keyed on the low
// byte of a unit (units that share it share the shortest skip, which is always safe).
class ListingSearch::Pattern {
public:
    Pattern(std::u16string_view what, const FindOptions& options)
        : needle_(options.matchCase ? std::u16string(what) : foldedCopy(what)), options_(options) {
        skip_.fill(needle_.size());
        for (std::size_t i = 0; i + 1 < needle_.size(); ++i) {
            skip_[needle_[i] & 0xFFu] = needle_.size() - 1 - i;
        }
    }

    bool empty() const { return needle_.empty(); }
    std::size_t length() const { return needle_.size(); }

    // The next place from from where the chunk's text holds the needle, whole word or not.
    std::size_t candidate(const Chunk& chunk, std::size_t from) const {
        const std::u16string_view text = options_.matchCase ? chunk.text : chunk.folded;
        const std::size_t length = needle_.size();
        if (length == 1) {
            const auto found = std::find(text.begin() + static_cast<std::ptrdiff_t>(std::min(from, text.size())),
                                         text.end(), needle_.front());
            return found == text.end() ? kNone : static_cast<std::size_t>(found - text.begin());
        }
        const char16_t last = needle_.back();
        const std::u16string_view head = std::u16string_view(needle_).substr(0, length - 1);
        for (std::size_t at = from; at + length <= text.size();) {
            const char16_t unit = text[at + length - 1];
            if (unit == last && text.substr(at, length - 1) == head) {
                return at;
            }
            at += skip_[unit & 0xFFu];
        }
        return kNone;
    }

    bool accepts(const Chunk& chunk, std::size_t at) const {
        if (!options_.wholeWord) {
            return true;
        }
        const std::size_t end = at + needle_.size();
        return (at == 0 || !isWordUnit(chunk.text[at - 1])) && (end == chunk.text.size() || !isWordUnit(chunk.text[end]));
    }

private:
    std::u16string needle_;
    FindOptions options_;
    std::array<std::size_t, 256> skip_{};
};

ListingSearch::ListingSearch() {
    // Built now rather than on the first search, which is to answer at once.
    caseTables();
}

ListingSearch::Chunk ListingSearch::makeChunk(std::u16string_view text) const {
    Chunk chunk{std::u16string(text), foldedCopy(text), {}};
    bool lineStart = true;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char16_t unit = text[at];
        if (lineStart && unit != u' ' && !isListingLineBreak(unit)) {
            chunk.reportStarts.push_back(static_cast<std::uint32_t>(at));
        }
        lineStart = isListingLineBreak(unit);
    }
    return chunk;
}

// Chunks of whole lines: each starts where a line starts.
std::vector<ListingSearch::Chunk> ListingSearch::splitIntoChunks(std::u16string_view text) const {
    std::vector<Chunk> chunks;
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (at + 1 - start >= kChunkUnits && isListingLineBreak(text[at])) {
            chunks.push_back(makeChunk(text.substr(start, at + 1 - start)));
            start = at + 1;
        }
    }
    if (start < text.size()) {
        chunks.push_back(makeChunk(text.substr(start)));
    }
    return chunks;
}

std::pair<std::size_t, std::size_t> ListingSearch::chunkAt(std::size_t position) const {
    std::size_t start = 0;
    for (std::size_t index = 0; index < chunks_.size(); ++index) {
        const std::size_t end = start + chunks_[index].text.size();
        if (position < end || index + 1 == chunks_.size()) {
            return {index, start};
        }
        start = end;
    }
    return {0, 0};
}

void ListingSearch::replace(std::size_t at, std::size_t removed, std::u16string_view inserted) {
    at = std::min(at, size_);
    removed = std::min(removed, size_ - at);
    if (chunks_.empty()) {
        chunks_ = splitIntoChunks(inserted);
        size_ = inserted.size();
        return;
    }
    // The chunks the change touches are joined, changed and cut into chunks again.
    const auto [first, firstStart] = chunkAt(at);
    const auto [last, lastStart] = chunkAt(at + removed);
    std::u16string joined;
    for (std::size_t index = first; index <= last; ++index) {
        joined += chunks_[index].text;
    }
    joined.replace(at - firstStart, removed, inserted);
    std::vector<Chunk> changed = splitIntoChunks(joined);
    const auto from = chunks_.begin() + static_cast<std::ptrdiff_t>(first);
    chunks_.erase(from, chunks_.begin() + static_cast<std::ptrdiff_t>(last + 1));
    chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(first), std::make_move_iterator(changed.begin()),
                   std::make_move_iterator(changed.end()));
    size_ = size_ - removed + inserted.size();
}

std::u16string ListingSearch::text() const {
    std::u16string joined;
    joined.reserve(size_);
    for (const Chunk& chunk : chunks_) {
        joined += chunk.text;
    }
    return joined;
}

std::optional<std::size_t> ListingSearch::firstIn(const Chunk& chunk, const Pattern& pattern, std::size_t from) const {
    for (std::size_t at = pattern.candidate(chunk, from); at != kNone; at = pattern.candidate(chunk, at + 1)) {
        if (pattern.accepts(chunk, at)) {
            return at;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> ListingSearch::lastIn(const Chunk& chunk, const Pattern& pattern, std::size_t limit) const {
    std::optional<std::size_t> lastFound;
    for (std::size_t at = pattern.candidate(chunk, 0); at != kNone && at + pattern.length() <= limit;
         at = pattern.candidate(chunk, at + 1)) {
        if (pattern.accepts(chunk, at)) {
            lastFound = at;
        }
    }
    return lastFound;
}

std::optional<TextMatch> ListingSearch::find(std::u16string_view what, const FindOptions& options,
                                             FindDirection direction, std::size_t from) const {
    const Pattern pattern(what, options);
    if (pattern.empty() || chunks_.empty()) {
        return std::nullopt;
    }
    std::vector<std::size_t> starts(chunks_.size());
    for (std::size_t index = 1; index < chunks_.size(); ++index) {
        starts[index] = starts[index - 1] + chunks_[index - 1].text.size();
    }
    const auto [here, hereStart] = chunkAt(std::min(from, size_));
    const std::size_t offset = std::min(from, size_) - hereStart;
    const std::size_t count = chunks_.size();
    const auto matchAt = [&](std::size_t index, std::size_t at) {
        return TextMatch{starts[index] + at, pattern.length()};
    };
    if (direction == FindDirection::Down) {
        if (const auto at = firstIn(chunks_[here], pattern, offset)) {
            return matchAt(here, *at);
        }
        // On to the end, then round from the start back to this chunk.
        for (std::size_t step = 1; step <= count; ++step) {
            const std::size_t index = (here + step) % count;
            if (const auto at = firstIn(chunks_[index], pattern, 0)) {
                return matchAt(index, *at);
            }
        }
        return std::nullopt;
    }
    if (const auto at = lastIn(chunks_[here], pattern, offset)) {
        return matchAt(here, *at);
    }
    for (std::size_t step = 1; step <= count; ++step) {
        const std::size_t index = (here + count - step) % count;
        if (const auto at = lastIn(chunks_[index], pattern, chunks_[index].text.size())) {
            return matchAt(index, *at);
        }
    }
    return std::nullopt;
}

MatchCount ListingSearch::count(std::u16string_view what, const FindOptions& options) const {
    const Pattern pattern(what, options);
    MatchCount counted;
    if (pattern.empty()) {
        return counted;
    }
    // Reports are numbered by the path lines before them; 0 is the text before the first.
    std::size_t reportsBefore = 0;
    std::size_t lastReport = kNone;
    for (const Chunk& chunk : chunks_) {
        std::size_t startsPassed = 0;
        for (std::size_t at = pattern.candidate(chunk, 0); at != kNone;) {
            if (!pattern.accepts(chunk, at)) {
                at = pattern.candidate(chunk, at + 1);
                continue;
            }
            ++counted.matches;
            while (startsPassed < chunk.reportStarts.size() && chunk.reportStarts[startsPassed] <= at) {
                ++startsPassed;
            }
            const std::size_t report = reportsBefore + startsPassed;
            if (report != lastReport) {
                ++counted.reports;
                lastReport = report;
            }
            at = pattern.candidate(chunk, at + pattern.length());
        }
        reportsBefore += chunk.reportStarts.size();
    }
    return counted;
}

}  // namespace quarrow::ui
