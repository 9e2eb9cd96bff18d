// Rewriting bytes of the executable file: an atomic replace that keeps the
// mode and follows a symbolic link, the in-place write where the directory
// refuses a new file, and an untouched original after any failure.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "runtime/error_trap.h"
#include "runtime/file_access.h"
#include "settings/executable_rewrite.h"
#include "support/pty_session.h"

namespace slidaroo {
namespace {

namespace fs = std::filesystem;
using testing::TemporaryFolder;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

// Bytes that differ from position to position, over several copy blocks.
std::string Pattern(std::size_t length) {
  std::string bytes(length, '\0');
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
  return bytes;
}

// An open that makes a new file: by name, or unnamed in a directory.
bool CreatesAFile(int flags) { return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }

std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class SettingsRewrite : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetErrorTrap();
    PutErrorTrapInForce();
    saved_ = FileCalls();
  }
  void TearDown() override {
    CloseAllFiles();
    FileCalls() = saved_;
    ResetErrorTrap();
  }

  // Opens the file for reading and replaces bytes as the settings commands do.
  bool Replace(const std::string& name, std::int64_t position, std::string_view bytes) {
    int file = OpenFile(name, FileMode::Read);
    EXPECT_NE(file, kNoFile);
    const bool done = ReplaceFileBytes(name, file, position, Bytes(bytes));
    CloseFile(file);
    return done;
  }

  TemporaryFolder folder_;
  FileSystemCalls saved_;
};

