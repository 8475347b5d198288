/*
 * Keeps, for the listing's display text, the lengths of its spans and the origin of each, without
 * holding the text itself. append records runs as reportRuns made them, editBetween turns a
 * before-and-after pair of texts into one TextEdit, and apply changes the spans to match it, with
 * inserted text always Typed. saved then walks the text and the spans together through
 * ListingEncoder. Neighbouring spans of one origin are merged by add and remove.
 */
#include "quarrow/ui/ListingRuns.h"

#include <algorithm>
#include <iterator>

namespace quarrow::ui {

TextEdit editBetween(std::u16string_view before, std::u16string_view after, std::size_t caret) {
    const std::size_t shorter = std::min(before.size(), after.size());
    // The common end first, as far as the caret at most; then the common start.
    const std::size_t endLimit = caret <= after.size() ? std::min(shorter, after.size() - caret) : shorter;
    std::size_t end = 0;
    while (end < endLimit && before[before.size() - 1 - end] == after[after.size() - 1 - end]) {
        ++end;
    }
    std::size_t start = 0;
    while (start < shorter - end && before[start] == after[start]) {
        ++start;
    }
    // Start plus end never exceeds the shorter length, so neither count can go below zero.
    return TextEdit{start, before.size() - start - end, after.size() - start - end};
}

void ListingRuns::add(Origin origin, std::size_t length) {
    // Zero-length runs add no span, so no span has length 0.
    if (length == 0) {
        return;
    }
    if (!spans_.empty() && spans_.back().origin == origin) {
        spans_.back().length += length;
    } else {
        spans_.push_back(Span{origin, length});
    }
}

void ListingRuns::append(std::span<const TextRun> runs) {
    for (const TextRun& run : runs) {
        add(run.origin, run.text.size());
    }
}

std::size_t ListingRuns::size() const {
    std::size_t total = 0;
    for (const Span& span : spans_) {
        total += span.length;
    }
    return total;
}

void ListingRuns::apply(const TextEdit& edit) {
    // Removal goes first so that at means the same place in the text before and after it.
    remove(edit.at, edit.removed);
    insertTyped(edit.at, edit.inserted);
}

void ListingRuns::remove(std::size_t at, std::size_t count) {
    std::size_t start = 0;
    for (auto span = spans_.begin(); span != spans_.end() && count > 0;) {
        const std::size_t end = start + span->length;
        if (end <= at) {
            start = end;
            ++span;
            continue;
        }
        // The offset of at inside the first span touched; 0 for every later span, whose start has
        // moved back to at. E.g. [Typed 3, DiskBytes 4, Typed 2] removing 6 at 2 cuts 1, then 4
        // (erased), then 1, and the merge leaves [Typed 3].
        const std::size_t cutFrom = at - std::min(at, start);
        const std::size_t cut = std::min(count, span->length - cutFrom);
        span->length -= cut;
        count -= cut;
        if (span->length == 0) {
            span = spans_.erase(span);
        } else {
            start += span->length;
            ++span;
        }
    }
    // Neighbours that the removal brought together become one span.
    std::vector<Span> merged;
    merged.reserve(spans_.size());
    for (const Span& span : spans_) {
        if (!merged.empty() && merged.back().origin == span.origin) {
            merged.back().length += span.length;
        } else {
            merged.push_back(span);
        }
    }
    spans_ = std::move(merged);
}

void ListingRuns::insertTyped(std::size_t at, std::size_t count) {
    if (count == 0) {
        return;
    }
    std::size_t start = 0;
    for (auto span = spans_.begin(); span != spans_.end(); ++span) {
        const std::size_t end = start + span->length;
        // A Typed span ending at or after at takes the text, so typing just after typed text
        // extends it.
        if (at <= end && span->origin == Origin::Typed) {
            span->length += count;
            return;
        }
        if (at < end) {
            // Typed text in the middle of a marked span splits it.
            const Span tail{span->origin, end - at};
            // E.g. [DiskBytes 4] with 2 inserted at 1 becomes [DiskBytes 1, Typed 2, DiskBytes 3];
            // at a span's very start the empty head is replaced instead.
            span->length = at - start;
            const auto offset = std::distance(spans_.begin(), span);
            if (span->length == 0) {
                *span = Span{Origin::Typed, count};
                spans_.insert(std::next(spans_.begin(), offset + 1), tail);
            } else {
                spans_.insert(std::next(spans_.begin(), offset + 1), {Span{Origin::Typed, count}, tail});
            }
            return;
        }
        start = end;
    }
    // Past every span the text is appended as Typed.
    add(Origin::Typed, count);
}

SavedListing ListingRuns::saved(std::u16string_view text) const {
    ListingEncoder encoder;
    std::size_t at = 0;
    for (const Span& span : spans_) {
        // Text shorter than the spans stops the walk, and substr cuts the last slice short.
        if (at >= text.size()) {
            break;
        }
        encoder.add(span.origin, text.substr(at, span.length));
        at += span.length;
    }
    if (at < text.size()) {
        // Text beyond the spans' total is saved as typed.
        encoder.add(Origin::Typed, text.substr(at));
    }
    return encoder.finish();
}

}  // namespace quarrow::ui
