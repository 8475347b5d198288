// ICU's code is linked into the program, its data (some 30 MB) stays in the system's shared
// data library, which is opened the first time a collator is needed. So a run that sorts
// nothing neither maps nor relocates any of ICU, and one that sorts pays for ICU's code alone,
// with no symbol lookups against ICU's and the C++ runtime's shared libraries. The data
// library depends on nothing, so even a statically linked program can open it.

#include "IcuData.h"

#include <dlfcn.h>
#include <unicode/udata.h>
#include <unicode/utypes.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

#define QUARROW_STRINGIFY_(name) #name
#define QUARROW_STRINGIFY(name) QUARROW_STRINGIFY_(name)

namespace {

// An empty package in ICU's common-data format, as ICU's own stub data library has it.
// The linked ICU code refers to the data library's entry point by name; this definition
// answers that reference, so that the program does not need the library at start. ICU is
// handed the real data before its first use, and meets this one only when it looks for an
// item the real data lacks, where an empty table of contents is the right answer.
struct alignas(16) EmptyCommonData {
    std::uint16_t headerSize;
    std::uint8_t magic1;
    std::uint8_t magic2;
    UDataInfo info;
    std::array<char, 8> padding;
    std::uint32_t count;  // entries in the table of contents
    std::uint32_t reserved;
    std::array<std::int32_t, 4> emptyEntry;
};

const char* const kDataLibrary = "libicudata.so." U_ICU_VERSION_SHORT;
const char* const kEntryPointName = QUARROW_STRINGIFY(U_ICUDATA_ENTRY_POINT);

}  // namespace

extern "C" U_EXPORT const EmptyCommonData U_ICUDATA_ENTRY_POINT = {
    32,
    0xda,
    0x27,
    {sizeof(UDataInfo), 0, U_IS_BIG_ENDIAN, U_CHARSET_FAMILY, sizeof(UChar), 0, {0x43, 0x6d, 0x6e, 0x44}, {1, 0, 0, 0},
     {0, 0, 0, 0}},
    {},
    0,
    0,
    {}};

namespace quarrow {

void prepareIcuData() {
    static bool prepared = false;
    if (prepared) {
        return;
    }
    // Kept open for the rest of the run: ICU's collators point into the data.
    void* library = ::dlopen(kDataLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        throw std::runtime_error(std::string("cannot load ICU's data: ") + ::dlerror());
    }
    const void* data = ::dlsym(library, kEntryPointName);
    if (data == nullptr) {
        throw std::runtime_error(std::string("cannot find ICU's data: ") + ::dlerror());
    }
    UErrorCode status = U_ZERO_ERROR;
    udata_setCommonData(data, &status);
    if (U_FAILURE(status)) {
        throw std::runtime_error(std::string("cannot use ICU's data: ") + u_errorName(status));
    }
    prepared = true;
}

}  // namespace quarrow
