#include "quarrow/collection/OrderedRunner.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "quarrow/collection/JobReader.h"

namespace quarrow::collection {
namespace {

// The jobs handed to the workers and the items they give back, under one lock.
class JobBoard {
public:
    void post(std::uint64_t number, Job job) {
        {
            const std::lock_guard lock(mutex_);
            waiting_.emplace_back(number, std::move(job));
        }
        jobPosted_.notify_one();
    }

    // The next job for a worker; nothing once the board is closed.
    std::optional<std::pair<std::uint64_t, Job>> take() {
        std::unique_lock lock(mutex_);
        jobPosted_.wait(lock, [this] { return closed_ || !waiting_.empty(); });
        if (closed_) {
            return std::nullopt;
        }
        auto job = std::move(waiting_.front());
        waiting_.pop_front();
        return job;
    }

    void finish(std::uint64_t number, Items items) {
        {
            const std::lock_guard lock(mutex_);
            done_.emplace(number, std::move(items));
        }
        itemsReady_.notify_all();
    }

    // Waits for the items of job number.
    Items collect(std::uint64_t number) {
        std::unique_lock lock(mutex_);
        itemsReady_.wait(lock, [&] { return done_.contains(number); });
        auto found = done_.find(number);
        Items items = std::move(found->second);
        done_.erase(found);
        return items;
    }

    void close() {
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
        }
        jobPosted_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable jobPosted_;
    std::condition_variable itemsReady_;
    std::deque<std::pair<std::uint64_t, Job>> waiting_;
    std::map<std::uint64_t, Items> done_;
    bool closed_ = false;
};

}  // namespace

OrderedRunner::OrderedRunner(unsigned threads, ItemFormat format) : threads_(threads), format_(format) {}

void OrderedRunner::run(JobSource& source, const Write& write, const std::atomic<bool>& cancel) const {
    std::optional<Job> first = source.next();
    if (!first) {
        return;
    }
    std::optional<Job> second = threads_ != 1 ? source.next() : std::nullopt;
    if (!second) {
        runHere(source, std::move(*first), std::nullopt, write, cancel);
        return;
    }
    const unsigned threads = threads_ != 0 ? threads_ : std::max(1u, std::thread::hardware_concurrency());
    if (threads == 1) {
        runHere(source, std::move(*first), std::move(second), write, cancel);
    } else {
        runPooled(source, threads, std::move(*first), std::move(*second), write, cancel);
    }
}

void OrderedRunner::runHere(JobSource& source, Job first, std::optional<Job> second, const Write& write,
                            const std::atomic<bool>& cancel) const {
    JobReader reader(format_);
    std::optional<Job> job = std::move(first);
    while (job && !cancel.load(std::memory_order_relaxed)) {
        Items items = reader.read(*job, cancel);
        write(items);
        job = second ? std::exchange(second, std::nullopt) : source.next();
    }
}

void OrderedRunner::runPooled(JobSource& source, unsigned threads, Job first, Job second, const Write& write,
                              const std::atomic<bool>& cancel) const {
    JobBoard board;
    std::vector<std::jthread> workers;
    // Closes the board however the run ends, so that the workers' threads join.
    struct Closer {
        JobBoard& board;
        std::vector<std::jthread>& workers;
        ~Closer() {
            board.close();
            workers.clear();
        }
    } closer{board, workers};
    for (unsigned i = 0; i < threads; ++i) {
        workers.emplace_back([this, &board, &cancel] {
            JobReader reader(format_);
            while (auto job = board.take()) {
                board.finish(job->first, reader.read(job->second, cancel));
            }
        });
    }
    const std::uint64_t inFlightLimit = 2ull * threads;
    std::uint64_t posted = 0;
    board.post(posted++, std::move(first));
    board.post(posted++, std::move(second));
    bool sourceDone = false;
    for (std::uint64_t written = 0; written < posted; ++written) {
        while (!sourceDone && posted - written < inFlightLimit && !cancel.load(std::memory_order_relaxed)) {
            std::optional<Job> job = source.next();
            if (!job) {
                sourceDone = true;
                break;
            }
            board.post(posted++, std::move(*job));
        }
        Items items = board.collect(written);
        if (cancel.load(std::memory_order_relaxed)) {
            return;
        }
        write(items);
    }
}

}  // namespace quarrow::collection
