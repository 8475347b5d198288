#pragma once
// Find in the listing: the search both windows run over the text the listing shows (names
// as their Latin-1 characters, control bytes as their \xNN escapes, paths as their
// characters), never over the bytes Save List writes.
//
// The window keeps a copy of its listing's text here, edit by edit, so that a search
// costs no copy of a listing of a million lines. The copy is kept in chunks of whole lines
// with their case-folded form beside them: an edit refolds the chunk it falls in, and a
// search looks at each unit of the text once.
//
// Matches never span a line break: the window's find field holds one line. Case is ignored
// unless FindOptions::matchCase, by Unicode's simple case folding of the Basic Multilingual
// Plane (characters beyond it match only as typed).
//
// What a report is, for the count: a report starts at each line that is not empty and does
// not start with a space (a report's path line; its other lines are empty or indented), and
// runs up to the next such line. Lines before the first such line count as one report too.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow::ui {

struct FindOptions {
    bool matchCase = false;
    bool wholeWord = false;  // the characters either side of a match are not letters, digits or "_"
};

enum class FindDirection : std::uint8_t { Down, Up };

// A stretch of the listing's text, in UTF-16 units.
struct TextMatch {
    std::size_t start = 0;
    std::size_t length = 0;

    bool operator==(const TextMatch&) const = default;
};

struct MatchCount {
    std::size_t matches = 0;
    std::size_t reports = 0;  // the reports that hold at least one match

    bool operator==(const MatchCount&) const = default;
};

// "12 matches in 9 reports", "1 match in 1 report", "No matches" (UTF-8).
std::string matchCountText(const MatchCount& count);

// The box shown when the text does not occur: Cannot find "TEXT" (UTF-8).
std::string cannotFindText(std::u16string_view what);

// True where a line break ends a line: CR, LF, U+2028 (a line separator), U+2029 (a
// paragraph separator, as a rich text control parts its paragraphs).
bool isListingLineBreak(char16_t unit);

class ListingSearch {
public:
    ListingSearch();

    // The text changed: removed units at at were replaced by inserted. at and removed are
    // kept within the text.
    void replace(std::size_t at, std::size_t removed, std::u16string_view inserted);
    void assign(std::u16string_view text) { replace(0, size(), text); }
    void clear() { replace(0, size(), {}); }

    std::size_t size() const { return size_; }
    // length units of the copy's text from at (all of it by default; a search never joins it).
    std::u16string text(std::size_t at = 0, std::size_t length = std::u16string::npos) const;

    // The next match of what from, in the direction, wrapping past the end (or the start)
    // of the listing. Down: the first match starting at from or after it, else the first of
    // all. Up: the last match ending at from or before it, else the last of all. None when
    // what is empty or occurs nowhere.
    std::optional<TextMatch> find(std::u16string_view what, const FindOptions& options, FindDirection direction,
                                  std::size_t from) const;

    // The matches of what in the whole listing, each starting after the one before ends,
    // and the reports holding them.
    MatchCount count(std::u16string_view what, const FindOptions& options) const;

private:
    struct Chunk {
        std::u16string text;
        std::u16string folded;
        // Where a report's path line starts in the chunk.
        std::vector<std::uint32_t> reportStarts;
    };
    class Pattern;

    Chunk makeChunk(std::u16string_view text) const;
    void countUnits(const Chunk& chunk, bool adding);
    std::vector<Chunk> splitIntoChunks(std::u16string_view text) const;
    // The chunk holding position (a position at a chunk's end belongs to the next chunk,
    // if there is one) and where it starts.
    std::pair<std::size_t, std::size_t> chunkAt(std::size_t position) const;
    // The first match in chunk from offset, or the last one ending at limit or before it.
    std::optional<std::size_t> firstIn(const Chunk& chunk, const Pattern& pattern, std::size_t from) const;
    std::optional<std::size_t> lastIn(const Chunk& chunk, const Pattern& pattern, std::size_t limit) const;

    std::vector<Chunk> chunks_;
    std::size_t size_ = 0;
    // How often each folded unit occurs: a search anchors on its needle's rarest unit.
    std::vector<std::uint32_t> unitCounts_;
};

}  // namespace quarrow::ui
