#pragma once
// Reads one job into its items, handing each on as it is made. Each worker owns one: it
// holds a reader (a whole image) and a buffer for decompressed images, both reused from job
// to job.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "quarrow/collection/Item.h"
#include "quarrow/collection/Job.h"

namespace quarrow {
class TADFlib;
}

namespace quarrow::collection {

class ArchiveLister;

class JobReader {
public:
    explicit JobReader(ItemFormat format);
    ~JobReader();
    JobReader(const JobReader&) = delete;
    JobReader& operator=(const JobReader&) = delete;

    // Hands each item to items as soon as it is made. Whatever goes wrong in the reading
    // becomes an error item; an exception from items ends the reading and passes through.
    // Cancelling stops between images.
    void read(const Job& job, ItemSink& items, const std::atomic<bool>& cancel);
    // The job's items all together.
    Items read(const Job& job, const std::atomic<bool>& cancel);

private:
    // Reads the file at openPath (job.path, or standard input's own file) as job.path's.
    void readFile(const Job& job, const std::string& openPath, ItemSink& items, const std::atomic<bool>& cancel);
    void readStandardInput(const Job& job, ItemSink& items, const std::atomic<bool>& cancel);
    ArchiveLister& archives();

    ItemFormat format_;
    std::unique_ptr<TADFlib> reader_;
    std::unique_ptr<ArchiveLister> archives_;  // made when a first archive comes
};

}  // namespace quarrow::collection
