#pragma once
// A small file system of its own for one test, to fill up or make read-only: a tmpfs mounted
// on a scratch folder and unmounted afterwards. Mounting needs root; where the system refuses,
// mounted() is false and why() says what happened, so that the test can skip.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "TempDir.h"

namespace quarrow::testing {

class TmpfsMount {
public:
    explicit TmpfsMount(std::size_t sizeBytes);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    const std::filesystem::path& path() const { return folder_.path(); }

    // Fills the file system with a file named "filler" until exactly freeBytes (a multiple
    // of the page size) are left. Returns what went wrong, or an empty text.
    std::string fillLeaving(std::size_t freeBytes);
    // Makes the whole file system read-only. Returns what went wrong, or an empty text.
    std::string makeReadOnly();

    std::size_t freeBytes() const;
    // The names in the file system's top folder, sorted.
    std::vector<std::string> names() const;

private:
    TempDir folder_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace quarrow::testing
