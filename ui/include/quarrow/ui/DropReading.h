#pragma once
// Reading a drop off the window's thread, whatever toolkit delivered it: the dropped files,
// folders and archives are read as quarrow-list reads its arguments (the same jobs, paths,
// order and reports), and the window takes the reports as they come.
//
// Threads: the constructor starts the reading on threads of its own. itemsWaiting is then
// called on one of those threads whenever there is something new to take (reports, a
// changed progress, the end); the window answers by posting itself a message and, on its
// own thread, calling takeReports(), progress() and finished(). itemsWaiting is not called
// again until the window has taken what waits (takeReports() giving fewer than it asked
// for), so a busy window gets one message, not one per image; it must only post, and it is
// never called once the destructor has returned. Every other member is for the window's
// thread alone.
//
// Reading waits while many reports are waiting to be taken, so a slow window bounds the
// memory held here.

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quarrow/Report.h"

namespace quarrow::ui {

// One image's report as the listing takes it: its lines, and the path its first lines show.
struct DropReport {
    std::string path;
    ReportLines lines;
};

struct DropProgress {
    std::size_t imagesRead = 0;          // reports and failed images so far
    std::optional<std::size_t> total;    // files to read in all, once the folders are walked
    std::size_t filesRead = 0;           // of those, how many are done
    std::string currentPath;             // what is being read now, as the report shows paths
};

// How a drop ended, once finished().
struct DropSummary {
    // A dropped file (not something inside a dropped folder or archive) could not be read:
    // the error box's text ("File not found."). The drop ended there; the reports before it stay.
    std::optional<std::string> fileError;
    // Images inside folders and archives that could not be read, and unreadable subfolders:
    // how many, and the first few "path: message" lines for the one box shown at the end.
    std::size_t insideErrors = 0;
    std::vector<std::string> firstInsideErrors;
    bool cancelled = false;
};

// The text of the one box shown after a drop with errors inside folders or archives; empty
// when there were none.
std::string insideErrorsText(const DropSummary& summary);

class DropReading {
public:
    static constexpr std::size_t kErrorsShown = 5;
    // Reports read and not yet taken at which reading waits for the window.
    static constexpr std::size_t kMostWaiting = 512;

    // Starts reading files (as the window got them) with the options in force now, which
    // apply to the whole drop.
    DropReading(std::vector<std::string> files, ReportOptions options, std::function<void()> itemsWaiting);
    // Cancels and waits for the reading threads: prompt, since they stop after the image at hand.
    ~DropReading();
    DropReading(const DropReading&) = delete;
    DropReading& operator=(const DropReading&) = delete;

    // The reports read since the last call, in drop order, at most most of them: a window
    // that appends a few at a time between repaints calls again until it gets fewer.
    std::vector<DropReport> takeReports(std::size_t most = std::numeric_limits<std::size_t>::max());
    DropProgress progress() const;
    // Stops after the image being read; the reports so far stay to be taken.
    void cancel();
    // True once every report has been taken and the reading threads are done.
    bool finished() const;
    // Meaningful once finished().
    DropSummary summary() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace quarrow::ui
