// Injected faults through the file layer: every open, read, write, flush,
// rename, lock, copy in the kernel, search for data, lengthening, naming of
// the unnamed copy and extended attribute call that loading a screen file,
// showing a setting, changing a setting and the atomic replace make is failed
// in turn (EIO, ENOSPC, EACCES, EROFS), cut short, or ended early. Each run
// must give one of its messages and outcomes, and leave Demo.exe byte for
// byte the old file or the new one, with its mode and extended attributes and
// nothing beside it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "runtime/error_trap.h"
#include "runtime/file_access.h"
#include "console/console.h"
#include "console/headless_backend.h"
#include "playback/display.h"
#include "playback/playback_state.h"
#include "playback/screen_files.h"
#include "playback/screen_image.h"
#include "settings/settings_commands.h"
#include "support/pty_session.h"
#include "support/settings_messages.h"

namespace slidaroo {
namespace {

namespace fs = std::filesystem;
using testing::TemporaryFolder;

enum class Step { Open, Read, Write, Flush, Rename, Lock, Copy, Seek, Truncate, Link, Attribute };
constexpr std::array kSteps = {Step::Open, Step::Read, Step::Write, Step::Flush,    Step::Rename,   Step::Lock,
                               Step::Copy, Step::Seek, Step::Truncate, Step::Link, Step::Attribute};
const char* NameOf(Step s) {
  static const std::map<Step, const char*> names = {
      {Step::Open, "open"},         {Step::Read, "read"},         {Step::Write, "write"}, {Step::Flush, "flush"},
      {Step::Rename, "rename"},     {Step::Lock, "lock"},         {Step::Copy, "copy"},   {Step::Seek, "seek"},
      {Step::Truncate, "truncate"}, {Step::Link, "link"},         {Step::Attribute, "attribute"}};
  return names.at(s);
}

// An open that makes a new file: by name, or unnamed in a directory.
bool CreatesAFile(int flags) { return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }
bool OpensADirectory(int flags) { return (flags & O_DIRECTORY) != 0 && (flags & O_TMPFILE) != O_TMPFILE; }

// How a call fails: an error number, or a transfer cut to half its size (not a
// failure: the caller must go on), or a transfer that moves nothing (a read at
// an early end of file).
constexpr int kHalfTransfer = -1;
constexpr int kNothingMoved = -2;
struct Failure {
  int how;
  const char* name;
};
constexpr std::array kFailures = {Failure{EIO, "EIO"}, Failure{ENOSPC, "ENOSPC"}, Failure{EACCES, "EACCES"},
                                  Failure{EROFS, "EROFS"}, Failure{kHalfTransfer, "half transfer"},
                                  Failure{kNothingMoved, "nothing moved"}};
bool IsTransfer(Step s) { return s == Step::Read || s == Step::Write || s == Step::Copy; }

// Counts the calls of each step and fails the chosen one. Where the fault
// fell is recorded, since what a sound program does depends on it: a failed
// flush of the directory is harmless, a refused new file falls back to a write
// in place.
class FaultInjector {
 public:
  struct Hit {
    bool applied = false;
    bool onDirectory = false;   // the open or the flush of the folder
    bool onNewFile = false;     // the creation of the new copy (unnamed or exclusive)
    bool firstOpen = false;     // the first open of the run
    bool noEffect = false;      // the call would have failed or ended alike
  };

  explicit FaultInjector(FileSystemCalls real) : real_(std::move(real)) {}

  // Fails the index-th call (0-based) of the step; index -1 fails nothing.
  void Arm(Step step, int index, Failure failure) {
    step_ = step;
    index_ = index;
    failure_ = failure;
    counts_.clear();
    directories_.clear();
    hit_ = {};
  }
  // Every creation of a file fails with EACCES, as in a folder that refuses new files.
  void RefuseNewFiles(bool refuse) { refuseNewFiles_ = refuse; }

  int Count(Step step) const { return counts_.count(step) ? counts_.at(step) : 0; }
  const Hit& Result() const { return hit_; }