TEST_F(SettingsRewrite, ReplacesOnlyTheBytesAndKeepsTheMode) {
  const std::string path = folder_ / "Demo.exe";
  const std::string original = Pattern(200'000);
  WriteAll(path, original);
  ASSERT_EQ(::chmod(path.c_str(), 04751), 0);
  const ino_t before = StatOf(path).st_ino;

  ASSERT_TRUE(Replace(path, 150'001, "045"));

  std::string expected = original;
  expected.replace(150'001, 3, "045");
  EXPECT_EQ(ReadAll(path), expected);
  EXPECT_EQ(StatOf(path).st_mode & 07777, 04751u);
  EXPECT_NE(StatOf(path).st_ino, before) << "a new file takes the old one's place";
  EXPECT_EQ(Entries(folder_.Path()), (std::set<std::string>{"Demo.exe"}));
  EXPECT_EQ(ErrorFlag, 0);
}

TEST_F(SettingsRewrite, FollowsASymbolicLinkAndReplacesItsTarget) {
  fs::create_directory(folder_ / "real");
  const std::string target = folder_ / "real/program";
  WriteAll(target, "....SCREENS009....");
  ASSERT_EQ(::chmod(target.c_str(), 0755), 0);
  const std::string link = folder_ / "Demo.exe";
  fs::create_symlink("real/program", link);

  ASSERT_TRUE(Replace(link, 11, "012"));

  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), "real/program");
  EXPECT_EQ(ReadAll(target), "....SCREENS012....");
  EXPECT_EQ(StatOf(target).st_mode & 07777, 0755u);
  EXPECT_EQ(Entries(folder_ / "real"), (std::set<std::string>{"program"}));
  EXPECT_EQ(Entries(folder_.Path()), (std::set<std::string>{"Demo.exe", "real"}));
}

// The temporary name of a file whose own name is near the 255-byte limit
// stays within it.
TEST_F(SettingsRewrite, AFileOfTheLongestNameIsReplacedToo) {
  const std::string target = folder_ / std::string(250, 'n');
  WriteAll(target, "....TIMEOUT030....");
  const std::string link = folder_ / "Demo.exe";
  fs::create_symlink(target, link);
  ASSERT_TRUE(Replace(link, 11, "045"));
  EXPECT_EQ(ReadAll(target), "....TIMEOUT045....");
  EXPECT_EQ(Entries(folder_.Path()), (std::set<std::string>{"Demo.exe", std::string(250, 'n')}));
  EXPECT_EQ(ErrorFlag, 0);
}

TEST_F(SettingsRewrite, NoWritePermissionBitIsReadOnlyWhoeverRuns) {
  const std::string path = folder_ / "Demo.exe";
  WriteAll(path, "TIMEOUT030");
  const struct {
    mode_t mode;
    bool writable;
  } cases[] = {{0444, false}, {0555, false}, {0400, false}, {0644, true}, {0200, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    int file = OpenFile(path, FileMode::Read);
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    ErrorFlag = 0;
    EXPECT_EQ(CheckFileWritable(path, file), c.writable);
    EXPECT_EQ(ErrorFlag, c.writable ? 0 : -1);
    CloseFile(file);
  }
}

TEST_F(SettingsRewrite, ARunningProgramsFileCountsAsWritable) {
  const std::string path = folder_ / "Demo.exe";
  WriteAll(path, "TIMEOUT030");
  FileCalls().access = [](const char*, int mode) {
    if (mode & W_OK) {
      errno = ETXTBSY;
      return -1;
    }
    return 0;
  };
  int file = OpenFile(path, FileMode::Read);
  EXPECT_TRUE(CheckFileWritable(path, file));
  EXPECT_EQ(ErrorFlag, 0);
}

// One system call of the replace fails; the original stays exactly as it was
// and no new file is left behind.
struct Fault {
  const char* name;
  std::function<void(FileSystemCalls&)> inject;
};

// While a change is under way, the program may be started from the same file
// at any moment, and a start is refused ("text file busy") while any process
// holds the file open for writing. So neither the check nor the replace ever
// opens the existing file for writing: only the new file is written.
TEST_F(SettingsRewrite, NeitherTheCheckNorTheReplaceOpensTheFileForWriting) {
  const std::string path = folder_ / "Demo.exe";
  WriteAll(path, "TIMEOUT030");
  std::vector<std::string> writers;
  FileCalls().open = [this, &writers](const char* p, int flags, mode_t mode) {
    if ((flags & O_ACCMODE) != O_RDONLY && !CreatesAFile(flags)) writers.push_back(p);
    return saved_.open(p, flags, mode);
  };
  int file = OpenFile(path, FileMode::Read);
  ASSERT_TRUE(CheckFileWritable(path, file));
  ASSERT_TRUE(ReplaceFileBytes(path, file, 7, Bytes("045")));
  CloseFile(file);
  EXPECT_EQ(ReadAll(path), "TIMEOUT045");
  EXPECT_TRUE(writers.empty()) << writers.front();
}

TEST_F(SettingsRewrite, AnyFailureLeavesTheOriginalAndNoNewFile) {
  const std::string path = folder_ / "Demo.exe";
  const std::string original = Pattern(100'000);
  auto fail = [](int error) {
    errno = error;
    return -1;
  };
  const std::vector<Fault> faults = {
      {"create", [this, fail](FileSystemCalls& c) {
         c.open = [this, fail](const char* p, int f, mode_t m) { return CreatesAFile(f) ? fail(EIO) : saved_.open(p, f, m); };
       }},
      {"copy write", [fail](FileSystemCalls& c) {
         c.pwrite = [fail](int, const void*, std::size_t, off_t) { return ssize_t{fail(ENOSPC)}; };
       }},
      {"copy write that stops short", [](FileSystemCalls& c) {
         c.pwrite = [](int, const void*, std::size_t, off_t) { return ssize_t{0}; };
       }},
      {"source read", [this, fail](FileSystemCalls& c) {
         c.clone = [fail](int, int) { return fail(EOPNOTSUPP); };
         c.pread = [this, fail](int fd, void* b, std::size_t n, off_t o) {
           return o + static_cast<off_t>(n) > 65536 ? ssize_t{fail(EIO)} : saved_.pread(fd, b, n, o);
         };
         c.copyFileRange = [fail](int, off_t*, int, off_t*, std::size_t) { return ssize_t{fail(EIO)}; };
       }},
      {"source read where the kernel cannot copy", [this, fail](FileSystemCalls& c) {
         c.clone = [fail](int, int) { return fail(EOPNOTSUPP); };
         c.copyFileRange = [fail](int, off_t*, int, off_t*, std::size_t) { return ssize_t{fail(EXDEV)}; };
         c.pread = [this, fail](int fd, void* b, std::size_t n, off_t o) {
           return o + static_cast<off_t>(n) > 65536 ? ssize_t{fail(EIO)} : saved_.pread(fd, b, n, o);
         };
       }},
      {"source that ends early", [fail](FileSystemCalls& c) {
         c.clone = [fail](int, int) { return fail(EOPNOTSUPP); };
         c.copyFileRange = [](int, off_t*, int, off_t*, std::size_t) { return ssize_t{0}; };
       }},
      {"lengthen the copy", [fail](FileSystemCalls& c) {
         c.clone = [fail](int, int) { return fail(EOPNOTSUPP); };
         c.ftruncate = [fail](int, off_t) { return fail(EFBIG); };
       }},
      {"find the data", [fail](FileSystemCalls& c) {
         c.clone = [fail](int, int) { return fail(EOPNOTSUPP); };
         c.lseek = [fail](int, off_t, int) { return off_t{fail(EIO)}; };
       }},
      {"extended attributes", [fail](FileSystemCalls& c) {
         c.flistxattr = [fail](int, char*, std::size_t) { return ssize_t{fail(EIO)}; };
       }},
      {"name the copy", [fail](FileSystemCalls& c) {
         c.linkat = [fail](int, const char*, int, const char*, int) { return fail(ENOSPC); };
       }},
      {"mode", [fail](FileSystemCalls& c) { c.fchmod = [fail](int, mode_t) { return fail(EPERM); }; }},
      {"flush", [fail](FileSystemCalls& c) { c.fsync = [fail](int) { return fail(EIO); }; }},
      {"close", [this, fail](FileSystemCalls& c) {
         c.close = [this, fail](int fd) {
           saved_.close(fd);
           return fail(EIO);
         };
       }},
      {"rename", [fail](FileSystemCalls& c) { c.rename = [fail](const char*, const char*) { return fail(EXDEV); }; }},
      {"resolve", [fail](FileSystemCalls& c) {
         c.realpath = [fail](const char*, std::string&) { return fail(ENOENT); };
       }},
  };
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault.name);
    WriteAll(path, original);
    ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
    const ino_t before = StatOf(path).st_ino;
    int file = OpenFile(path, FileMode::Read);
    ErrorFlag = 0;
    fault.inject(FileCalls());
    EXPECT_FALSE(ReplaceFileBytes(path, file, 50'000, Bytes("045")));
    FileCalls() = saved_;
    CloseFile(file);
    EXPECT_EQ(ErrorFlag, -1);
    EXPECT_EQ(ReadAll(path), original);
    EXPECT_EQ(StatOf(path).st_ino, before);
    EXPECT_EQ(StatOf(path).st_mode & 07777, 0755u);
    EXPECT_EQ(Entries(folder_.Path()), (std::set<std::string>{"Demo.exe"}));
  }
}

TEST_F(SettingsRewrite, WritesInPlaceWhereTheDirectoryRefusesANewFile) {
  const std::string path = folder_ / "Demo.exe";
  WriteAll(path, "xxTIMEOUT030yy");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  const ino_t before = StatOf(path).st_ino;
  int inPlaceError = 0;
  FileCalls().open = [&](const char* p, int flags, mode_t mode) {
    if (CreatesAFile(flags)) {
      errno = EACCES;
      return -1;
    }
    if ((flags & O_ACCMODE) == O_WRONLY && inPlaceError != 0) {
      errno = inPlaceError;
      return -1;
    }
    return saved_.open(p, flags, mode);
  };

  EXPECT_TRUE(Replace(path, 9, "045"));
  EXPECT_EQ(ReadAll(path), "xxTIMEOUT045yy");
  EXPECT_EQ(StatOf(path).st_ino, before);
  EXPECT_EQ(StatOf(path).st_mode & 07777, 0640u);

  // A running program's file refuses the in-place write too: nothing changes.
  inPlaceError = ETXTBSY;
  EXPECT_FALSE(Replace(path, 9, "046"));
  EXPECT_EQ(ErrorFlag, -1);
  EXPECT_EQ(ReadAll(path), "xxTIMEOUT045yy");
  EXPECT_EQ(Entries(folder_.Path()), (std::set<std::string>{"Demo.exe"}));
}

volatile sig_atomic_t terminateDelivered = 0;

TEST_F(SettingsRewrite, ASignalWhileTheNewFileExistsWaitsUntilTheReplaceIsOver) {
  const std::string path = folder_ / "Demo.exe";
  WriteAll(path, "xxTIMEOUT030yy");
  struct sigaction action {}, previous {};
  action.sa_handler = [](int) { terminateDelivered = 1; };
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGTERM, &action, &previous), 0);
  terminateDelivered = 0;
  bool heldAtFlush = false;
  FileCalls().fsync = [&](int fd) {
    raise(SIGTERM);
    heldAtFlush = terminateDelivered == 0;
    return saved_.fsync(fd);
  };

  EXPECT_TRUE(Replace(path, 9, "045"));
  const bool deliveredAfter = terminateDelivered == 1;
  sigaction(SIGTERM, &previous, nullptr);
  EXPECT_TRUE(heldAtFlush);
  EXPECT_TRUE(deliveredAfter);
  EXPECT_EQ(ReadAll(path), "xxTIMEOUT045yy");
}

// A signal that ends the program, come while the copy is made, stops the
// copy at once: the original stays, nothing is left, and the signal is
// delivered when the replace returns.
TEST_F(SettingsRewrite, ASignalThatEndsTheProgramStopsTheCopy) {
  const std::string path = folder_ / "Demo.exe";
  const std::string original = Pattern(20'000'000);
  WriteAll(path, original);
  struct sigaction action {}, previous {};
  action.sa_handler = [](int) { terminateDelivered = 1; };
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGTERM, &action, &previous), 0);
  for (const bool kernelCopy : {true, false}) {
    SCOPED_TRACE(kernelCopy ? "copied in the kernel" : "read and written");
    terminateDelivered = 0;
    int blocks = 0;
    bool heldDuringCopy = false;
    auto first = [&] {
      if (blocks++ == 0) {
        raise(SIGTERM);
        heldDuringCopy = terminateDelivered == 0;
      }
    };
    // Blocks not shared, where the file system could: the copy itself runs.
    FileCalls().clone = [](int, int) {
      errno = EOPNOTSUPP;
      return -1;
    };
    FileCalls().copyFileRange = [&, kernelCopy](int from, off_t* fromOffset, int to, off_t* toOffset, std::size_t n) {
      if (!kernelCopy) {
        errno = ENOSYS;
        return ssize_t{-1};
      }
      first();
      return saved_.copyFileRange(from, fromOffset, to, toOffset, n);
    };
    FileCalls().pwrite = [&](int fd, const void* b, std::size_t n, off_t o) {
      first();
      return saved_.pwrite(fd, b, n, o);
    };
    ErrorFlag = 0;
    EXPECT_FALSE(Replace(path, 9, "045"));
    const bool deliveredAfter = terminateDelivered == 1;
    FileCalls() = saved_;
    EXPECT_TRUE(heldDuringCopy);
    EXPECT_TRUE(deliveredAfter);
    EXPECT_EQ(blocks, 1) << "the copy went on after the signal";
    EXPECT_EQ(ErrorFlag, -1);
    EXPECT_EQ(ReadAll(path), original);
    EXPECT_EQ(Entries(folder_.Path()), (std::set<std::string>{"Demo.exe"}));
  }
  sigaction(SIGTERM, &previous, nullptr);
}

