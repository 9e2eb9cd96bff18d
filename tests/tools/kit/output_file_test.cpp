// Where the tool writes and what it reads: never through anything but a
// regular file, whatever --force says; a replaced file keeps its mode and is
// the old one or the new one whole, whatever call fails; "-" is standard
// output; an input that is no regular file is refused at once, never waited on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "support/playback_test_support.h"
#include "runtime/file_access.h"
#include "cli/command_table.h"
#include "kit/tool_files.h"

namespace slidaroo {
namespace {

using namespace playback_testing;
using slidekit::RunTool;
using slidekit::ToolIo;

Bytes ReadBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::set<std::string> Entries() {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(".")) names.insert(e.path().filename().string());
  return names;
}

mode_t TypeOf(const std::string& name) {
  struct stat info {};
  return ::lstat(name.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

mode_t ModeOf(const std::string& name) {
  struct stat info {};
  return ::stat(name.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// A capture that makes a screen, and the screen it makes.
const Bytes kCapture = {'h', 'i', '\n'};

TEST(ToolOutputFile, NeverReplacesWhatIsNotARegularFileWhateverForceSays) {
  InFreshFolder folder;
  WriteBytes("in.txt", kCapture);
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  ASSERT_EQ(::mkdir("folder", 0700), 0);
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s/socket", folder.Path().c_str());
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::symlink("fifo", "link-to-fifo"), 0);
  ASSERT_EQ(::symlink("folder", "link-to-folder"), 0);
  ASSERT_EQ(::symlink("nowhere", "dangling"), 0);
  // A character device of its own, where the test may make one (as root): the
  // same as /dev/null, without putting the system's at risk.
  const bool device = ::mknod("mynull", S_IFCHR | 0666, makedev(1, 3)) == 0;
  const struct {
    std::string name;
    mode_t type;
    std::string says;
  } cases[] = {
      {"fifo", S_IFIFO, "is a FIFO"},
      {"folder", S_IFDIR, "is a directory"},
      {"socket", S_IFSOCK, "is a socket"},
      {"link-to-fifo", S_IFLNK, "is a FIFO"},
      {"link-to-folder", S_IFLNK, "is a directory"},
      {"dangling", S_IFLNK, "is a symbolic link to no file"},
      {"mynull", S_IFCHR, "is a character device"},
  };
  const std::set<std::string> before = Entries();
  for (const auto& c : cases) {
    if (c.name == "mynull" && !device) continue;
    for (const bool force : {false, true}) {
      ToolIo io;
      std::vector<std::string> args = {"from-ansi", "in.txt", "-o", c.name};
      if (force) args.push_back("--force");
      EXPECT_EQ(RunTool(args, io), 1) << c.name << " " << force;
      EXPECT_EQ(TypeOf(c.name), c.type) << c.name << " " << force;
      EXPECT_NE(io.err.find(c.says), std::string::npos) << io.err;
      EXPECT_EQ(std::count(io.err.begin(), io.err.end(), '\n'), 1) << io.err;
    }
  }
  EXPECT_EQ(Entries(), before);
  EXPECT_EQ(TypeOf("/dev/null"), S_IFCHR);
  ::close(listener);
}

TEST(ToolOutputFile, AReplacedFileKeepsItsModeAndALinkLeadsToIt) {
  InFreshFolder folder;
  WriteBytes("in.txt", kCapture);
  const mode_t mask = ::umask(022);
  for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0755}, mode_t{0444}}) {
    WriteBytes("s1.scp", Bytes{1, 2, 3});
    ASSERT_EQ(::chmod("s1.scp", mode), 0);
    ToolIo io;
    ASSERT_EQ(RunTool({"from-ansi", "in.txt", "-o", "s1.scp", "--force"}, io), 0) << io.err;
    EXPECT_EQ(ModeOf("s1.scp"), mode);
    EXPECT_EQ(ReadBytes("s1.scp").size(), 4000u);
    ::unlink("s1.scp");
  }
  // A new file gets the usual mode of a new file.
  ToolIo created;
  ASSERT_EQ(RunTool({"from-ansi", "in.txt", "-o", "new.scp"}, created), 0) << created.err;
  EXPECT_EQ(ModeOf("new.scp"), mode_t{0644});

  // Through a link in another folder: the file it leads to is replaced there, the link stays.
  ASSERT_EQ(::mkdir("shows", 0755), 0);
  WriteBytes("shows/s2.scp", Bytes{9});
  ASSERT_EQ(::chmod("shows/s2.scp", 0600), 0);
  ASSERT_EQ(::symlink("shows/s2.scp", "s2.scp"), 0);
  ToolIo linked;
  ASSERT_EQ(RunTool({"from-ansi", "in.txt", "-o", "s2.scp", "--force"}, linked), 0) << linked.err;
  EXPECT_EQ(TypeOf("s2.scp"), S_IFLNK);
  EXPECT_EQ(ReadBytes("shows/s2.scp").size(), 4000u);
  EXPECT_EQ(ModeOf("shows/s2.scp"), mode_t{0600});
  EXPECT_EQ(Entries(), (std::set<std::string>{"in.txt", "new.scp", "s2.scp", "shows"}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("shows"), std::filesystem::directory_iterator()), 1);
  ::umask(mask);
}

// Fails the n-th call of one kind in the file layer, as the player's fault
// tests do; the real calls come back at the end of the scope. Without
// `unnamedFiles`, the file system makes no unnamed files (as some cannot).
class FailingCall {
 public:
  enum Kind { Open, Write, Fsync, Fchmod, Close, Rename };
  FailingCall(Kind kind, int index, int error, bool unnamedFiles) {
    FileSystemCalls& calls = FileCalls();
    auto hit = [this, kind, index, error](Kind k) {
      if (k != kind || count_++ != index) return false;
      errno = error;
      return true;
    };
    const FileSystemCalls real = RealFileCalls();
    calls.open = [real, hit, unnamedFiles](const char* p, int f, mode_t m) {
      if (!unnamedFiles && (f & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
      }
      return hit(Open) ? -1 : real.open(p, f, m);
    };
    calls.write = [real, hit](int fd, const void* b, std::size_t n) -> ssize_t {
      return hit(Write) ? -1 : real.write(fd, b, n);
    };
    calls.fsync = [real, hit](int fd) { return hit(Fsync) ? -1 : real.fsync(fd); };
    calls.fchmod = [real, hit](int fd, mode_t m) { return hit(Fchmod) ? -1 : real.fchmod(fd, m); };
    calls.close = [real, hit](int fd) {
      if (!hit(Close)) return real.close(fd);
      real.close(fd);  // a close that reports a failure has closed all the same
      return -1;
    };
    calls.rename = [real, hit](const char* a, const char* b) { return hit(Rename) ? -1 : real.rename(a, b); };
  }
  ~FailingCall() { FileCalls() = RealFileCalls(); }
  FailingCall(const FailingCall&) = delete;
  FailingCall& operator=(const FailingCall&) = delete;

 private:
  int count_ = 0;
};

TEST(ToolOutputFile, AFailedReplaceOrCreateLeavesTheOldFileAndNothingElse) {
  InFreshFolder folder;
  WriteBytes("in.txt", kCapture);
  const Bytes old = {1, 2, 3};
  int runs = 0, failed = 0;
  for (const auto kind : {FailingCall::Open, FailingCall::Write, FailingCall::Fsync, FailingCall::Fchmod,
                          FailingCall::Close, FailingCall::Rename}) {
    for (const int error : {EIO, ENOSPC, EACCES}) {
      for (const auto& [force, unnamed] : {std::pair{false, true}, std::pair{false, false}, std::pair{true, true},
                                           std::pair{true, false}}) {
        // The open of the input comes first; a failure there is a failure to read.
        for (int index = 0; index < 2; ++index) {
          ::unlink("s1.scp");
          if (force) {
            WriteBytes("s1.scp", old);
            ASSERT_EQ(::chmod("s1.scp", 0600), 0);
          }
          ToolIo io;
          int status = 0;
          {
            FailingCall failing(kind, index, error, unnamed);
            status = RunTool({"from-ansi", "in.txt", "-o", "s1.scp", force ? "--force" : "--"}, io);
          }
          ++runs;
          const Bytes now = ReadBytes("s1.scp");
          if (status == 0) {
            EXPECT_EQ(now.size(), 4000u);
          } else {
            ++failed;
            EXPECT_EQ(status, 1);
            EXPECT_EQ(std::count(io.err.begin(), io.err.end(), '\n'), 1) << io.err;
            if (force) {
              EXPECT_EQ(now, old) << io.err;
            } else {
              EXPECT_FALSE(std::filesystem::exists("s1.scp")) << io.err;
            }
          }
          if (force) {
            EXPECT_EQ(ModeOf("s1.scp"), mode_t{0600});
          }
          const std::set<std::string> expected =
              force || status == 0 ? std::set<std::string>{"in.txt", "s1.scp"} : std::set<std::string>{"in.txt"};
          EXPECT_EQ(Entries(), expected) << io.err;
        }
      }
    }
  }
  EXPECT_EQ(runs, 144);
  EXPECT_GE(failed, 60);  // each step of both ways of writing fails in some run
}

// Where the file system makes unnamed files, the new file has no name until
// it is complete and flushed: a run killed at any write or flush (SIGKILL, a
// power cut) leaves the folder as it was.
TEST(ToolOutputFile, TheNewFileHasNoNameUntilItIsComplete) {
  InFreshFolder folder;
  const int probe = ::open(".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (probe < 0) GTEST_SKIP() << "this file system makes no unnamed files";
  ::close(probe);
  WriteBytes("in.txt", kCapture);
  WriteBytes("old.scp", Bytes{1, 2, 3});
  std::set<std::string> before = Entries();
  int looked = 0;
  FileSystemCalls& calls = FileCalls();
  const FileSystemCalls real = RealFileCalls();
  calls.write = [&](int fd, const void* b, std::size_t n) {
    ++looked;
    EXPECT_EQ(Entries(), before);
    EXPECT_EQ(ReadBytes("old.scp"), (Bytes{1, 2, 3}));
    return real.write(fd, b, n);
  };
  calls.fsync = [&](int fd) {
    struct stat info {};
    if (real.fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
      ++looked;
      EXPECT_EQ(Entries(), before);
    }
    return real.fsync(fd);
  };
  ToolIo created, replaced;
  EXPECT_EQ(RunTool({"from-ansi", "in.txt", "-o", "new.scp"}, created), 0) << created.err;
  before = Entries();
  EXPECT_EQ(RunTool({"from-ansi", "in.txt", "-o", "old.scp", "--force"}, replaced), 0) << replaced.err;
  FileCalls() = RealFileCalls();
  EXPECT_EQ(looked, 4);
  EXPECT_EQ(ReadBytes("new.scp").size(), 4000u);
  EXPECT_EQ(ReadBytes("old.scp").size(), 4000u);
}

// The built program under a file-size limit (ulimit -f): the write fails, the
// tool says so and cleans up, instead of being ended half way by SIGXFSZ.
TEST(ToolOutputFile, TheProgramUnderAFileSizeLimitFailsCleanly) {
  InFreshFolder folder;
  WriteBytes("in.txt", kCapture);
  WriteBytes("old.scp", Bytes{1, 2, 3});
  const std::string tool = std::string("'") + SLIDAROO_BINARY_DIR + "/slidekit'";
  for (const std::string output : {"new.scp", "old.scp --force"}) {
    const int status =
        std::system(("ulimit -f 1 && " + tool + " from-ansi in.txt -o " + output + " 2> err.txt").c_str());
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 1) << output;
    const Bytes err = ReadBytes("err.txt");
    EXPECT_NE(std::string(err.begin(), err.end()).find("File too large"), std::string::npos) << output;
  }
  EXPECT_EQ(ReadBytes("old.scp"), (Bytes{1, 2, 3}));
  EXPECT_EQ(Entries(), (std::set<std::string>{"err.txt", "in.txt", "old.scp"}));
}

TEST(ToolOutputFile, ADashIsStandardOutputButNeverATerminal) {
  InFreshFolder folder;
  WriteBytes("in.txt", kCapture);
  ToolIo io;
  ASSERT_EQ(RunTool({"from-ansi", "in.txt", "-o", "-"}, io), 0) << io.err;
  EXPECT_EQ(io.out.size(), 4000u);
  EXPECT_EQ(io.out.substr(0, 2), "h\x07");
  EXPECT_EQ(Entries(), std::set<std::string>{"in.txt"});
  // A screen file's bytes would act on a terminal: refused there.
  ToolIo terminal;
  terminal.outIsTerminal = true;
  EXPECT_EQ(RunTool({"from-ansi", "in.txt", "-o", "-"}, terminal), 1);
  EXPECT_NE(terminal.err.find("standard output is a terminal"), std::string::npos) << terminal.err;
  EXPECT_EQ(terminal.out, "");
  // The window command writes its file there too.
  WriteBytes("full.scp", Bytes(4000, 0x41));
  ToolIo window;
  ASSERT_EQ(RunTool({"window", "2408", "full.scp", "-o", "-"}, window), 0) << window.err;
  EXPECT_EQ(window.out.size(), 2408u);
}

// Standard output past --max-size: what went out already is said, never
// called unwritten.
TEST(ToolOutputFile, ADashPastItsLimitSaysHowMuchWentOut) {
  const struct {
    std::uint64_t limit;
    std::string says;
  } cases[] = {
      {500, "standard output would be larger than 500 (--max-size), so nothing was written"},
      {66000, "standard output would be larger than 66000 (--max-size): it stopped after the first 65000 bytes, which went out"},
  };
  for (const auto& c : cases) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ToolIo io;
    io.outFd = ends[1];
    std::string said;
    {
      slidekit::OutputFile out("-", false, io, c.limit, "--max-size");
      try {
        for (int i = 0; i < 70; ++i) out.Write(std::string(1000, 'x'));
      } catch (const slidekit::ToolError& e) {
        said = e.message;
      }
    }
    ::close(ends[1]);
    std::size_t got = 0;
    char buffer[4096];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) got += static_cast<std::size_t>(n);
    ::close(ends[0]);
    EXPECT_EQ(said, c.says);
    EXPECT_EQ(got, c.limit < 1000 ? 0u : 65000u);
  }
}

