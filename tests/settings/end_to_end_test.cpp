// The settings commands end to end: copies of the built Demo.exe in a fresh
// folder, run as a user runs them, with standard output a pipe (plain lines).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "support/pty_session.h"
#include "support/settings_messages.h"

namespace slidaroo {
namespace {

namespace fs = std::filesystem;
using testing::PtyOptions;
using testing::PtySession;
using testing::TemporaryFolder;

using testing::kLocate;
using testing::kOutOfRange;
using testing::kReadOnly;
using testing::kTitle;

// Runs the built program in child processes and checks what it prints, how it exits and what it
// leaves on disk. The fixture puts a fresh copy in a temporary folder before a test and keeps the
// built bytes in memory as the reference to compare with afterwards. RunIn collects one run's
// output and status over pipes; tests that need a terminal use PtySession, and the concurrency
// test forks its own runs. Runs within a test usually share one copy, so what a later run should
// print depends on the changes made before it.
struct Outcome {
  int status = -1;
  std::string out, err;
};

// Runs the program in `folder` with standard input /dev/null and standard
// output and error pipes (or standard output the file `outputFile`); ends it
// if it is still running after 20 seconds.
// `fileSizeLimit` is the limit on the size of the files it writes (ulimit -f).
Outcome RunIn(const std::string& folder, const std::string& program, const std::vector<std::string>& arguments,
              const std::string& outputFile = {}, rlim_t fileSizeLimit = RLIM_INFINITY) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe");
  const pid_t pid = fork();
  if (pid == 0) {
    // The child leaves with _exit so that it does not flush stdio buffers or run exit handlers
    // inherited from the test process. 126 means the setup failed, 127 that the program could not
    // be started.
    if (chdir(folder.c_str()) != 0) _exit(126);
    const rlimit limit{fileSizeLimit, fileSizeLimit};
    // The limit is set after the fork, so it binds the child and not the test process, and it
    // stays in force across execv.
    if (fileSizeLimit != RLIM_INFINITY && setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    if (!outputFile.empty()) {
      // With an output file the child drops its write end of the pipe, so once the parent closes
      // its own, the parent reads end of file there and `out` stays empty.
      close(out[1]);
      out[1] = open(outputFile.c_str(), O_WRONLY);
    }
    dup2(out[1], 1);
    dup2(err[1], 2);
    // The copies made by dup2 stay open across execv; the originals are closed so the program does
    // not inherit spare pipe ends.
    for (int fd : {out[0], out[1], err[0], err[1], null}) close(fd);
    // execv takes non-const pointers but does not alter the strings, which makes the const_cast
    // acceptable. The list must end with a null pointer.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    setenv("TERM", "xterm-256color", 1);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // The parent has to give up its write ends, or read would never report end of file and the loop
  // would last until the deadline.
  close(out[1]);
  close(err[1]);
  Outcome result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Both pipes are watched together. Reading one to its end first could block the child on the
  // other once that pipe is full.
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  while (open > 0 && std::chrono::steady_clock::now() < deadline) {
    // The 100 ms timeout brings a silent run back to the deadline check.
    if (poll(fds, 2, 100) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      // POLLHUP counts as readable because data may still be in the pipe after the writer has
      // gone; read hands that out first and then returns 0.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        // poll skips entries with a negative descriptor, so the finished pipe sits out while the
        // other is still read.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) close(f.fd);
  // A pipe still open here means the deadline passed before the output ended.
  if (open > 0) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  // A death by signal is mapped as a shell does it: SIGKILL after the deadline gives 128 + 9 =
  // 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// A file that cannot be opened gives an empty string, not an error, which is why SetUp checks the
// built bytes for emptiness.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The mask keeps the permission, setuid, setgid and sticky bits and drops the file type, so the
// result compares directly with values such as 0750.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mode & 07777;
}

// The positions at which two files of the same length differ.
std::vector<std::size_t> Differences(const std::string& a, const std::string& b) {
  std::vector<std::size_t> at;
  // A difference in length is recorded as a failure of its own; the loop then covers just the
  // common part.
  EXPECT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) at.push_back(i);
  return at;
}

class SettingsEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    built_ = ReadAll(SLIDAROO_DEMO_EXE);
    ASSERT_FALSE(built_.empty());
    copy_ = folder_ / "Demo.exe";
    fs::copy_file(SLIDAROO_DEMO_EXE, copy_);
    // 0750 differs from the common defaults 0755 and 0644, so a replaced file that did not take
    // over the old mode shows up.
    ASSERT_EQ(::chmod(copy_.c_str(), 0750), 0);
  }

  // The copy's own program run from its folder, as ./Demo.exe.
  Outcome RunCopy(const std::vector<std::string>& arguments) { return RunIn(folder_.Path(), "./Demo.exe", arguments); }

  // Offset of the three digits that follow the first occurrence of the key: a key of seven letters
  // at 1000 gives 1007. It is looked up in the built bytes but holds for the copy too, since a
  // change keeps every position. The key must occur there, because npos plus its length would wrap
  // around to a small number.
  std::size_t DigitsOffset(const std::string& key) const { return built_.find(key) + key.size(); }

  TemporaryFolder folder_;
  // The reference bytes are set once in SetUp and must stay as built: both the comparisons and
  // DigitsOffset rely on them.
  std::string built_, copy_;
};

TEST_F(SettingsEndToEnd, ShowChangeAndShowAgainFromANewRun) {
  Outcome shown = RunCopy({"TIMEOUT"});
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(shown.out, kTitle + std::string("Current TIMEOUT setting is 30 \n"));
  EXPECT_EQ(shown.err, "");
  EXPECT_EQ(ReadAll(copy_), built_);

  // The running program changes its own file.
  Outcome changed = RunCopy({"TIMEOUT", "45"});
  EXPECT_EQ(changed.status, 0);
  EXPECT_EQ(changed.out, kTitle + std::string("Current TIMEOUT setting is 30 . . . changed to 45 \n"));
  const std::size_t digits = DigitsOffset("TIMEOUT");
  EXPECT_EQ(Differences(built_, ReadAll(copy_)), (std::vector<std::size_t>{digits + 1, digits + 2}))
      << "030 to 045 changes two digit bytes and nothing else";
  EXPECT_EQ(ReadAll(copy_).substr(digits, 3), "045");
  EXPECT_EQ(ModeOf(copy_), 0750u);
  // One entry means that no temporary file was left beside the copy.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_.Path()), fs::directory_iterator()), 1);

  // A new process can know 45 only from the file, so this shows that the change was stored.
  EXPECT_EQ(RunCopy({"TIMEOUT"}).out, kTitle + std::string("Current TIMEOUT setting is 45 \n"));
  EXPECT_EQ(RunCopy({"SCREENS", "12"}).out, kTitle + std::string("Current SCREENS setting is 9 . . . changed to 12 \n"));
  EXPECT_EQ(RunCopy({"SCREENS"}).out, kTitle + std::string("Current SCREENS setting is 12 \n"));
}

TEST_F(SettingsEndToEnd, CommandLinesAndTheirOutcome) {
  // The rows run in order on the same copy, and each builds on the one before: "timeout,5" leaves
  // 005, so the next row reports 5 as the current value. Moving or adding a row changes what the
  // rows after it must expect.
  const struct {
    std::vector<std::string> arguments;
    std::string output;  // after the title line
    // The digits in the file after the row. A row that just shows the value, or is refused,
    // repeats those of the row before.
    std::string timeoutDigits;
  } cases[] = {
      {{"timeout"}, "Current TIMEOUT setting is 30 \n", "030"},
      {{"TimeOut", "0"}, "Current TIMEOUT setting is 30 \n", "030"},
      {{"TIMEOUT", "ABC"}, "Current TIMEOUT setting is 30 \n", "030"},
      {{"TIMEOUT", "0.4"}, "Current TIMEOUT setting is 30 \n", "030"},
      {{"timeout,5"}, "Current TIMEOUT setting is 30 . . . changed to 5 \n", "005"},
      {{"/timeout/6"}, "Current TIMEOUT setting is 5 . . . changed to 6 \n", "006"},
      {{"timeout", "-7"}, "Current TIMEOUT setting is 6 . . . changed to 7 \n", "007"},
      {{"timeout\t2.5"}, "Current TIMEOUT setting is 7 . . . changed to 2 \n", "002"},
      {{"TIMEOUT", "12X"}, "Current TIMEOUT setting is 2 . . . changed to 12 \n", "012"},
      {{"TIMEOUT", "1000"}, kOutOfRange, "012"},
      {{"TIMEOUT", "1500"}, kOutOfRange, "012"},
      {{"TIMEOUT", "&HFFFF"}, kOutOfRange, "012"},
      {{"TIMEOUT=45"}, "I don't understand the command {TIMEOUT=45}.  Try DEMO HELP.\n", "012"},
      {{"foo", "7"}, "I don't understand the command {FOO}.  Try DEMO HELP.\n", "012"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    const Outcome o = RunCopy(c.arguments);
    // Refused and unknown commands also end with status 0, so the text is what tells the outcomes
    // apart.
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, kTitle + c.output);
    const std::string now = ReadAll(copy_);
    EXPECT_EQ(now.substr(DigitsOffset("TIMEOUT"), 3), c.timeoutDigits);
    // Nothing but the timeout digits ever changes.
    for (std::size_t at : Differences(built_, now))
      EXPECT_TRUE(at >= DigitsOffset("TIMEOUT") && at < DigitsOffset("TIMEOUT") + 3) << at;
  }
}

TEST_F(SettingsEndToEnd, AValueThatDoesNotFitIsAnOverflowAndTouchesNothing) {
  // 40000 is above 32767, the top of a signed 16-bit integer. 1000 fits that type and gets the
  // out-of-range message with status 0, while this value ends the run with 255 before the title is
  // printed.
  const Outcome o = RunCopy({"TIMEOUT", "40000"});
  EXPECT_EQ(o.status, 255);
  EXPECT_EQ(o.out.find("Tovik"), std::string::npos);
  EXPECT_NE((o.out + o.err).find("Overflow"), std::string::npos);
  EXPECT_EQ(ReadAll(copy_), built_);
}

TEST_F(SettingsEndToEnd, MissingAndReadOnlyFiles) {
  TemporaryFolder empty;
  // The program is started by its full path from an empty folder. It looks for Demo.exe in the
  // current folder, not for its own file, and so finds nothing.
  EXPECT_EQ(RunIn(empty.Path(), SLIDAROO_DEMO_EXE, {"SCREENS"}).out, kTitle + std::string(kLocate));
  EXPECT_EQ(RunIn(empty.Path(), SLIDAROO_DEMO_EXE, {"SCREENS", "3"}).out, kTitle + std::string(kLocate));

  // Read-only even for root: no write permission bit.
  ASSERT_EQ(::chmod(copy_.c_str(), 0555), 0);
  // 0555 keeps the read and execute bits, so the copy can still run and show its setting.
  EXPECT_EQ(RunCopy({"TIMEOUT"}).out, kTitle + std::string("Current TIMEOUT setting is 30 \n"));
  const Outcome refused = RunCopy({"TIMEOUT", "45"});
  EXPECT_EQ(refused.status, 0);
  EXPECT_EQ(refused.out, kTitle + std::string(kReadOnly));
  EXPECT_EQ(ReadAll(copy_), built_);
  EXPECT_EQ(ModeOf(copy_), 0555u);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_.Path()), fs::directory_iterator()), 1);
}