// An ignored signal (SIGHUP under nohup, say) ends nothing: come while the
// copy is made, it is held like any other, yet the change goes through and
// the signal is dropped when the hold ends.
TEST_F(SettingsRewrite, AnIgnoredSignalDoesNotStopTheCopy) {
  const std::string path = folder_ / "Demo.exe";
  WriteAll(path, "xxTIMEOUT030yy");
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ASSERT_EQ(sigaction(SIGHUP, &ignore, &previous), 0);
  bool raised = false;
  FileCalls().clone = [](int, int) {
    errno = EOPNOTSUPP;
    return -1;
  };
  FileCalls().ftruncate = [&](int fd, off_t length) {
    raised = raise(SIGHUP) == 0;
    return saved_.ftruncate(fd, length);
  };

  const bool done = Replace(path, 9, "045");
  sigset_t pending;
  sigpending(&pending);
  const bool stillPending = sigismember(&pending, SIGHUP) == 1;
  FileCalls() = saved_;
  sigaction(SIGHUP, &previous, nullptr);
  EXPECT_TRUE(raised);
  EXPECT_TRUE(done);
  EXPECT_EQ(ErrorFlag, 0);
  EXPECT_FALSE(stillPending);
  EXPECT_EQ(ReadAll(path), "xxTIMEOUT045yy");
  EXPECT_EQ(Entries(folder_.Path()), (std::set<std::string>{"Demo.exe"}));
}

