#include "ProgramArguments.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "quarrow/win32/Utf16.h"

namespace quarrow::cli {
namespace {

struct LocalFreeDeleter {
    void operator()(LPWSTR* memory) const { LocalFree(memory); }
};

struct FindCloser {
    void operator()(HANDLE search) const { FindClose(search); }
};

void setBinaryMode(FILE* stream) {
    if (_setmode(_fileno(stream), _O_BINARY) == -1) {
        throw std::runtime_error("cannot set binary mode");
    }
}

// Where the last component of a path starts: after its last separator or its drive.
std::size_t nameStart(std::wstring_view path) {
    const std::size_t separator = path.find_last_of(L"\\/:");
    return separator == std::wstring_view::npos ? 0 : separator + 1;
}

// Windows shells hand wildcards to the program, as Windows command-line tools expect: only
// the last component is matched, as FindFirstFileExW does.
bool hasWildcardInName(std::wstring_view path) {
    return path.substr(nameStart(path)).find_first_of(L"*?") != std::wstring_view::npos;
}

// The names in a folder that a pattern matches, the folder part kept as typed, in the
// order NTFS lists a folder (ordinal, ignoring case), whatever order the file system gives.
// Empty when nothing matches.
std::vector<std::wstring> matchesOf(const std::wstring& pattern) {
    WIN32_FIND_DATAW found{};
    const std::unique_ptr<void, FindCloser> search(
        FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0));
    std::vector<std::wstring> names;
    if (search.get() == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        const std::wstring_view name(found.cFileName);
        if (name != L"." && name != L"..") {
            names.emplace_back(name);
        }
    } while (FindNextFileW(search.get(), &found));
    std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
        const int ignoringCase = CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE);
        return ignoringCase != CSTR_EQUAL ? ignoringCase == CSTR_LESS_THAN : a < b;
    });
    const std::wstring folder = pattern.substr(0, nameStart(pattern));
    for (std::wstring& name : names) {
        name.insert(0, folder);
    }
    return names;
}

}  // namespace

std::string_view ProgramArguments::memberPath() { return "ARCHIVE\\MEMBER"; }

std::string_view ProgramArguments::wildcardHelp() {
    return "A FILE whose last part holds * or ? stands for the files and folders it\n"
           "matches in that folder (not . and ..), sorted by name ignoring case, each\n"
           "with the folder part as typed; one that matches nothing is reported as\n"
           "\"File not found\". A * or ? in a folder part is not expanded.\n"
           "\n";
}

ProgramArguments::ProgramArguments(int, char*[]) {
    setBinaryMode(stdout);
    setBinaryMode(stderr);
    int count = 0;
    const std::unique_ptr<LPWSTR, LocalFreeDeleter> wide(CommandLineToArgvW(GetCommandLineW(), &count));
    if (!wide) {
        throw std::runtime_error("cannot read the command line");
    }
    // Options are left alone; after "--" every argument is a file.
    bool optionsEnded = false;
    for (int i = 1; i < count; ++i) {
        const std::wstring argument = wide.get()[i];
        const bool isOption = !optionsEnded && argument.starts_with(L"-");
        optionsEnded = optionsEnded || argument == L"--";
        // A pattern that matches nothing stays as typed: opening it reports the file not found.
        const std::vector<std::wstring> matches =
            !isOption && hasWildcardInName(argument) ? matchesOf(argument) : std::vector<std::wstring>{};
        if (matches.empty()) {
            texts_.push_back(win32::narrowToUtf8(argument));
        }
        for (const std::wstring& match : matches) {
            texts_.push_back(win32::narrowToUtf8(match));
        }
    }
    for (const std::string& text : texts_) {
        pointers_.push_back(text.c_str());
    }
}

}  // namespace quarrow::cli
