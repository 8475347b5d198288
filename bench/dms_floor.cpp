// quarrow-dms-floor: the least work a lister of DMS files must do, with Debian's libancient
// (a DMS decoder of its own, independent of the xdms decoders Quarrow uses). For each FILE:
// read it whole into one reused buffer, and decode it with its checksums verified. One
// thread; no listing, no output.
//
// usage: quarrow-dms-floor FILE...
// Exit status 1 if any file could not be read or decoded.

#include <ancient/ancient.hpp>

#include <cstdio>
#include <fstream>
#include <span>
#include <vector>

namespace {

std::vector<std::uint8_t> buffer;

bool decodeFile(const char* path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return false;
    }
    buffer.resize(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()))) {
        return false;
    }
    try {
        ancient::Decompressor decompressor(buffer.data(), buffer.size(), true, true);
        return !decompressor.decompress(true).empty();
    } catch (const ancient::Error&) {
        return false;
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    int status = 0;
    for (const char* path : std::span(argv, static_cast<std::size_t>(argc)).subspan(1)) {
        if (!decodeFile(path)) {
            std::fprintf(stderr, "quarrow-dms-floor: %s: cannot decode\n", path);
            status = 1;
        }
    }
    return status;
}