// The tool's own standard output: an output file "-" reaches it as it is
// made, a buffer at a time, after what the command wrote there before, not
// gathered whole until the command ends; a write there that fails is said in
// one line at the end.
TEST(ToolOutputFile, ADashGoesOutAsItIsMade) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::fcntl(ends[0], F_SETFL, O_NONBLOCK), 0);
  const auto readAll = [&ends] {
    std::string got;
    char buffer[4096];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
    return got;
  };
  ToolIo io;
  io.outFd = ends[1];
  io.out = "before\n";
  {
    slidekit::OutputFile out("-", false, io);
    const std::string piece(1000, 'x');
    for (int i = 0; i < 70; ++i) out.Write(piece);
    // More than a buffer written, nothing finished: the first buffer is out.
    const std::string early = readAll();
    EXPECT_GE(early.size(), 32u * 1024);
    EXPECT_EQ(early.substr(0, 8), "before\nx");
    out.Finish();
    EXPECT_EQ(early.size() + readAll().size(), 7u + 70000u);
  }
  EXPECT_EQ(io.out, "");
  ::close(ends[0]);
  {
    ::signal(SIGPIPE, SIG_IGN);
    ToolIo closed;
    closed.outFd = ends[1];
    slidekit::OutputFile out("-", false, closed);
    out.Write(std::string(100, 'y'));
    out.Finish();
    ::signal(SIGPIPE, SIG_DFL);
    int errors[2];
    ASSERT_EQ(::pipe(errors), 0);
    EXPECT_EQ(slidekit::FinishToolRun(closed, 0, ends[1], errors[1]), 1);
    ::close(errors[1]);
    char said[256] = {};
    EXPECT_GT(::read(errors[0], said, sizeof said - 1), 0);
    ::close(errors[0]);
    EXPECT_EQ(std::string(said), "slidekit: cannot write standard output: Broken pipe\n");
  }
  ::close(ends[1]);
}