TEST_F(SettingsEndToEnd, WorksOnTheFileInTheCurrentFolderThroughALink) {
  // Another program changes the folder's Demo.exe, a link to a file elsewhere.
  TemporaryFolder other;
  // A rename works only within one file system, so both temporary folders have to be on the same
  // one.
  fs::rename(copy_, other / "slidaroo");
  fs::create_symlink(other / "slidaroo", copy_);
  const Outcome o = RunIn(folder_.Path(), SLIDAROO_DEMO_EXE, {"SCREENS", "3"});
  EXPECT_EQ(o.out, kTitle + std::string("Current SCREENS setting is 9 . . . changed to 3 \n"));
  // Renaming a new file over the link itself would leave a regular file here and the old digits in
  // the target, so the link, the target's digits and its mode are all checked.
  EXPECT_TRUE(fs::is_symlink(copy_));
  EXPECT_EQ(ReadAll(other / "slidaroo").substr(DigitsOffset("SCREENS"), 3), "003");
  EXPECT_EQ(ModeOf(other / "slidaroo"), 0750u);
  EXPECT_EQ(ReadAll(SLIDAROO_DEMO_EXE), built_);
}

TEST_F(SettingsEndToEnd, OutputThatCannotBeWrittenEndsTheRunAsAFailure) {
  // The four command lines end in different messages: a shown value, a change, an unknown command
  // and a value out of range.
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"TIMEOUT"}, {"SCREENS", "12"}, {"FOO"}, {"TIMEOUT", "1000"}}) {
    SCOPED_TRACE(words[0] + (words.size() > 1 ? " " + words[1] : ""));
    // /dev/full can be opened, but writes to it fail with ENOSPC, which is the source of the "No
    // space left on device" text. Standard error is still a pipe, so the report can be read.
    const Outcome o = RunIn(folder_.Path(), "./Demo.exe", words, "/dev/full");
    EXPECT_EQ(o.status, 255);
    EXPECT_EQ(o.err, "Slidaroo could not write its output: No space left on device.\n");
  }
  // Output that can be written ends as always.
  EXPECT_EQ(RunIn(folder_.Path(), "./Demo.exe", {"TIMEOUT"}, "/dev/null").status, 0);
}

