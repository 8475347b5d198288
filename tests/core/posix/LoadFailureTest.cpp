// Load failures as POSIX systems raise them: each errno and its message.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "ImageBuilder.h"
#include "TempDir.h"
#include "quarrow/ADF_file_routines.h"
#include "TestName.h"

namespace quarrow {
namespace {

using testing::ImageBuilder;
using testing::TempDir;

// Each test gets a fresh reader whose collator uses the empty locale name.
class ReaderLoad : public ::testing::Test {
protected:
    TempDir dir;
    std::unique_ptr<TADFlib> reader = std::make_unique<TADFlib>(KeyCollator(""));
};

struct ErrorCase {
    const char* what;
    // Builds the failing path inside the test's temp directory, so each case makes its own
    // obstacle.
    std::string (*makePath)(const TempDir&);
    const char* message;
    int code;
};

class LoadFailure : public ReaderLoad, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(LoadFailure, RaisesTheMessageAndLeavesTheReaderEmpty) {
    const ErrorCase& c = GetParam();
    // Loads a good image first, so the checks below show that a failed load clears what was loaded
    // before.
    reader->loadFile(dir.write("good.adf", ImageBuilder("Good")));
    const std::string path = c.makePath(dir);
    try {
        reader->loadFile(path);
        // Reached only when the load does not throw.
        FAIL() << c.what << ": no error";
    } catch (const IoError& error) {
        EXPECT_STREQ(error.what(), c.message) << c.what;
        EXPECT_EQ(error.code(), c.code) << c.what;
    }
    EXPECT_FALSE(reader->loaded());
    EXPECT_EQ(reader->fileName(), path);
    // After a failure, the block type and disk name answer with the "No File Loaded" text, and the
    // path is still kept as the file name.
    EXPECT_EQ(reader->getBlockType(880), "No File Loaded");
    EXPECT_EQ(reader->getDiskName(), "No File Loaded");
    EXPECT_EQ(reader->fileCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, LoadFailure,
    ::testing::Values(
        ErrorCase{"missing file", [](const TempDir& d) { return (d.path() / "missing.adf").string(); }, "File not found",
                  ENOENT},
        ErrorCase{"a directory", [](const TempDir& d) { return d.path().string(); }, "File access denied", EISDIR},
        ErrorCase{"a file used as a folder",
                  [](const TempDir& d) { return d.writeBytes("plain", "x") + "/inside.adf"; }, "Invalid filename",
                  ENOTDIR},
        ErrorCase{"a name too long", [](const TempDir& d) { return (d.path() / std::string(300, 'n')).string(); },
                  "Invalid filename", ENAMETOOLONG},
        ErrorCase{"a name of 4,000 characters",
                  [](const TempDir& d) { return (d.path() / std::string(4000, 'n')).string(); }, "Invalid filename",
                  ENAMETOOLONG},
        ErrorCase{"a path of 4,000 characters through missing folders",
                  [](const TempDir& d) {
                      // Adds 100-character folders until the path reaches 3899 characters. For a
                      // 20-character temp path that takes 39 folders and gives 3959 characters;
                      // the file name then takes 4000 − 3959 − 1 = 40 characters, making exactly
                      // 4000. No single name is too long, but the folders do not exist, so the
                      // load fails with ENOENT.
                      std::string path = d.path().string();
                      while (path.size() < 4000 - 101) {
                          path += "/" + std::string(100, 'm');
                      }
                      return path + "/" + std::string(4000 - path.size() - 1, 'f');
                  },
                  "File not found", ENOENT},
        ErrorCase{"a path longer than the system allows",
                  [](const TempDir& d) {
                      // Grows the path to at least 5000 characters, which these cases expect the
                      // system to reject with ENAMETOOLONG before any folder is looked up.
                      std::string path = d.path().string();
                      while (path.size() < 5000) {
                          path += "/" + std::string(100, 'm');
                      }
                      return path;
                  },
                  "Invalid filename", ENAMETOOLONG},
        ErrorCase{"a link that leads to itself",
                  [](const TempDir& d) {
                      const std::filesystem::path loop = d.path() / "loop.adf";
                      // The link's target is its own relative file name, so resolving it never
                      // ends and fails with ELOOP.
                      std::filesystem::create_symlink(loop.filename(), loop);
                      return loop.string();
                  },
                  "Too many levels of symbolic links", ELOOP},
        ErrorCase{"a socket, which cannot be opened as a file",
                  [](const TempDir& d) {
                      const std::string path = (d.path() / "socket").string();
                      sockaddr_un address{};
                      address.sun_family = AF_UNIX;
                      // Copies at most the buffer size minus one, so the zeroed address keeps a
                      // terminating NUL.
                      path.copy(address.sun_path, sizeof address.sun_path - 1);
                      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                      if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
                          throw std::runtime_error("cannot make a socket");
                      }
                      ::close(fd);
                      return path;
                  },
                  "I/O error 6", ENXIO}),
    quarrow::testing::namedBy(&ErrorCase::what));

// EMFILE and ENFILE share one message, as do EACCES and EPERM. EIO has no entry of its own and
// falls back to the numbered "I/O error" text. Reading past the end has its own fixed message.
TEST(IoErrorMessages, FollowTheTable) {
    EXPECT_EQ(messageForErrno(ENOENT), "File not found");
    EXPECT_EQ(messageForErrno(EMFILE), "Too many open files");
    EXPECT_EQ(messageForErrno(ENFILE), "Too many open files");
    EXPECT_EQ(messageForErrno(EACCES), "File access denied");
    EXPECT_EQ(messageForErrno(EPERM), "File access denied");
    EXPECT_EQ(messageForErrno(ENOSPC), "Disk full");
    EXPECT_EQ(messageForErrno(EIO), "I/O error 5");
    EXPECT_STREQ(IoError::readBeyondEnd().what(), "Read beyond end of file");
}

}  // namespace
}  // namespace quarrow