// A file (not standard output) can be written over and read back, as a
// video's muxer fills in sizes and moves its index to the front: through the
// buffer and past it, past the end, within the size limit, and a failed
// write there leaves nothing.
TEST(ToolOutputFile, AFileIsWrittenAtAPositionAndReadBack) {
  InFreshFolder folder;
  ToolIo io;
  {
    slidekit::OutputFile out("new.bin", false, io, 100 * 1024, "--max-size");
    EXPECT_TRUE(out.Seekable());
    const std::string big(70 * 1024, 'a');  // more than the write buffer
    out.Write(big);
    out.Write(std::string("0123456789"));
    const std::string over = "XY", across = "<tail>";
    out.WriteAt(1, {reinterpret_cast<const std::uint8_t*>(over.data()), over.size()});  // written out already
    out.WriteAt(big.size() + 8, {reinterpret_cast<const std::uint8_t*>(across.data()), across.size()});  // and on past the end
    EXPECT_EQ(out.Size(), big.size() + 14);
    std::array<std::uint8_t, 16> back{};
    EXPECT_EQ(out.ReadAt(big.size() + 4, back), 10u);
    EXPECT_EQ(std::string(back.begin(), back.begin() + 10), "4567<tail>");
    EXPECT_EQ(out.ReadAt(out.Size(), back), 0u);
    out.Write(std::string("!"));  // appends after what went past the end
    const std::string tooFar(40 * 1024, 'b');
    EXPECT_THROW(out.WriteAt(out.Size() - 1, {reinterpret_cast<const std::uint8_t*>(tooFar.data()), tooFar.size()}),
                 slidekit::ToolError);
    out.Finish();
  }
  const Bytes made = ReadBytes("new.bin");
  ASSERT_EQ(made.size(), 70u * 1024 + 15);
  EXPECT_EQ(std::string(made.begin(), made.begin() + 4), "aXYa");
  EXPECT_EQ(std::string(made.end() - 11, made.end()), "4567<tail>!");
  {
    slidekit::OutputFile failed("gone.bin", false, io);
    failed.Write(std::string("abc"));
    FileCalls().pwrite = [](int, const void*, std::size_t, off_t) -> ssize_t {
      errno = ENOSPC;
      return -1;
    };
    const std::string z = "z";
    EXPECT_THROW(failed.WriteAt(0, {reinterpret_cast<const std::uint8_t*>(z.data()), 1}), slidekit::ToolError);
    FileCalls() = RealFileCalls();
  }
  EXPECT_EQ(Entries(), (std::set<std::string>{"new.bin"}));
  ToolIo piped;
  piped.outFd = -1;
  EXPECT_FALSE(slidekit::OutputFile("-", false, piped).Seekable());
}