// Many changes of both settings at once, each its own run of the copy: every
// one that said "changed to" is in the file's history. Each run's old value is
// the value a run before it wrote, and the values chain from the built one to
// the one the file ends with, each link once.
TEST_F(SettingsEndToEnd, ConcurrentChangesOfBothSettingsLoseNone) {
  constexpr int kRunsPerKey = 12;
  TemporaryFolder outputs;
  // A starting gate: the children block reading this pipe, to which nothing is written, until its
  // last write end is closed.
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  struct Run {
    pid_t pid;
    std::string key;
    int value;
    std::string output;
  };
  std::vector<Run> runs;
  for (int i = 0; i < kRunsPerKey; ++i) {
    for (const std::string key : {"TIMEOUT", "SCREENS"}) {
      // The values run from 100 to 111 and from 200 to 211. They are distinct, differ from the
      // built 30 and 9, and have three digits, so they match the file without padding.
      const int value = (key == "TIMEOUT" ? 100 : 200) + i;
      const std::string output = outputs / (key + std::to_string(value));
      const pid_t pid = fork();
      if (pid == 0) {
        // Each child must close its inherited write end, or it would hold the gate shut for itself
        // and the others.
        close(start[1]);
        char go;
        // End of file returns 0 and is the signal to go; only a negative result is an error.
        if (read(start[0], &go, 1) < 0) _exit(126);  // all start together, when the pipe closes
        if (chdir(folder_.Path().c_str()) != 0) _exit(126);
        // The output goes to files in a separate folder, so no one has to drain pipes and the
        // count of entries beside the copy stays meaningful.
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        dup2(out, 1);
        dup2(out, 2);
        const std::string number = std::to_string(value);
        execl("./Demo.exe", "./Demo.exe", key.c_str(), number.c_str(), static_cast<char*>(nullptr));
        _exit(127);
      }
      runs.push_back({pid, key, value, output});
    }
  }
  close(start[0]);
  // This closes the last write end once the children have closed theirs, and so releases them.
  close(start[1]);
  // Every run is waited for before the file is read, so the bytes compared below are final.
  for (const Run& run : runs) {
    int status = 0;
    waitpid(run.pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << run.key << " " << run.value;
  }

  const std::string now = ReadAll(copy_);
  for (const std::string key : {"TIMEOUT", "SCREENS"}) {
    SCOPED_TRACE(key);
    std::map<int, int> nextOf;  // old value -> the value that replaced it
    for (const Run& run : runs) {
      if (run.key != key) continue;
      const std::string text = ReadAll(run.output);
      const std::string head = kTitle + std::string("Current ") + key + " setting is ";
      // rfind with position 0 tests whether the text starts with the head.
      ASSERT_EQ(text.rfind(head, 0), 0u) << text;
      std::istringstream rest(text.substr(head.size()));
      int old = -1;
      std::string dots1, dots2, dots3, changed, to;
      int value = -1;
      // For "30 . . . changed to 104" this reads 30, three dots, two words and 104. A run that
      // changed nothing leaves the words empty and fails the next check.
      rest >> old >> dots1 >> dots2 >> dots3 >> changed >> to >> value;
      ASSERT_EQ(changed + " " + to, "changed to") << text;
      EXPECT_EQ(value, run.value);
      // emplace refuses a key it already holds, so two runs that both started from the same old
      // value are caught here.
      EXPECT_TRUE(nextOf.emplace(old, value).second) << "two changes both replaced " << old << ": one was lost";
    }
    int value = key == "TIMEOUT" ? 30 : 9;
    // Follows the chain from the built value, for example 30 to 104, then from 104 to whatever
    // replaced it. No run writes the starting value and the new values are distinct, so the walk
    // cannot loop, and twelve steps use all twelve links.
    for (int step = 0; step < kRunsPerKey; ++step) {
      ASSERT_TRUE(nextOf.count(value)) << "no change replaced " << value;
      value = nextOf[value];
    }
    EXPECT_EQ(now.substr(DigitsOffset(key), 3), std::to_string(value)) << "the file does not end with the last change";
  }
  for (std::size_t at : Differences(built_, now)) {
    const bool inDigits = (at >= DigitsOffset("TIMEOUT") && at < DigitsOffset("TIMEOUT") + 3) ||
                          (at >= DigitsOffset("SCREENS") && at < DigitsOffset("SCREENS") + 3);
    EXPECT_TRUE(inDigits) << at;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_.Path()), fs::directory_iterator()), 1);
}