  void Install(FileSystemCalls& calls) {
    calls = real_;
    calls.open = [this](const char* path, int flags, mode_t mode) {
      const bool first = Count(Step::Open) == 0;
      if (Next(Step::Open)) {
        hit_.onDirectory = OpensADirectory(flags);
        hit_.onNewFile = CreatesAFile(flags);
        hit_.firstOpen = first;
        return Fail<int>();
      }
      if (refuseNewFiles_ && CreatesAFile(flags)) {
        errno = EACCES;
        return -1;
      }
      const int fd = real_.open(path, flags, mode);
      if (fd >= 0 && OpensADirectory(flags)) directories_.insert(fd);
      return fd;
    };
    calls.read = [this](int fd, void* b, std::size_t n) {
      return Next(Step::Read) ? Transfer(n, [&](std::size_t m) { return real_.read(fd, b, m); }) : real_.read(fd, b, n);
    };
    calls.pread = [this](int fd, void* b, std::size_t n, off_t o) {
      if (!Next(Step::Read)) return real_.pread(fd, b, n, o);
      // A read at the end of the file moves nothing anyway.
      if (failure_.how == kNothingMoved && real_.pread(fd, b, n, o) == 0) hit_.noEffect = true;
      return Transfer(n, [&](std::size_t m) { return real_.pread(fd, b, m, o); });
    };
    calls.write = [this](int fd, const void* b, std::size_t n) {
      return Next(Step::Write) ? Transfer(n, [&](std::size_t m) { return real_.write(fd, b, m); })
                               : real_.write(fd, b, n);
    };
    calls.pwrite = [this](int fd, const void* b, std::size_t n, off_t o) {
      return Next(Step::Write) ? Transfer(n, [&](std::size_t m) { return real_.pwrite(fd, b, m, o); })
                               : real_.pwrite(fd, b, n, o);
    };
    calls.fsync = [this](int fd) {
      if (!Next(Step::Flush)) return real_.fsync(fd);
      hit_.onDirectory = directories_.count(fd) != 0;
      return Fail<int>();
    };
    calls.close = [this](int fd) {
      directories_.erase(fd);
      return real_.close(fd);
    };
    calls.rename = [this](const char* from, const char* to) {
      return Next(Step::Rename) ? Fail<int>() : real_.rename(from, to);
    };
    calls.flock = [this](int fd, int operation) { return Next(Step::Lock) ? Fail<int>() : real_.flock(fd, operation); };
    calls.access = [this](const char* path, int mode) { return Next(Step::Open) ? Fail<int>() : real_.access(path, mode); };
    calls.copyFileRange = [this](int from, off_t* fromOffset, int to, off_t* toOffset, std::size_t n) {
      if (!Next(Step::Copy)) return real_.copyFileRange(from, fromOffset, to, toOffset, n);
      return Transfer(n, [&](std::size_t m) { return real_.copyFileRange(from, fromOffset, to, toOffset, m); });
    };
    calls.lseek = [this](int fd, off_t offset, int whence) {
      return Next(Step::Seek) ? Fail<off_t>() : real_.lseek(fd, offset, whence);
    };
    calls.ftruncate = [this](int fd, off_t length) {
      return Next(Step::Truncate) ? Fail<int>() : real_.ftruncate(fd, length);
    };
    calls.linkat = [this](int fromDirectory, const char* from, int toDirectory, const char* to, int flags) {
      return Next(Step::Link) ? Fail<int>() : real_.linkat(fromDirectory, from, toDirectory, to, flags);
    };
    calls.flistxattr = [this](int fd, char* names, std::size_t n) {
      return Next(Step::Attribute) ? Fail<ssize_t>() : real_.flistxattr(fd, names, n);
    };
    calls.fgetxattr = [this](int fd, const char* name, void* value, std::size_t n) {
      return Next(Step::Attribute) ? Fail<ssize_t>() : real_.fgetxattr(fd, name, value, n);
    };
    calls.fsetxattr = [this](int fd, const char* name, const void* value, std::size_t n) {
      return Next(Step::Attribute) ? Fail<int>() : real_.fsetxattr(fd, name, value, n);
    };
  }

 private:
  // Counts a call; true when it is the one to fail.
  bool Next(Step step) {
    const int n = counts_[step]++;
    if (step != step_ || n != index_) return false;
    hit_.applied = true;
    return true;
  }
  template <typename T>
  T Fail() {
    errno = failure_.how;
    return T{-1};
  }
  template <typename Call>
  ssize_t Transfer(std::size_t size, Call call) {
    if (failure_.how == kNothingMoved) return 0;
    if (failure_.how == kHalfTransfer) return call(std::max<std::size_t>(1, size / 2));
    return Fail<ssize_t>();
  }

  FileSystemCalls real_;
  Step step_ = Step::Open;
  int index_ = -1;
  Failure failure_{EIO, "EIO"};
  bool refuseNewFiles_ = false;
  std::map<Step, int> counts_;
  std::set<int> directories_;
  Hit hit_;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> Entries() {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(".")) names.insert(e.path().filename().string());
  return names;
}

class FaultInjection : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    fs::current_path(folder_.Path());
    saved_ = FileCalls();
    ResetErrorTrap();
  }
  void TearDown() override {
    FileCalls() = saved_;
    CloseAllFiles();
    ResetErrorTrap();
    fs::current_path(previous_);
  }

