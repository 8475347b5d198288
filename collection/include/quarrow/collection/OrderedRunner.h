#pragma once
// Reads jobs on a small pool of threads and hands their items back in the jobs' order, each
// item as soon as every item before it has been handed back.
//
// Jobs are taken from the source as room frees up: at most twice as many as there are
// threads are read or waiting to be written at once, and a job's reader waits while
// kMostWaitingPerJob of its items wait to be written, so memory is bounded by the thread
// count, not by the collection or by its largest archive. The oldest job's items are written
// as they come, so its reader waits only for the writing. One thread, or a single job, runs
// on the caller's thread alone, with no thread started.

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>

#include "quarrow/collection/Item.h"
#include "quarrow/collection/JobSource.h"

namespace quarrow::collection {

class OrderedRunner {
public:
    // What a run hands back, on the thread that called run, in the jobs' order.
    struct Output {
        // Each item, as soon as every item before it has been handed over.
        std::function<void(Item&)> item;
        // After the last item of each job read to its end; may be empty.
        std::function<void()> jobEnded;
    };

    // Items a job may have read ahead of the writing: reports, each at most a few kilobytes.
    static constexpr std::size_t kMostWaitingPerJob = 256;

    // threads 0: one per core, asked of the system only when there are two jobs to share.
    OrderedRunner(unsigned threads, ItemFormat format);

    // Reads every job of source and hands back what it reads. Setting cancel stops the
    // reading between images and ends the run early: no item is handed over after that.
    void run(JobSource& source, const Output& output, const std::atomic<bool>& cancel) const;

private:
    void runHere(JobSource& source, Job first, std::optional<Job> second, const Output& output,
                 const std::atomic<bool>& cancel) const;
    void runPooled(JobSource& source, unsigned threads, Job first, Job second, const Output& output,
                   const std::atomic<bool>& cancel) const;

    unsigned threads_;
    ItemFormat format_;
};

}  // namespace quarrow::collection
