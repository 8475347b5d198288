#pragma once
// A scratch folder for one test, removed with everything in it afterwards.

#include <filesystem>
#include <string>
#include <string_view>

#include "ImageBuilder.h"

namespace quarrow::testing {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string write(std::string_view name, const ImageBuilder& image) const;
    std::string writeBytes(std::string_view name, std::string_view bytes) const;

private:
    std::filesystem::path path_;
};

}  // namespace quarrow::testing
