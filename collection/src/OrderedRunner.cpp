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

// Ends a worker's job at once when the run has ended early: nothing it reads would be written.
struct RunClosed {};

// The jobs handed to the workers and the items they give back, under one lock. Each job's
// items wait in a queue of their own until the job is the oldest unwritten one and the
// writing takes them; a worker whose job has kMostWaitingPerJob items waiting waits itself.
// The oldest job's queue is emptied as it fills, and every job before a worker's own was
// taken by a worker before it, so a worker waits only for jobs that are being read or written.
class JobBoard {
public:
    void post(std::uint64_t number, Job job) {
        {
            const std::lock_guard lock(mutex_);
            waiting_.emplace_back(number, std::move(job));
            queues_.try_emplace(number);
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

    // From job number's worker: waits for room in the job's queue, then queues the item.
    // Throws RunClosed once the board is closed.
    void add(std::uint64_t number, Item&& item) {
        std::unique_lock lock(mutex_);
        ItemQueue& queue = queues_.at(number);
        roomFreed_.wait(lock, [&] { return closed_ || queue.items.size() < OrderedRunner::kMostWaitingPerJob; });
        if (closed_) {
            throw RunClosed{};
        }
        queue.items.push_back(std::move(item));
        if (queue.items.size() == 1) {
            lock.unlock();
            itemsReady_.notify_all();
        }
    }

    void end(std::uint64_t number) {
        {
            const std::lock_guard lock(mutex_);
            queues_.at(number).ended = true;
        }
        itemsReady_.notify_all();
    }

    // Waits until job number has items or has ended, and moves its items into taken. True
    // when the job has ended and taken holds its last items.
    bool collect(std::uint64_t number, std::vector<Item>& taken) {
        taken.clear();
        std::unique_lock lock(mutex_);
        const auto found = queues_.find(number);
        ItemQueue& queue = found->second;
        itemsReady_.wait(lock, [&] { return queue.ended || !queue.items.empty(); });
        std::move(queue.items.begin(), queue.items.end(), std::back_inserter(taken));
        queue.items.clear();
        const bool ended = queue.ended;
        if (ended) {
            queues_.erase(found);
        }
        lock.unlock();
        roomFreed_.notify_all();
        return ended;
    }

    void close() {
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
        }
        jobPosted_.notify_all();
        roomFreed_.notify_all();
    }

private:
    struct ItemQueue {
        std::deque<Item> items;
        bool ended = false;
    };

    std::mutex mutex_;
    std::condition_variable jobPosted_;
    std::condition_variable itemsReady_;
    std::condition_variable roomFreed_;
    std::deque<std::pair<std::uint64_t, Job>> waiting_;
    std::map<std::uint64_t, ItemQueue> queues_;
    bool closed_ = false;
};

bool cancelled(const std::atomic<bool>& cancel) { return cancel.load(std::memory_order_relaxed); }

}  // namespace

OrderedRunner::OrderedRunner(unsigned threads, ItemFormat format) : threads_(threads), format_(format) {}

void OrderedRunner::run(JobSource& source, const Output& output, const std::atomic<bool>& cancel) const {
    std::optional<Job> first = source.next();
    if (!first) {
        return;
    }
    std::optional<Job> second = threads_ != 1 ? source.next() : std::nullopt;
    if (!second) {
        runHere(source, std::move(*first), std::nullopt, output, cancel);
        return;
    }
    const unsigned threads = threads_ != 0 ? threads_ : std::max(1u, std::thread::hardware_concurrency());
    if (threads == 1) {
        runHere(source, std::move(*first), std::move(second), output, cancel);
    } else {
        runPooled(source, threads, std::move(*first), std::move(*second), output, cancel);
    }
}

void OrderedRunner::runHere(JobSource& source, Job first, std::optional<Job> second, const Output& output,
                            const std::atomic<bool>& cancel) const {
    JobReader reader(format_);
    ItemSink items([&](Item&& item) {
        if (!cancelled(cancel)) {
            output.item(item);
        }
    });
    std::optional<Job> job = std::move(first);
    while (job && !cancelled(cancel)) {
        reader.read(*job, items, cancel);
        if (cancelled(cancel)) {
            return;
        }
        if (output.jobEnded) {
            output.jobEnded();
        }
        job = second ? std::exchange(second, std::nullopt) : source.next();
    }
}

void OrderedRunner::runPooled(JobSource& source, unsigned threads, Job first, Job second, const Output& output,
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
                ItemSink items([&board, number = job->first](Item&& item) { board.add(number, std::move(item)); });
                try {
                    reader.read(job->second, items, cancel);
                } catch (const RunClosed&) {
                    return;
                }
                board.end(job->first);
            }
        });
    }
    const std::uint64_t inFlightLimit = 2ull * threads;
    std::uint64_t posted = 0;
    board.post(posted++, std::move(first));
    board.post(posted++, std::move(second));
    bool sourceDone = false;
    std::vector<Item> taken;
    for (std::uint64_t written = 0; written < posted; ++written) {
        while (!sourceDone && posted - written < inFlightLimit && !cancelled(cancel)) {
            std::optional<Job> job = source.next();
            if (!job) {
                sourceDone = true;
                break;
            }
            board.post(posted++, std::move(*job));
        }
        bool ended = false;
        while (!ended) {
            ended = board.collect(written, taken);
            for (Item& item : taken) {
                if (cancelled(cancel)) {
                    return;
                }
                output.item(item);
            }
        }
        if (cancelled(cancel)) {
            return;
        }
        if (output.jobEnded) {
            output.jobEnded();
        }
    }
}

}  // namespace quarrow::collection
