#pragma once
// Reads one job into its items. Each worker owns one: it holds a reader (a whole image) and
// a buffer for decompressed images, both reused from job to job.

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

    // Never throws: whatever goes wrong becomes an error item. Cancelling stops between images.
    Items read(const Job& job, const std::atomic<bool>& cancel);

private:
    // Reads the file at openPath (job.path, or standard input's own file) as job.path's.
    void readFile(const Job& job, const std::string& openPath, Items& items, const std::atomic<bool>& cancel);
    void readStandardInput(const Job& job, Items& items, const std::atomic<bool>& cancel);
    ArchiveLister& archives();

    ItemFormat format_;
    std::unique_ptr<TADFlib> reader_;
    std::unique_ptr<ArchiveLister> archives_;  // made when a first archive comes
};

}  // namespace quarrow::collection