  // Every fault the matrix holds for a run: each step, each of its calls
  // (counted in a run without a fault, at most `perStep` of them spread out
  // over the run), each failure that fits the step.
  struct Case {
    Step step;
    int index;
    Failure failure;
  };
  std::vector<Case> Matrix(const std::function<void()>& run, int perStep = 1000) {
    injector_.Arm(Step::Open, -1, kFailures[0]);
    injector_.Install(FileCalls());
    run();
    FileCalls() = saved_;
    std::vector<Case> cases;
    for (Step step : kSteps) {
      const int count = injector_.Count(step);
      std::set<int> indices;
      for (int k = 0; k < std::min(count, perStep); ++k)
        indices.insert(count <= perStep ? k : static_cast<int>(static_cast<long>(k) * (count - 1) / (perStep - 1)));
      for (int index : indices)
        for (const Failure& f : kFailures)
          if (f.how >= 0 || IsTransfer(step)) cases.push_back({step, index, f});
    }
    return cases;
  }

  // Runs a settings command to its end; what it wrote after the title line.
  std::string Command(const std::string& word, std::int16_t value) {
    HeadlessBackend backend(HeadlessBackend::Options{.stream = true});
    StartConsole(backend);
    try {
      SettingCommand(word, value);
    } catch (const ProgramEnd&) {
    }
    const std::string title = " Tovik Slidaroo v1.00  working . . . \n";
    std::string text = backend.StreamText();
    EXPECT_EQ(text.rfind(title, 0), 0u) << text;
    return text.substr(std::min(title.size(), text.size()));
  }

  TemporaryFolder folder_;
  fs::path previous_;
  FileSystemCalls saved_;
  FaultInjector injector_{RealFileCalls()};
};

using testing::kLocate;
using testing::kReadOnly;
const std::string kShown = "Current TIMEOUT setting is 30 \n";
const std::string kChanged = "Current TIMEOUT setting is 30 . . . changed to 45 \n";
const std::string kShownThenReadOnly = "Current TIMEOUT setting is 30 \n" + std::string(kReadOnly);

