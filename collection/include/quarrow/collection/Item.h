#pragma once
// What reading one job gives: an ordered list of items, each an image's report or an error.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarrow/Report.h"

namespace quarrow::collection {

// Where an error lies: on a file named by the user that could not be read at all, or on
// something found inside a folder or an archive, which a window treats as one line among many.
enum class ErrorPlace { None, Argument, Inside };

struct Item {
    std::string path;   // the report path: a file's, or an archive's path and a member's
    std::string text;   // the image's report as formatted; empty for errors and images left out
    ReportLines lines;  // with ItemFormat::asLines, the report's lines instead of text
    std::string error;  // the message; empty when the image was read
    ErrorPlace errorPlace = ErrorPlace::None;

    bool failed() const { return errorPlace != ErrorPlace::None; }
};

using Items = std::vector<Item>;

// Where a job's items go, one by one as they are made and in order: written out at once,
// handed to another thread or collected, so that a large archive is never held whole.
class ItemSink {
public:
    using Take = std::function<void(Item&&)>;
    explicit ItemSink(Take take) : take_(std::move(take)) {}

    // Named as a vector's, so that code that fills either reads the same.
    void push_back(Item&& item) { take_(std::move(item)); }

private:
    Take take_;
};

// How each image is written into Item::text.
struct ItemFormat {
    ReportOptions options;
    std::string_view lineEnd = "\n";
    bool json = false;  // one JSON object per image and line instead of the report's lines
    // The report as its lines, for a window's listing: names and paths may hold any byte,
    // line ends too, so text cannot be split into the lines again.
    bool asLines = false;
};

}  // namespace quarrow::collection
