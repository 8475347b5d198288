#pragma once
// The origins of a plain-text control's listing: which stretches of its text stand for
// bytes (see ListingBytes.h). For a control that keeps no marks of its own, the window
// records what it appends and applies each user edit, so that Save List writes an
// unedited listing as its report bytes and typed text as typed.

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "quarrow/ui/ListingBytes.h"

namespace quarrow::ui {

// One contiguous change of a text: removed units at at were replaced by inserted units.
struct TextEdit {
    std::size_t at = 0;
    std::size_t removed = 0;
    std::size_t inserted = 0;

    bool operator==(const TextEdit&) const = default;
};

// The smallest single edit that turns before into after (common start and end kept).
// Where repeated text makes that ambiguous ("\\x01" typed before "\\x01"), caret, the
// caret's place in after, settles it: what the user types or pastes ends at the caret, and
// what is deleted was where the caret stays.
TextEdit editBetween(std::u16string_view before, std::u16string_view after,
                     std::size_t caret = std::u16string_view::npos);

class ListingRuns {
public:
    // The runs were added at the end of the text.
    void append(std::span<const TextRun> runs);
    // The user changed the text; what was inserted is typed.
    void apply(const TextEdit& edit);
    void clear() { spans_.clear(); }

    // The length of the text the origins cover, in UTF-16 units.
    std::size_t size() const;

    // The bytes Save List writes for text, whose origins these are. Line breaks in text
    // (CR, LF, CR LF) are written as CR LF.
    SavedListing saved(std::u16string_view text) const;

private:
    struct Span {
        Origin origin;
        std::size_t length;
    };
    void add(Origin origin, std::size_t length);
    void remove(std::size_t at, std::size_t count);
    void insertTyped(std::size_t at, std::size_t count);

    std::vector<Span> spans_;
};

}  // namespace quarrow::ui
