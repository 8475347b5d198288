#pragma once
// ICU used directly, as the listing's order is defined: the locale's collator at secondary
// strength over the key's characters, each Latin-1 byte standing for the code point of its
// value. Tests hold the reader's order against it.

#include <unicode/ucol.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace quarrow::testing {

class IcuReference {
public:
    explicit IcuReference(const char* locale) {
        UErrorCode status = U_ZERO_ERROR;
        collator_.reset(ucol_open(locale, &status));
        if (U_FAILURE(status)) {
            throw std::runtime_error(std::string("ucol_open failed: ") + u_errorName(status));
        }
        ucol_setStrength(collator_.get(), UCOL_SECONDARY);
    }

    int compare(const std::string& a, const std::string& b) const {
        const std::u16string wideA = widen(a);
        const std::u16string wideB = widen(b);
        return ucol_strcoll(collator_.get(), wideA.data(), static_cast<int32_t>(wideA.size()), wideB.data(),
                            static_cast<int32_t>(wideB.size()));
    }

private:
    static std::u16string widen(const std::string& latin1) {
        std::u16string wide;
        for (const char c : latin1) {
            wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
        }
        return wide;
    }
    struct Close {
        void operator()(UCollator* collator) const { ucol_close(collator); }
    };
    std::unique_ptr<UCollator, Close> collator_;
};

}  // namespace quarrow::testing