// The copy goes to disk block by block as it is made, each block waited for
// one block later, so that the flush at the end (and a signal) never waits
// for the whole file to reach the disk.
TEST_F(SettingsRewrite, TheCopyIsWrittenOutAsItGoes) {
  const std::string path = folder_ / "Demo.exe";
  WriteAll(path, Pattern(20'000'000));
  FileCalls().clone = [](int, int) {
    errno = EOPNOTSUPP;
    return -1;
  };
  std::vector<std::pair<off_t, unsigned>> calls;
  off_t copied = 0;
  FileCalls().copyFileRange = [&](int from, off_t* fromOffset, int to, off_t* toOffset, std::size_t n) {
    const ssize_t moved = saved_.copyFileRange(from, fromOffset, to, toOffset, n);
    if (moved > 0) copied += moved;
    return moved;
  };
  FileCalls().syncRange = [&](int fd, off_t offset, off_t size, unsigned flags) {
    EXPECT_LE(offset + size, copied) << "a stretch not yet copied";
    calls.emplace_back(offset, flags);
    return saved_.syncRange(fd, offset, size, flags);
  };
  ASSERT_TRUE(Replace(path, 9, "045"));
  const unsigned wait = SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
  std::vector<off_t> started, waited;
  for (const auto& [offset, flags] : calls) (flags == wait ? waited : started).push_back(offset);
  ASSERT_GE(started.size(), 3u) << "20 MB in blocks of at most 8 MB";
  EXPECT_EQ(started.front(), 0);
  // Each block but the last is waited for, in order, once the next has started.
  EXPECT_EQ(waited, std::vector<off_t>(started.begin(), started.end() - 1));
}