TEST(ToolInputFile, EveryCommandRefusesAFifoAtOnce) {
  InFreshFolder folder;
  ASSERT_EQ(::mkfifo("s0.scp", 0600), 0);  // no writer ever comes
  WriteBytes("full.scp", Bytes(4000, 0x41));
  const std::vector<std::vector<std::string>> runs = {
      {"info", "s0.scp"},
      {"show", "s0.scp"},
      {"show", "full.scp", "s0.scp"},
      {"png", "s0.scp", "-o", "x.png"},
      {"png", "full.scp", "--font", "s0.scp", "-o", "x.png"},
      {"window", "2408", "s0.scp", "-o", "x.scp"},
      {"from-ansi", "s0.scp", "-o", "x.scp"},
      {"compose", "s0.scp", "-o", "x.scp"},
  };
  for (const auto& args : runs) {
    ToolIo io;
    EXPECT_EQ(RunTool(args, io), 1) << args[0];
    EXPECT_NE(io.err.find("s0.scp is not a regular file"), std::string::npos) << io.err;
    EXPECT_NE(io.err.find("a FIFO"), std::string::npos) << io.err;
  }
  EXPECT_EQ(Entries(), (std::set<std::string>{"full.scp", "s0.scp"}));
  // A device too, and a file too large to read is refused before it is read.
  ToolIo device;
  EXPECT_EQ(RunTool({"show", "/dev/zero"}, device), 1);
  EXPECT_NE(device.err.find("/dev/zero is not a regular file"), std::string::npos) << device.err;
  ASSERT_EQ(::truncate("full.scp", 1LL << 40), 0);  // sparse: a terabyte of holes
  ToolIo large;
  EXPECT_EQ(RunTool({"show", "full.scp"}, large), 1);
  EXPECT_NE(large.err.find("full.scp is too large"), std::string::npos) << large.err;
}

