// key-order-check FILE: FILE holds listing keys (Latin-1 bytes), each ended by a zero byte,
// in the order a listing shows them. Exits 0 when CompareStringEx, with the user's default
// locale and ignoring case, puts no key after the one that follows it; otherwise names
// each pair out of order and exits 1. Exit 2 when FILE cannot be read.

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::wstring widenLatin1(const std::string& latin1) {
    std::wstring text;
    for (const char c : latin1) {
        text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    }
    return text;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fputs("usage: key-order-check FILE\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.eof() && in.fail()) {
        std::fprintf(stderr, "key-order-check: cannot read %s\n", argv[1]);
        return 2;
    }
    std::vector<std::wstring> keys;
    std::vector<std::string> texts;
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = bytes.find('\0', start);
        texts.push_back(bytes.substr(start, end == std::string::npos ? std::string::npos : end - start));
        keys.push_back(widenLatin1(texts.back()));
        start = end == std::string::npos ? bytes.size() : end + 1;
    }
    int status = 0;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const int order = CompareStringEx(LOCALE_NAME_USER_DEFAULT, NORM_IGNORECASE, keys[i - 1].c_str(),
                                          static_cast<int>(keys[i - 1].size()), keys[i].c_str(),
                                          static_cast<int>(keys[i].size()), nullptr, nullptr, 0);
        if (order == 0) {
            std::fprintf(stderr, "key-order-check: CompareStringEx failed (%lu)\n", GetLastError());
            return 2;
        }
        if (order == CSTR_GREATER_THAN) {
            std::printf("out of order: \"%s\" before \"%s\"\n", texts[i - 1].c_str(), texts[i].c_str());
            status = 1;
        }
    }
    std::printf("%zu keys checked\n", keys.size());
    return status;
}