// A Demo.exe of many search windows and several copy blocks, its record far in.
std::string Executable() {
  std::string bytes(150'000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131 + i / 257) & 0xFF);
  bytes.replace(70'000, 10, "TIMEOUT030");
  bytes.replace(120'000, 10, "SCREENS009");
  return bytes;
}

TEST_F(FaultInjection, EverySettingsFaultLeavesDemoExeWholeAndSaysWhatHappened) {
  const std::string before = Executable();
  std::string after = before;
  after.replace(70'007, 3, "045");
  // An extended attribute that the replace must carry over, where the file
  // system keeps them.
  const std::string attribute = "kept across the replace";
  auto place = [&] {
    ::unlink("Demo.exe");
    std::ofstream("Demo.exe", std::ios::binary | std::ios::trunc) << before;
    ASSERT_EQ(::chmod("Demo.exe", 0750), 0);
    ::setxattr("Demo.exe", "user.slidaroo", attribute.data(), attribute.size(), 0);
  };
  auto attributeOf = [](const char* path) {
    char value[64];
    const ssize_t n = ::getxattr(path, "user.slidaroo", value, sizeof value);
    return n < 0 ? std::string("(none)") : std::string(value, static_cast<std::size_t>(n));
  };

  struct Scenario {
    const char* name;
    bool change;
    bool refuseNewFiles;  // the folder refuses the new copy: the digits go in place
  };
  for (const Scenario& scenario : {Scenario{"show", false, false}, Scenario{"change by replace", true, false},
                                   Scenario{"change in place", true, true}}) {
    SCOPED_TRACE(scenario.name);
    injector_.RefuseNewFiles(scenario.refuseNewFiles);
    auto run = [&] { return Command("TIMEOUT", scenario.change ? 45 : 0); };
    place();
    const std::string attributeBefore = attributeOf("Demo.exe");
    const auto cases = Matrix([&] { run(); });
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(NameOf(c.step)) + " #" + std::to_string(c.index) + " " + c.failure.name);
      place();
      injector_.Arm(c.step, c.index, c.failure);
      injector_.Install(FileCalls());
      const std::string output = run();
      FileCalls() = saved_;
      const auto hit = injector_.Result();
      ASSERT_TRUE(hit.applied);

      const std::string file = ReadAll("Demo.exe");
      ASSERT_TRUE(file == before || file == after) << "Demo.exe is neither the old file nor the new one";
      EXPECT_EQ(Entries(), std::set<std::string>{"Demo.exe"}) << "a file left beside Demo.exe";
      struct stat st {};
      ASSERT_EQ(::stat("Demo.exe", &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0750u);
      EXPECT_EQ(attributeOf("Demo.exe"), attributeBefore);

      // A cut transfer is no failure; neither is a folder that cannot be
      // flushed after the rename, nor a folder that refuses the new copy
      // while the file itself can be written.
      const bool harmless = c.failure.how == kHalfTransfer || hit.onDirectory || hit.noEffect ||
                            (hit.onNewFile && (c.failure.how == EACCES || c.failure.how == EROFS ||
                                               c.failure.how == ENOSPC));
      const std::string success = scenario.change ? kChanged : kShown;
      if (harmless) {
        EXPECT_EQ(output, success);
      } else if (hit.firstOpen) {
        EXPECT_EQ(output, kLocate);
      } else if (c.step == Step::Read && output.empty()) {
        // The window holding the record could not be read: the record counts
        // as not found, and nothing is shown or written.
        EXPECT_EQ(file, before);
      } else if (scenario.change) {
        EXPECT_TRUE(output == kReadOnly || output == kShownThenReadOnly) << output;
      } else {
        // Showing reads only: a failed read before the record's window
        // does not hide the record.
        EXPECT_TRUE(output == kShown) << output;
      }
      if (output == kChanged) {
        EXPECT_EQ(file, after);
      } else if (!scenario.refuseNewFiles) {
        EXPECT_EQ(file, before) << "a failed replace changed Demo.exe";
      }
    }
  }
  injector_.RefuseNewFiles(false);
}

TEST_F(FaultInjection, EveryScreenFileFaultKeepsWholeCellsAndIsRecorded) {
  struct Format {
    std::size_t length;
    int perStep;  // a spread of the reads, when there are many
  };
  for (const Format format : {Format{4000, 1000}, Format{2648, 12}}) {
    SCOPED_TRACE(format.length);
    std::string bytes(format.length, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0x80 | (i * 7 % 127));
    std::ofstream("s1.scp", std::ios::binary | std::ios::trunc) << bytes;

    std::array<std::uint8_t, kImageBytes> old{};
    for (std::size_t i = 0; i < old.size(); ++i) old[i] = static_cast<std::uint8_t>(i % 0x7F);
    HeadlessBackend backend;
    auto load = [&] {
      backend = HeadlessBackend();
      StartConsole(backend);
      ResetErrorTrap();
      Playback.ScreenImage = old;
      return LoadScreenFile("s1");
    };
    ASSERT_EQ(load(), LoadOutcome::Loaded);
    const auto loaded = Playback.ScreenImage;

    for (const Case& c : Matrix([&] { load(); }, format.perStep)) {
      SCOPED_TRACE(std::string(NameOf(c.step)) + " #" + std::to_string(c.index) + " " + c.failure.name);
      injector_.Arm(c.step, c.index, c.failure);
      injector_.Install(FileCalls());
      const LoadOutcome outcome = load();
      FileCalls() = saved_;
      ASSERT_TRUE(injector_.Result().applied);
      if (c.failure.how != kHalfTransfer) {
        EXPECT_EQ(ErrorFlag, -1) << "a failure went unrecorded";
      }
      if (c.step == Step::Open) {
        EXPECT_EQ(outcome, LoadOutcome::Skipped);
        EXPECT_EQ(Playback.ScreenImage, old);
        EXPECT_TRUE(backend.EventsOf(ConsoleOp::WriteText).empty()) << "a skipped file wrote something";
        continue;
      }
      EXPECT_EQ(outcome, LoadOutcome::Loaded);
      EXPECT_EQ(backend.EventsOf(ConsoleOp::WriteText).size(), 1u) << "only the empty line";
      if (c.failure.how == kHalfTransfer) {
        EXPECT_EQ(Playback.ScreenImage, loaded);
        continue;
      }
      for (std::size_t cell = 0; cell < Playback.ScreenImage.size(); cell += 2) {
        const bool wasOld = Playback.ScreenImage[cell] == old[cell] && Playback.ScreenImage[cell + 1] == old[cell + 1];
        const bool isNew = Playback.ScreenImage[cell] == loaded[cell] && Playback.ScreenImage[cell + 1] == loaded[cell + 1];
        ASSERT_TRUE(wasOld || isNew) << "cell " << cell / 2 << " is half old, half new";
      }
    }
  }
}

}  // namespace
}  // namespace slidaroo