TEST(ToolInputFile, AGzipFontThatInflatesPastItsLimitIsTooLarge) {
  InFreshFolder folder;
  const Bytes zeros(5 * 1024 * 1024, 0);
  Bytes packed(compressBound(zeros.size()) + 64);
  z_stream stream{};
  ASSERT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  stream.next_in = const_cast<Bytef*>(zeros.data());
  stream.avail_in = static_cast<uInt>(zeros.size());
  stream.next_out = packed.data();
  stream.avail_out = static_cast<uInt>(packed.size());
  ASSERT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  WriteBytes("big.psf.gz", packed);
  WriteBytes("s0.scp", Bytes(4000, 0x41));
  ToolIo io;
  EXPECT_EQ(RunTool({"png", "s0.scp", "--font", "big.psf.gz", "-o", "s0.png"}, io), 1);
  EXPECT_EQ(io.err, "slidekit png: font big.psf.gz: the font is too large (over 4 MiB when decompressed)\n");
  // Cut short, it is still not a whole gzip file.
  packed.resize(packed.size() / 2);
  WriteBytes("cut.psf.gz", packed);
  ToolIo cut;
  EXPECT_EQ(RunTool({"png", "s0.scp", "--font", "cut.psf.gz", "-o", "s0.png"}, cut), 1);
  EXPECT_NE(cut.err.find("not a whole gzip file"), std::string::npos) << cut.err;
  EXPECT_FALSE(std::filesystem::exists("s0.png"));
}

}  // namespace
}  // namespace slidaroo