// A copy over the file size limit (ulimit -f) fails its write instead of
// killing the run: the read-only message, the old file, nothing left.
TEST_F(SettingsEndToEnd, AChangeOverTheFileSizeLimitFailsAndLeavesNothing) {
  // Half the size makes sure that a full copy cannot be written.
  const rlim_t limit = built_.size() / 2;
  const Outcome o = RunIn(folder_.Path(), "./Demo.exe", {"TIMEOUT", "45"}, {}, limit);
  // A write past the limit raises SIGXFSZ, whose default action ends the process; status 0 shows
  // that the run survived it.
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, kTitle + std::string("Current TIMEOUT setting is 30 \n") + kReadOnly);
  EXPECT_EQ(ReadAll(copy_), built_);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_.Path()), fs::directory_iterator()), 1);
}

// Extended attributes and file capabilities stay with the new file.
TEST_F(SettingsEndToEnd, AChangeKeepsExtendedAttributesAndFileCapabilities) {
  // Holds just the attributes that could be set here, so the test adapts to the file system and
  // the user's rights.
  std::map<std::string, std::string> attributes;
  auto set = [&](const std::string& name, const std::string& value) {
    if (::setxattr(copy_.c_str(), name.c_str(), value.data(), value.size(), 0) == 0) attributes[name] = value;
  };
  set("user.slidaroo.show", "open day");
  // cap_net_bind_service, permitted and effective.
  vfs_cap_data capability{};
  capability.magic_etc = VFS_CAP_REVISION_2 | VFS_CAP_FLAGS_EFFECTIVE;
  // CAP_NET_BIND_SERVICE is 10, so the bit is 1 << 10 = 1024. Numbers below 32 belong in the first
  // data word. The length passed to setxattr must fit the revision in magic_etc, or the kernel
  // rejects the value.
  capability.data[0].permitted = 1u << CAP_NET_BIND_SERVICE;
  const std::string capabilities = "security.capability";
  set(capabilities, std::string(reinterpret_cast<const char*>(&capability), XATTR_CAPS_SZ_2));
  if (attributes.empty()) GTEST_SKIP() << "this file system keeps no extended attributes";
  if (!attributes.count(capabilities)) {
    std::fprintf(stderr, "note: file capabilities cannot be set here (not root); only user attributes are checked\n");
  }
  auto read = [&](const std::string& name) {
    std::string value(256, '\0');
    const ssize_t n = ::getxattr(copy_.c_str(), name.c_str(), value.data(), value.size());
    // A missing attribute becomes a text of its own, so a loss shows as a readable mismatch.
    return n < 0 ? std::string("(none)") : value.substr(0, static_cast<std::size_t>(n));
  };
  std::map<std::string, std::string> before;
  // The values are read back before the change, so both sides of the later comparison come from
  // getxattr.
  for (const auto& [name, value] : attributes) before[name] = read(name);

  struct stat old {};
  ASSERT_EQ(::stat(copy_.c_str(), &old), 0);
  const Outcome o = RunCopy({"TIMEOUT", "45"});
  EXPECT_EQ(o.out, kTitle + std::string("Current TIMEOUT setting is 30 . . . changed to 45 \n"));
  struct stat now {};
  ASSERT_EQ(::stat(copy_.c_str(), &now), 0);
  // A write in place would keep the attributes without any copying, so a new inode is needed for
  // the check to mean something.
  EXPECT_NE(now.st_ino, old.st_ino) << "the file was not replaced";
  EXPECT_EQ(now.st_mode & 07777, 0750u);
  for (const auto& [name, value] : before) EXPECT_EQ(read(name), value) << name;
}

