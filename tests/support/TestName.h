#pragma once
// Names for the cases of parameterised tests. Without them GoogleTest numbers the cases and
// CTest names them by their printed bytes, pointers included, which no one can read and which
// change from build to build; these name a case by what it is. GoogleTest takes ASCII
// letters, digits and '_' only.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace quarrow::testing {

// "a FIFO without a writer, seed 1" -> "a_FIFO_without_a_writer_seed_1": each run of other
// characters becomes one '_', and none is kept at either end.
inline std::string testName(std::string_view description) {
    std::string name;
    bool gap = false;
    for (const char c : description) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!kept) {
            gap = true;
            continue;
        }
        if (gap && !name.empty()) {
            name += '_';
        }
        name += c;
        gap = false;
    }
    return name.empty() ? "nothing" : name;
}

// Several words, such as a command's arguments, as one name: {"--no-label", "-j", "4"} ->
// "no_label_j_4".
inline std::string testName(const std::vector<std::string>& words) {
    std::string joined;
    for (const std::string& word : words) {
        joined.append(word).append(" ");
    }
    return testName(joined);
}

// A locale's name as a test's: "" stands for the root collation.
inline std::string localeTestName(std::string_view locale) { return locale.empty() ? "root" : testName(locale); }

// Names each case by a member that describes it:
//   INSTANTIATE_TEST_SUITE_P(Prefix, Suite, ::testing::Values(...), namedBy(&Case::what));
template <typename Case, typename Text>
auto namedBy(Text Case::*member, std::string (*name)(std::string_view) = testName) {
    return [member, name](const ::testing::TestParamInfo<Case>& info) { return name(info.param.*member); };
}

// Names cases that are locale names themselves.
inline std::string localeParamName(const ::testing::TestParamInfo<const char*>& info) {
    return localeTestName(info.param);
}

}  // namespace quarrow::testing
