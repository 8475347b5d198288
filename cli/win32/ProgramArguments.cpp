#include "ProgramArguments.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "quarrow/win32/Utf16.h"

namespace quarrow::cli {
namespace {

struct LocalFreeDeleter {
    void operator()(LPWSTR* memory) const { LocalFree(memory); }
};

void setBinaryMode(FILE* stream) {
    if (_setmode(_fileno(stream), _O_BINARY) == -1) {
        throw std::runtime_error("cannot set binary mode");
    }
}

}  // namespace

ProgramArguments::ProgramArguments(int, char*[]) {
    setBinaryMode(stdout);
    setBinaryMode(stderr);
    int count = 0;
    const std::unique_ptr<LPWSTR, LocalFreeDeleter> wide(CommandLineToArgvW(GetCommandLineW(), &count));
    if (!wide) {
        throw std::runtime_error("cannot read the command line");
    }
    for (int i = 1; i < count; ++i) {
        texts_.push_back(win32::narrowToUtf8(wide.get()[i]));
    }
    for (const std::string& text : texts_) {
        pointers_.push_back(text.c_str());
    }
}

}  // namespace quarrow::cli