// Every system call of the file layer, with a hook run before it.
FileSystemCalls WithHookBeforeEach(const FileSystemCalls& real, const std::function<void()>& hook) {
  FileSystemCalls c = real;
  auto wrap = [&hook](auto& call) {
    call = [inner = call, hook](auto&&... arguments) {
      hook();
      return inner(std::forward<decltype(arguments)>(arguments)...);
    };
  };
  wrap(c.open), wrap(c.read), wrap(c.pread), wrap(c.pwrite), wrap(c.write), wrap(c.fsync), wrap(c.fstat);
  wrap(c.fchown), wrap(c.fchmod), wrap(c.close), wrap(c.rename), wrap(c.unlink), wrap(c.realpath), wrap(c.stat);
  wrap(c.flock), wrap(c.linkat), wrap(c.lseek), wrap(c.ftruncate), wrap(c.copyFileRange), wrap(c.syncRange);
  wrap(c.clone);
  wrap(c.flistxattr), wrap(c.fgetxattr), wrap(c.fsetxattr);
  return c;
}

// A change killed (SIGKILL) before any one of its system calls: Demo.exe is
// the old file or the new one. An unnamed copy leaves nothing, unless the
// kill falls between its naming and the rename, which leaves a whole copy; a
// named copy (a file system without unnamed files) leaves a partial one. The
// next change removes what a killed one left.
TEST_F(SettingsRewrite, AChangeKilledAnywhereLeavesNothingThatOutlastsTheNextChange) {
  const std::string path = folder_ / "Demo.exe";
  const std::string original = Pattern(300'000);
  std::string changed = original;
  changed.replace(150'001, 3, "045");
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed copy" : "named copy");
    FileSystemCalls calls = saved_;
    if (!unnamed)
      calls.open = [this](const char* p, int f, mode_t m) {
        if ((f & O_TMPFILE) == O_TMPFILE) {
          errno = EOPNOTSUPP;
          return -1;
        }
        return saved_.open(p, f, m);
      };
    int total = 0;
    WriteAll(path, original);
    FileCalls() = WithHookBeforeEach(calls, [&] { ++total; });
    ASSERT_TRUE(Replace(path, 150'001, "045"));
    FileCalls() = saved_;

    int leftAnything = 0;
    for (int killAt = 0; killAt < total; ++killAt) {
      SCOPED_TRACE(killAt);
      WriteAll(path, original);
      const pid_t child = fork();
      if (child == 0) {
        int count = 0;
        FileCalls() = WithHookBeforeEach(calls, [&] {
          if (count++ == killAt) kill(getpid(), SIGKILL);
        });
        Replace(path, 150'001, "045");
        _exit(0);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
      const std::string now = ReadAll(path);
      EXPECT_TRUE(now == original || now == changed);
      const auto entries = Entries(folder_.Path());
      if (entries.size() > 1) {
        ++leftAnything;
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries.begin()->rfind(".Demo.exe.new-" + std::to_string(child) + "-", 0), 0u) << *entries.begin();
        if (unnamed) {
          EXPECT_EQ(ReadAll(folder_ / *entries.begin()), changed) << "a partial copy was named";
        }
      }
      RemoveLeftoverCopies(path);
      EXPECT_EQ(Entries(folder_.Path()), (std::set<std::string>{"Demo.exe"}));
    }
    if (unnamed) {
      EXPECT_LE(leftAnything, 2) << "only between the naming and the rename";
    }
    EXPECT_GT(leftAnything, 0) << "the kills never fell where a file can be left: the test missed the copy";
  }
}

TEST_F(SettingsRewrite, NeverWritesOutsideTheFile) {
  const std::string path = folder_ / "Demo.exe";
  WriteAll(path, "TIMEOUT03");
  EXPECT_FALSE(Replace(path, 7, "045"));
  EXPECT_FALSE(Replace(path, -1, "045"));
  EXPECT_EQ(ErrorFlag, -1);
  EXPECT_EQ(ReadAll(path), "TIMEOUT03");
  EXPECT_EQ(Entries(folder_.Path()), (std::set<std::string>{"Demo.exe"}));
}

}  // namespace
}  // namespace slidaroo