// A sparse Demo.exe stays sparse: the copy holds the same data and no more
// blocks than the original.
TEST_F(SettingsEndToEnd, AChangeKeepsTheHolesOfASparseFile) {
  constexpr off_t kHole = 1LL << 30;
  const std::string tail(4096, 'z');
  {
    const int fd = open(copy_.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    // Writing past the end lengthens the file and leaves 1 GiB unallocated between the program and
    // the tail.
    ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(built_.size()) + kHole),
              static_cast<ssize_t>(tail.size()));
    close(fd);
  }
  struct stat old {};
  ASSERT_EQ(::stat(copy_.c_str(), &old), 0);
  const Outcome o = RunCopy({"SCREENS", "12"});
  EXPECT_EQ(o.out, kTitle + std::string("Current SCREENS setting is 9 . . . changed to 12 \n"));
  struct stat now {};
  ASSERT_EQ(::stat(copy_.c_str(), &now), 0);
  EXPECT_NE(now.st_ino, old.st_ino);
  EXPECT_EQ(now.st_size, old.st_size);
  // st_blocks counts units of 512 bytes. The allowance of 16 is 8 KiB, while a filled hole would
  // add 2,097,152 blocks.
  EXPECT_LE(now.st_blocks, old.st_blocks + 16) << "the holes were filled: " << now.st_blocks * 512 << " bytes";
  // Only the two ends and a few bytes in the middle are read, since ReadAll would pull the whole
  // gigabyte into memory.
  std::string head(built_.size(), '\0'), end(tail.size(), '\0');
  const int fd = open(copy_.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(pread(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
  EXPECT_EQ(pread(fd, end.data(), end.size(), static_cast<off_t>(built_.size()) + kHole),
            static_cast<ssize_t>(end.size()));
  char middle[8];
  EXPECT_EQ(pread(fd, middle, sizeof middle, static_cast<off_t>(built_.size()) + kHole / 2), 8);
  close(fd);
  EXPECT_EQ(Differences(built_, head).size(), 2u) << "009 to 012: two bytes";
  EXPECT_EQ(head.substr(DigitsOffset("SCREENS"), 3), "012");
  EXPECT_EQ(end, tail);
  EXPECT_EQ(std::string(middle, 8), std::string(8, '\0'));
}

// Ctrl-C or SIGTERM while a show or a change searches a 50 GB sparse
// Demo.exe (a search that takes tens of seconds), or while a change waits
// for another change's lock: the run ends at once with 128 + the signal, the
// title line already on the screen, the terminal handed back, and the file
// untouched with nothing beside it.
TEST_F(SettingsEndToEnd, ASignalEndsLongWorkAtOnceAndTouchesNothing) {
  constexpr off_t kLength = 50LL << 30;
  struct Case {
    const char* name;
    std::vector<std::string> words;
    bool lockHeld;  // another change holds the lock
    int signal;
  };
  const Case cases[] = {
      {"show, Ctrl-C", {"TIMEOUT"}, false, SIGINT},
      {"show, SIGTERM", {"TIMEOUT"}, false, SIGTERM},
      {"change, Ctrl-C", {"TIMEOUT", "45"}, false, SIGINT},
      {"change, SIGTERM", {"SCREENS", "12"}, false, SIGTERM},
      {"change waiting for the lock, SIGTERM", {"TIMEOUT", "45"}, true, SIGTERM},
  };
  const std::string demo = folder_ / "Demo.exe";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(demo);
    {
      const int fd = open(demo.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0750);
      ASSERT_GE(fd, 0);
      // Both records sit in the last 20 bytes, so a search from the start has to cross the whole
      // hole before it meets either.
      ASSERT_EQ(pwrite(fd, "TIMEOUT030SCREENS009", 20, kLength - 20), 20);
      close(fd);
    }
    struct stat before {};
    ASSERT_EQ(::stat(demo.c_str(), &before), 0);
    // A flock belongs to the open file description, so this descriptor competes with the one the
    // run opens.
    const int holder = c.lockHeld ? open(demo.c_str(), O_RDONLY) : -1;
    if (c.lockHeld) {
      ASSERT_EQ(flock(holder, LOCK_EX), 0);
    }

    // Demo.exe is now just a hole and 20 bytes and cannot be executed, so the built program is run
    // on it.
    std::vector<std::string> argv{SLIDAROO_DEMO_EXE};
    argv.insert(argv.end(), c.words.begin(), c.words.end());
    PtyOptions options;
    options.workingDirectory = folder_.Path();
    PtySession run(argv, options);
    ASSERT_TRUE(run.WaitForText("working . . .", 20)) << "the title line is not on the screen while the search runs";
    run.Drain(0.3);
    // A run that had already ended would prove nothing about the signal.
    ASSERT_FALSE(run.WaitForExit(0.01)) << "the work ended before the signal";
    const auto sent = std::chrono::steady_clock::now();
    run.Signal(c.signal);
    const auto status = run.WaitForExit(20);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    // The lock is released after the wait, so the run cannot have ended by getting it.
    if (holder >= 0) close(holder);
    ASSERT_TRUE(status.has_value());
    // 130 for SIGINT and 143 for SIGTERM.
    EXPECT_EQ(*status, 128 + c.signal);
    // The whole search takes tens of seconds; this leaves room for a loaded machine.
    EXPECT_LT(seconds, 3.0) << "the run went on after the signal";
    std::fprintf(stderr, "note: %s ended %.3f s after the signal\n", c.name, seconds);
    EXPECT_TRUE(run.InLineModeWithEcho());
    EXPECT_FALSE(run.Screen().Contains("changed to"));

    struct stat after {};
    ASSERT_EQ(::stat(demo.c_str(), &after), 0);
    // The same inode, length and block count show that the file was neither replaced nor filled
    // in.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_size, kLength);
    EXPECT_EQ(after.st_blocks, before.st_blocks);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_.Path()), fs::directory_iterator()), 1);
  }
}

