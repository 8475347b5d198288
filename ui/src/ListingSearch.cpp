/*
 * Holds the listing's text as chunks of whole lines, each with a case-folded copy and the offsets
 * where reports start, together with a count of every folded UTF-16 unit across all chunks.
 * replace keeps chunks and counts in step with each edit, refolding only the chunks it touches.
 * find and count build a Pattern whose anchor is chosen from those counts, then scan one chunk at
 * a time: find wraps round to the start, and count tallies matches and the reports holding them.
 * The other functions give the texts shown for a count and for a failed search.
 */
#include "quarrow/ui/ListingSearch.h"

#include <algorithm>
#include <array>

#include "CaseTables.h"
#include "UnitScan.h"
#include "quarrow/Utf8.h"

namespace quarrow::ui {
namespace {

// A chunk is cut at the first line break after this many units: small enough that an edit
// refolds little, large enough that a listing of a million lines makes a few thousand.
constexpr std::size_t kChunkUnits = 4096;

constexpr std::size_t kNone = std::u16string_view::npos;

// Folded unit by unit, so the copy has the text's length and a match found in it is at the same
// offset in the text.
std::u16string foldedCopy(std::u16string_view text) {
    const CaseTables& tables = caseTables();
    std::u16string folded(text.size(), u'\0');
    std::transform(text.begin(), text.end(), folded.begin(), [&tables](char16_t unit) { return tables.folded[unit]; });
    return folded;
}

bool isWordUnit(char16_t unit) { return caseTables().wordUnit[unit]; }

std::string pluralised(std::size_t count, const char* one, const char* many) {
    // E.g. 1 gives "1 match", 3 gives "3 matches".
    return std::to_string(count) + ' ' + (count == 1 ? one : many);
}

}  // namespace

std::string matchCountText(const MatchCount& count) {
    // Zero matches gives "No matches" whatever the report count; otherwise e.g. "5 matches in 2
    // reports".
    if (count.matches == 0) {
        return "No matches";
    }
    return pluralised(count.matches, "match", "matches") + " in " + pluralised(count.reports, "report", "reports");
}

std::string cannotFindText(std::u16string_view what) {
    std::string text = "Cannot find \"";
    for (std::size_t at = 0; at < what.size(); ++at) {
        // Surrogate pairs are joined into one code point and a lone surrogate becomes U+FFFD
        // before UTF-8 encoding.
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

// What is looked for, folded unless case matters. Candidates are found by the needle's unit
// that is rarest in the listing (its anchor), then compared whole.
class ListingSearch::Pattern {
public:
    // unitCounts must have an entry for every unit value, as the constructor gives it.
    Pattern(std::u16string_view what, const FindOptions& options, const std::vector<std::uint32_t>& unitCounts)
        : needle_(options.matchCase ? std::u16string(what) : foldedCopy(what)), options_(options) {
        const CaseTables& tables = caseTables();
        for (std::size_t i = 1; i < needle_.size(); ++i) {
            // The anchor is the unit counted least often in the listing, the first such on a tie;
            // e.g. in "eqe", q is far rarer than e, so the anchor is 1 and only places holding q
            // are compared.
            if (unitCounts[tables.folded[needle_[i]]] < unitCounts[tables.folded[needle_[anchor_]]]) {
                anchor_ = i;
            }
        }
    }

    bool empty() const { return needle_.empty(); }
    std::size_t length() const { return needle_.size(); }
    // One unit, anywhere: counted a unit at a time.
    bool isOneUnit() const { return needle_.size() == 1 && !options_.wholeWord; }
    char16_t unit() const { return needle_.front(); }

    std::u16string_view searched(const Chunk& chunk) const { return options_.matchCase ? chunk.text : chunk.folded; }

    // The next place from from where the chunk's text holds the needle, whole word or not.
    std::size_t candidate(const Chunk& chunk, std::size_t from) const {
        const std::u16string_view text = searched(chunk);
        const std::size_t length = needle_.size();
        for (std::size_t at = from + anchor_; at < text.size();) {
            const std::size_t anchored = findUnit(text, at, needle_[anchor_]);
            if (anchored == kNone || anchored - anchor_ + length > text.size()) {
                return kNone;
            }
            const std::size_t start = anchored - anchor_;
            if (text.substr(start, length) == needle_) {
                return start;
            }
            at = anchored + 1;
        }
        return kNone;
    }

    bool accepts(const Chunk& chunk, std::size_t at) const {
        if (!options_.wholeWord) {
            return true;
        }
        const std::size_t end = at + needle_.size();
        // Word units are judged in the unfolded text; the chunk's start and end count as edges.
        return (at == 0 || !isWordUnit(chunk.text[at - 1])) && (end == chunk.text.size() || !isWordUnit(chunk.text[end]));
    }

private:
    std::u16string needle_;
    FindOptions options_;
    std::size_t anchor_ = 0;
};

// One count for each of the 65536 unit values.
ListingSearch::ListingSearch() : unitCounts_(0x10000) {
    // Built now rather than on the first search, which is to answer at once.
    caseTables();
}

// replace takes away the counts of the chunks it removes and adds those of the chunks that replace
// them, so the counts always total the current chunks.
void ListingSearch::countUnits(const Chunk& chunk, bool adding) {
    for (const char16_t unit : chunk.folded) {
        if (adding) {
            ++unitCounts_[unit];
        } else {
            --unitCounts_[unit];
        }
    }
}

ListingSearch::Chunk ListingSearch::makeChunk(std::u16string_view text) const {
    Chunk chunk{std::u16string(text), foldedCopy(text), {}};
    bool lineStart = true;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char16_t unit = text[at];
        // A report starts at each line whose first unit is neither a space nor a line break; e.g.
        // "a\n  b\nc" gives 0 and 6, the indented line starting none.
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
        // A chunk ends at the first line break once it holds 4096 units; a CR LF can be split this
        // way, and the LF that then opens a chunk starts no report. Empty text gives no chunks.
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
    // Reports are appended at the end, one change each: the last chunk is looked at first.
    if (!chunks_.empty() && position >= size_ - std::min(size_, chunks_.back().text.size())) {
        return {chunks_.size() - 1, size_ - chunks_.back().text.size()};
    }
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
    // Out-of-range edits are clamped: at 12 removing 5 in a text of 10 becomes an append at 10.
    at = std::min(at, size_);
    removed = std::min(removed, size_ - at);
    if (chunks_.empty()) {
        // No chunks yet: the inserted text is split as a whole.
        chunks_ = splitIntoChunks(inserted);
        for (const Chunk& chunk : chunks_) {
            countUnits(chunk, true);
        }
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
    // The joined text begins at the first chunk's start, so the edit is at at - firstStart, and
    // the chunks cut from it again start on line starts.
    joined.replace(at - firstStart, removed, inserted);
    std::vector<Chunk> changed = splitIntoChunks(joined);
    for (std::size_t index = first; index <= last; ++index) {
        countUnits(chunks_[index], false);
    }
    for (const Chunk& chunk : changed) {
        countUnits(chunk, true);
    }
    const auto from = chunks_.begin() + static_cast<std::ptrdiff_t>(first);
    chunks_.erase(from, chunks_.begin() + static_cast<std::ptrdiff_t>(last + 1));
    chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(first), std::make_move_iterator(changed.begin()),
                   std::make_move_iterator(changed.end()));
    size_ = size_ - removed + inserted.size();
}

std::u16string ListingSearch::text(std::size_t at, std::size_t length) const {
    at = std::min(at, size_);
    const std::size_t end = at + std::min(length, size_ - at);
    std::u16string joined;
    joined.reserve(end - at);
    std::size_t start = 0;
    for (const Chunk& chunk : chunks_) {
        const std::size_t chunkEnd = start + chunk.text.size();
        // Copies the overlap with each chunk; e.g. chunks of 5 and 5 with text(3, 4) take units
        // 3–4 of the first and 0–1 of the second.
        if (chunkEnd > at && start < end) {
            const std::size_t from = std::max(at, start) - start;
            joined.append(chunk.text, from, std::min(end, chunkEnd) - start - from);
        }
        start = chunkEnd;
    }
    return joined;
}

std::optional<std::size_t> ListingSearch::firstIn(const Chunk& chunk, const Pattern& pattern, std::size_t from) const {
    // A candidate that is not a whole word is retried one unit later, so a match overlapping it
    // can still be found.
    for (std::size_t at = pattern.candidate(chunk, from); at != kNone; at = pattern.candidate(chunk, at + 1)) {
        if (pattern.accepts(chunk, at)) {
            return at;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> ListingSearch::lastIn(const Chunk& chunk, const Pattern& pattern, std::size_t limit) const {
    std::optional<std::size_t> lastFound;
    // Keeps the last accepted match that ends at or before limit, so searching up never returns a
    // match running past from.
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
    const Pattern pattern(what, options, unitCounts_);
    if (pattern.empty() || chunks_.empty()) {
        return std::nullopt;
    }
    std::vector<std::size_t> starts(chunks_.size());
    for (std::size_t index = 1; index < chunks_.size(); ++index) {
        // starts holds each chunk's offset in the whole text, for turning a chunk offset into a
        // TextMatch position.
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
    // Up wraps from the first chunk to the last, and the starting chunk is searched again whole
    // last.
    for (std::size_t step = 1; step <= count; ++step) {
        const std::size_t index = (here + count - step) % count;
        if (const auto at = lastIn(chunks_[index], pattern, chunks_[index].text.size())) {
            return matchAt(index, *at);
        }
    }
    return std::nullopt;
}

MatchCount ListingSearch::count(std::u16string_view what, const FindOptions& options) const {
    const Pattern pattern(what, options, unitCounts_);
    MatchCount counted;
    if (pattern.empty()) {
        return counted;
    }
    // Reports are numbered by the path lines before them; 0 is the text before the first.
    std::size_t reportsBefore = 0;
    std::size_t lastReport = kNone;
    const auto noteReport = [&](std::size_t report) {
        if (report != lastReport) {
            ++counted.reports;
            lastReport = report;
        }
    };
    for (const Chunk& chunk : chunks_) {
        if (pattern.isOneUnit()) {
            // Report by report: the text before the chunk's first path line, then each report.
            const std::u16string_view text = pattern.searched(chunk);
            std::size_t start = 0;
            // Segments run from one report start to the next, the first continuing the previous
            // chunk's last report; e.g. starts [0, 40] give an empty segment, then 0–40 and 40 to
            // the end.
            for (std::size_t index = 0; index <= chunk.reportStarts.size(); ++index) {
                const std::size_t end = index < chunk.reportStarts.size() ? chunk.reportStarts[index] : text.size();
                if (const std::size_t found = countUnit(text.substr(start, end - start), pattern.unit()); found > 0) {
                    counted.matches += found;
                    noteReport(reportsBefore + index);
                }
                start = end;
            }
            reportsBefore += chunk.reportStarts.size();
            continue;
        }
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
            noteReport(reportsBefore + startsPassed);
            // Counting resumes after the match, so matches do not overlap: "aa" in "aaaa" counts
            // 2.
            at = pattern.candidate(chunk, at + pattern.length());
        }
        reportsBefore += chunk.reportStarts.size();
    }
    return counted;
}

}  // namespace quarrow::ui
