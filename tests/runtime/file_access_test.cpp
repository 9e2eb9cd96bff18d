#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "runtime/error_trap.h"
#include "runtime/file_access.h"
#include "support/pty_session.h"

namespace slidaroo {
namespace {

// Only regular files open; a FIFO, a folder or a missing name is a failure
// recorded by the trap, and a FIFO never blocks the open.
TEST(FileAccess, OpensRegularFilesOnly) {
  testing::TemporaryFolder folder;
  std::ofstream(folder / "plain") << "abc";
  ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0644), 0);
  ASSERT_EQ(mkdir((folder / "folder").c_str(), 0755), 0);
  ResetErrorTrap();
  ScopedErrorTrap trap;
  for (const char* name : {"fifo", "folder", "missing"}) {
    ErrorFlag = 0;
    EXPECT_EQ(OpenFile(folder / name, FileMode::Read), kNoFile) << name;
    EXPECT_EQ(ErrorFlag, -1) << name;
  }
  ErrorFlag = 0;
  int file = OpenFile(folder / "plain", FileMode::Read);
  ASSERT_NE(file, kNoFile);
  EXPECT_EQ(FileLength(file), 3);
  std::uint8_t bytes[4] = {};
  EXPECT_EQ(ReadFileAt(file, 1, std::span(bytes, 2)), 2u);
  EXPECT_EQ(ErrorFlag, 0);
  EXPECT_EQ(ReadFileAt(file, 2, std::span(bytes, 4)), 1u);  // past the end: short
  EXPECT_EQ(ErrorFlag, -1);
  CloseAllFiles();
}

// The length the open found answers a length asked for right after it; a
// write through the file layer makes the next one look again, so it sees the
// file grown.
TEST(FileAccess, LengthComesFromTheOpenUntilTheFileIsWritten) {
  testing::TemporaryFolder folder;
  std::ofstream(folder / "plain") << "abc";
  const FileSystemCalls real = FileCalls();
  int lengthLooks = 0;
  FileCalls().fstat = [&](int fd, struct stat* st) {
    ++lengthLooks;
    return real.fstat(fd, st);
  };
  ResetErrorTrap();
  ScopedErrorTrap trap;
  ErrorFlag = 0;
  int file = OpenFile(folder / "plain", FileMode::ReadWrite);
  ASSERT_NE(file, kNoFile);
  EXPECT_EQ(lengthLooks, 1);  // the open's own check that it is a regular file
  EXPECT_EQ(FileLength(file), 3);
  EXPECT_EQ(lengthLooks, 1);
  const std::uint8_t more[2] = {'d', 'e'};
  EXPECT_TRUE(WriteFileAt(file, 3, more));
  EXPECT_EQ(FileLength(file), 5);
  EXPECT_EQ(lengthLooks, 2);
  EXPECT_EQ(ErrorFlag, 0);
  CloseAllFiles();
  FileCalls() = real;
}

TEST(FileAccess, AFailureOutsideTheTrapIsUnhandled) {
  ResetErrorTrap();
  EXPECT_THROW(OpenFile("/nonexistent/file", FileMode::Read), UnhandledError);
}

}  // namespace
}  // namespace slidaroo