TEST_F(SettingsEndToEnd, HelpShowsTheInformationPageInATerminalBigEnough) {
  // The second command line shows that a slash, lower case and a trailing number make no
  // difference.
  for (const std::vector<std::string>& words : {std::vector<std::string>{"HELP"}, {"/help", "7"}}) {
    SCOPED_TRACE(words[0]);
    std::vector<std::string> argv{"./Demo.exe"};
    argv.insert(argv.end(), words.begin(), words.end());
    PtyOptions options;
    options.workingDirectory = folder_.Path();
    PtySession page(argv, options);
    ASSERT_TRUE(page.WaitForText("Demo TimeOut 30"));
    page.Send("x");
    EXPECT_EQ(page.WaitForExit(), 0);
    EXPECT_EQ(ReadAll(copy_), built_);
  }

  PtyOptions small;
  // Four rows short of the 24 the page needs; the width stays at the default.
  small.rows = 20;
  small.workingDirectory = folder_.Path();
  PtySession refused({"./Demo.exe", "HELP"}, small);
  // The page waits for the terminal to grow; Esc gives up.
  ASSERT_TRUE(refused.WaitForText("Needs 80 columns and 24 rows, has 80 and 20"));
  refused.Send("\x1b");
  EXPECT_EQ(refused.WaitForExit(), 255);
  EXPECT_FALSE(refused.Screen().Contains("Tovik")) << "nothing but the one line about the size";
}

