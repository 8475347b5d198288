// The messages for Windows error codes: plain table code, checked on every platform.

#include <gtest/gtest.h>

#include "quarrow/IoError.h"
#include "TestName.h"

namespace quarrow {
namespace {

// One Windows error code and the exact message expected for it.
struct CodeCase {
    unsigned long code;
    const char* message;
};

class WindowsErrorMessage : public ::testing::TestWithParam<CodeCase> {};

// The same table is checked three ways: the exception's text, the message function, and the code
// kept as an int.
TEST_P(WindowsErrorMessage, FollowsTheTable) {
    const IoError error = IoError::fromWindowsError(GetParam().code);
    EXPECT_STREQ(error.what(), GetParam().message);
    EXPECT_EQ(messageForWindowsError(GetParam().code), GetParam().message);
    EXPECT_EQ(error.code(), static_cast<int>(GetParam().code));
}

// Some messages are shared: codes 39 and 112 both give "Disk full", and 3 and 123 both give
// "Invalid filename". Codes missing from the table give "I/O error" followed by the number, as for
// 32, 100 and 1113.
INSTANTIATE_TEST_SUITE_P(Codes, WindowsErrorMessage,
                         ::testing::Values(CodeCase{2, "File not found"}, CodeCase{3, "Invalid filename"},
                                           CodeCase{4, "Too many open files"}, CodeCase{5, "File access denied"},
                                           CodeCase{39, "Disk full"}, CodeCase{112, "Disk full"},
                                           CodeCase{123, "Invalid filename"},
                                           CodeCase{1921, "Too many levels of symbolic links"},
                                           CodeCase{32, "I/O error 32"}, CodeCase{100, "I/O error 100"},
                                           CodeCase{1113, "I/O error 1113"}),
                         [](const ::testing::TestParamInfo<CodeCase>& code) {
                             // Test names come from the code, such as "code_1921"; they are unique
                             // because no code appears twice.
                             return "code_" + std::to_string(code.param.code);
                         });

}  // namespace
}  // namespace quarrow
