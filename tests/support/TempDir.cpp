/*
 * Makes a scratch folder with a random name under the system's temporary directory, open to its
 * owner only, and writes test files into it by name. The destructor gives the owner full rights on
 * the folder again before removing it.
 */
#include "TempDir.h"

#include <fstream>
#include <stdexcept>
#include <random>
#include <string>

namespace quarrow::testing {

// A random name, made only if no folder has it: mkdtemp's promise, on every platform.
TempDir::TempDir() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    // create_directory returns false when the name is already taken, so a taken name only leads to
    // another try; after 100 taken names the constructor throws.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto name = "quarrow-test-" + std::to_string(random() % 1'000'000'000'000ULL);
        const std::filesystem::path candidate = std::filesystem::temp_directory_path() / name;
        if (std::filesystem::create_directory(candidate)) {
            std::filesystem::permissions(candidate, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace);
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a scratch folder");
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Errors go into ignored, so neither call can throw out of the destructor.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(std::string_view name, const ImageBuilder& image) const {
    const std::filesystem::path file = path_ / name;
    image.writeTo(file);
    return file.string();
}

std::string TempDir::writeBytes(std::string_view name, std::string_view bytes) const {
    const std::filesystem::path file = path_ / name;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The state is checked after the write, so a file that could not be opened also fails here.
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
    return file.string();
}

}  // namespace quarrow::testing