TEST_F(SettingsEndToEnd, ARewrittenCopyRunsWithItsNewValues) {
  // Screens 0 and 1 play; screen 2 has no known length and would end the run
  // with the failure report. With the digits rewritten to a highest screen of
  // 1 and no wait, the demo ends at once with the success report.
  for (const char* name : {"s0.scp", "s1.scp"}) std::ofstream(folder_ / name, std::ios::binary) << std::string(4000, 'A');
  std::ofstream(folder_ / "s2.scp", std::ios::binary) << "not a screen";
  auto runWith = [&](const std::string& screens) {
    std::string bytes = built_;
    // Three characters replace three, so the offsets taken from the built bytes still hold for the
    // second replacement.
    bytes.replace(DigitsOffset("TIMEOUT"), 3, "000");
    bytes.replace(DigitsOffset("SCREENS"), 3, screens);
    // Truncating the existing file keeps its 0750 mode, so it can still be executed. The session
    // before must have ended, because Linux refuses to open a running program's file for writing.
    std::ofstream(copy_, std::ios::binary | std::ios::trunc) << bytes;
    PtyOptions options;
    options.workingDirectory = folder_.Path();
    PtySession session({copy_}, options);
    const auto status = session.WaitForExit(20);
    std::string text;
    for (int row = 0; row < session.Screen().Rows(); ++row) text += session.Screen().RowText(row) + "\n";
    return std::make_pair(status, text);
  };
  const auto [statusAtOne, screenAtOne] = runWith("001");
  EXPECT_EQ(statusAtOne, 0);
  EXPECT_NE(screenAtOne.find("completed successfully."), std::string::npos) << screenAtOne;
  const auto [statusAtTwo, screenAtTwo] = runWith("002");
  // The failure report also ends with status 0, so the text on the screen is what separates the
  // two runs.
  EXPECT_EQ(statusAtTwo, 0);
  EXPECT_NE(screenAtTwo.find("unable to proceed."), std::string::npos) << screenAtTwo;
}

}  // namespace
}  // namespace slidaroo
