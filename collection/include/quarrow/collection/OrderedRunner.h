#pragma once
// Reads jobs on a small pool of threads and hands their items back in the jobs' order.
//
// Jobs are taken from the source as room frees up: at most twice as many as there are
// threads are read or waiting to be written at once, so memory is bounded by the thread
// count, not by the collection. One thread, or a single job, runs on the caller's thread
// alone, with no thread started.

#include <atomic>
#include <functional>
#include <optional>

#include "quarrow/collection/Item.h"
#include "quarrow/collection/JobSource.h"

namespace quarrow::collection {

class OrderedRunner {
public:
    using Write = std::function<void(Items&)>;

    // threads 0: one per core, asked of the system only when there are two jobs to share.
    OrderedRunner(unsigned threads, ItemFormat format);

    // Reads every job of source; write gets each job's items, in order, on this thread.
    // Setting cancel stops the reading between images and ends the run early.
    void run(JobSource& source, const Write& write, const std::atomic<bool>& cancel) const;

private:
    void runHere(JobSource& source, Job first, std::optional<Job> second, const Write& write,
                 const std::atomic<bool>& cancel) const;
    void runPooled(JobSource& source, unsigned threads, Job first, Job second, const Write& write,
                   const std::atomic<bool>& cancel) const;

    unsigned threads_;
    ItemFormat format_;
};

}  // namespace quarrow::collection
