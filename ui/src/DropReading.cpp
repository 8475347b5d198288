#include "quarrow/ui/DropReading.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <iterator>
#include <mutex>
#include <thread>
#include <utility>

#include "quarrow/collection/OrderedRunner.h"
#include "quarrow/ui/ErrorText.h"

namespace quarrow::ui {

// What failed may be an image, an archive as a whole, a member or a folder, so the count
// names all three kinds rather than images.
std::string insideErrorsText(const DropSummary& summary) {
    if (summary.insideErrors == 0) {
        return {};
    }
    std::string text = std::to_string(summary.insideErrors);
    text.append(summary.insideErrors == 1 ? " file, folder or member could not be read:"
                                          : " files, folders or members could not be read:");
    for (const std::string& line : summary.firstInsideErrors) {
        text.append("\n").append(line);
    }
    if (const std::size_t more = summary.insideErrors - summary.firstInsideErrors.size(); more > 0) {
        text.append("\n...and ").append(std::to_string(more)).append(" more.");
    }
    return text;
}

// Everything the reading threads and the window's thread share, under one lock.
struct DropReading::State {
    explicit State(std::function<void()> onItemsWaiting) : itemsWaiting(std::move(onItemsWaiting)) {}

    // The reading thread's whole work, and the counting thread's.
    void read(const std::vector<std::string>& files, ReportOptions options);
    void countJobs(const std::vector<std::string>& files);
    // On the reading thread: each item as it is read, and the end of each job.
    void take(collection::Item& item);
    void endJob();
    void setTotal(std::size_t total);
    void fail(std::string message);
    void finish();
    // Calls itemsWaiting (which must not throw) unless the window has not yet taken what it
    // was last told of.
    void tell(std::unique_lock<std::mutex>& lock);

    const std::function<void()> itemsWaiting;
    // Handed to the runner: set by cancel(), by a dropped file that cannot be read and by the destructor.
    std::atomic<bool> stop = false;

    mutable std::mutex mutex;
    std::condition_variable roomFreed;
    std::deque<DropReport> waiting;
    DropProgress progress;
    DropSummary summary;
    bool told = false;     // itemsWaiting was called and the window has not taken everything since
    bool done = false;     // the reading threads have ended
    bool closing = false;  // the destructor runs: the window is told nothing more

    std::jthread reading;
};

void DropReading::State::take(collection::Item& item) {
    std::unique_lock lock(mutex);
    roomFreed.wait(lock, [this] { return waiting.size() < kMostWaiting || stop; });
    // Whatever comes after a cancel or a dropped file's error is left out.
    if (stop) {
        return;
    }
    ++progress.imagesRead;
    progress.currentPath = item.path;
    switch (item.errorPlace) {
    case collection::ErrorPlace::None:
        // Images the options leave out have no lines.
        if (!item.lines.empty()) {
            waiting.push_back(DropReport{std::move(item.path), std::move(item.lines)});
        }
        break;
    case collection::ErrorPlace::Inside:
        ++summary.insideErrors;
        if (summary.firstInsideErrors.size() < kErrorsShown) {
            summary.firstInsideErrors.push_back(item.path + ": " + item.error);
        }
        break;
    case collection::ErrorPlace::Argument:
        summary.fileError = withFullStop(item.error);
        stop = true;
        break;
    }
    // As each report comes, not once its job ends: an archive of many images fills the
    // listing while it is read, and the window hears of reports before reading waits for
    // it to take them.
    tell(lock);
}

void DropReading::State::endJob() {
    std::unique_lock lock(mutex);
    ++progress.filesRead;
    tell(lock);
}

void DropReading::State::setTotal(std::size_t total) {
    std::unique_lock lock(mutex);
    progress.total = total;
    tell(lock);
}

void DropReading::State::fail(std::string message) {
    const std::lock_guard lock(mutex);
    if (!summary.fileError) {
        summary.fileError = withFullStop(message);
    }
    stop = true;
}

void DropReading::State::finish() {
    std::unique_lock lock(mutex);
    done = true;
    tell(lock);
}

void DropReading::State::tell(std::unique_lock<std::mutex>& lock) {
    if (told || closing) {
        return;
    }
    told = true;
    lock.unlock();
    // Outside the lock: the window may take the reports at once. The destructor joins this
    // thread, so the call is over before the window can go.
    itemsWaiting();
    lock.lock();
}

void DropReading::State::read(const std::vector<std::string>& files, ReportOptions options) {
    std::jthread counting([this, &files] { countJobs(files); });
    try {
        collection::ItemFormat format;
        format.options = options;
        format.asLines = true;
        collection::JobSource source(files);
        collection::OrderedRunner::Output output;
        output.item = [this](collection::Item& item) { take(item); };
        output.jobEnded = [this] { endJob(); };
        // One thread per core, as quarrow-list's default.
        collection::OrderedRunner(0, format).run(source, output, stop);
    } catch (...) {
        fail(messageOf(std::current_exception()));
    }
    // A drop read to its end waits for its count, which walks no further than the reading
    // did; a stopped drop stops the count too.
    counting.join();
    finish();
}

// The jobs the drop gives, counted by a job source of its own: the same walk, run ahead of
// the reading, which has only walked as far as it has read.
void DropReading::State::countJobs(const std::vector<std::string>& files) {
    const auto stopped = [this] { return stop.load(std::memory_order_relaxed); };
    try {
        collection::JobSource source(files);
        std::size_t count = 0;
        while (!stopped() && source.next()) {
            ++count;
        }
        if (!stopped()) {
            setTotal(count);
        }
    } catch (...) {
        // The total stays unknown; the reading itself reports what went wrong.
    }
}

DropReading::DropReading(std::vector<std::string> files, ReportOptions options, std::function<void()> itemsWaiting)
    : state_(std::make_unique<State>(std::move(itemsWaiting))) {
    state_->reading = std::jthread([&state = *state_, files = std::move(files), options] { state.read(files, options); });
}

DropReading::~DropReading() {
    {
        const std::lock_guard lock(state_->mutex);
        state_->closing = true;
        state_->stop = true;
    }
    state_->roomFreed.notify_all();
    state_->reading.join();
}

std::vector<DropReport> DropReading::takeReports(std::size_t most) {
    std::vector<DropReport> taken;
    {
        const std::lock_guard lock(state_->mutex);
        std::deque<DropReport>& waiting = state_->waiting;
        const auto end = waiting.begin() + static_cast<std::ptrdiff_t>(std::min(most, waiting.size()));
        taken.assign(std::make_move_iterator(waiting.begin()), std::make_move_iterator(end));
        waiting.erase(waiting.begin(), end);
        state_->told = !waiting.empty();
    }
    state_->roomFreed.notify_all();
    return taken;
}

DropProgress DropReading::progress() const {
    const std::lock_guard lock(state_->mutex);
    return state_->progress;
}

void DropReading::cancel() {
    {
        const std::lock_guard lock(state_->mutex);
        if (!state_->done && !state_->stop) {
            state_->summary.cancelled = true;
        }
        state_->stop = true;
    }
    state_->roomFreed.notify_all();
}

bool DropReading::finished() const {
    const std::lock_guard lock(state_->mutex);
    return state_->done && state_->waiting.empty();
}

DropSummary DropReading::summary() const {
    const std::lock_guard lock(state_->mutex);
    return state_->summary;
}

}  // namespace quarrow::ui
