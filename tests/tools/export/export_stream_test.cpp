// The exports written as they are made: bounded by --max-size, leaving no file
// when they stop; out of memory or of disk, one line and status 1; and the
// same bytes as when each was gathered whole before it was written.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "support/export_test_support.h"
#include "support/pty_session.h"

namespace slidaroo {
namespace {

using namespace export_testing;
using testing::TemporaryFolder;

std::set<std::string> EntriesOf(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

std::size_t Lines(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

// The exports of the sample show, each far larger than 10 KiB.
// A video on standard output is told its kind; under --max-size the videos
// are of a show of 3 seconds a screen, made in a few seconds.
struct Export {
  std::string command, file;
  std::vector<std::string> toStandardOutput = {"-o", "-"};
  std::vector<std::string> limited = {};
};
const std::vector<Export> kExports = {{"html", "show.html"},
                                      {"cast", "show.cast"},
                                      {"gif", "show.gif"},
                                      {"video", "show.webm", {"-o", "-", "--format", "webm"}, {"--timeout", "3"}},
                                      {"video", "show.mp4", {"-o", "-", "--format", "mp4"}, {"--timeout", "3"}}};

TEST(ExportLimits, AnOutputPastMaxSizeStopsWithOneLineAndLeavesNoFile) {
  for (const Export& e : kExports) {
    SCOPED_TRACE(e.file);
    TemporaryFolder folder;
    const std::string out = folder / e.file;
    for (const std::string size : {"10K", "10240", "1m"}) {
      slidekit::ToolIo io;
      std::vector<std::string> arguments{e.command, kSampleShow, "-o", out, "--max-size", size};
      arguments.insert(arguments.end(), e.limited.begin(), e.limited.end());
      // At 1 MiB only the GIF at scale 2 is too large.
      const bool fits = size == "1m" && e.command != "gif";
      EXPECT_EQ(slidekit::RunTool(arguments, io), fits ? 0 : 1) << size << ": " << io.err;
      if (fits) {
        std::filesystem::remove(out);
        continue;
      }
      EXPECT_EQ(Lines(io.err), 1u) << io.err;
      EXPECT_NE(io.err.find("--max-size"), std::string::npos) << io.err;
      EXPECT_EQ(EntriesOf(folder.Path()), std::set<std::string>{}) << size;
    }
    // An old file under --force stays as it was; standard output gets nothing.
    WriteText(out, "old");
    slidekit::ToolIo replace, standard;
    std::vector<std::string> replacing = {e.command, kSampleShow, "-o", out, "--force", "--max-size", "10K"};
    replacing.insert(replacing.end(), e.limited.begin(), e.limited.end());
    EXPECT_EQ(slidekit::RunTool(replacing, replace), 1);
    EXPECT_EQ(ReadText(out), "old");
    EXPECT_EQ(EntriesOf(folder.Path()), std::set<std::string>{e.file});
    std::vector<std::string> toStandardOutput = {e.command, kSampleShow, "--max-size", "10K"};
    toStandardOutput.insert(toStandardOutput.end(), e.toStandardOutput.begin(), e.toStandardOutput.end());
    toStandardOutput.insert(toStandardOutput.end(), e.limited.begin(), e.limited.end());
    EXPECT_EQ(slidekit::RunTool(toStandardOutput, standard), 1) << standard.err;
    EXPECT_EQ(standard.out, "");
    // A size that is none is a wrong command line.
    for (const std::string wrong : {"0", "10X", "K", "-5", "99999999999999999G"}) {
      slidekit::ToolIo io;
      EXPECT_EQ(slidekit::RunTool({e.command, kSampleShow, "-o", out, "--force", "--max-size", wrong}, io), 2) << wrong;
    }
  }
}

// The kilobytes of address space the process holds now.
long AddressSpaceKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7));
  return 0;
}

// The tool run in a child whose address space may grow by `marginKilobytes`
// only: its status (or 128 + the signal that ended it) and what it said.
std::pair<int, std::string> RunWithMemoryLimit(const std::vector<std::string>& arguments, long marginKilobytes,
                                               const std::string& errFile) {
  const pid_t child = ::fork();
  if (child == 0) {
    slidekit::ToolIo io;
    ::malloc_trim(0);  // what is free goes back, so that what is made must be had anew
    const rlim_t limit = static_cast<rlim_t>(AddressSpaceKilobytes() + marginKilobytes) * 1024;
    const rlimit bound{limit, limit};
    ::setrlimit(RLIMIT_AS, &bound);
    int status = 0;
    try {
      status = slidekit::RunTool(arguments, io);
    } catch (...) {
      ::_exit(134);  // what escapes the tool ends the built program as an abort
    }
    std::FILE* err = std::fopen(errFile.c_str(), "w");
    if (err) {
      std::fwrite(io.err.data(), 1, io.err.size(), err);
      std::fclose(err);
    }
    ::_exit(status);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ReadText(errFile)};
}

// AddressSanitizer maps its shadow memory as the process goes, past any small
// bound on the address space, and cannot report a failed allocation as one.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

TEST(ExportLimits, RunningOutOfMemoryIsOneLineAndStatusOne) {
  if (kAddressSanitizer) GTEST_SKIP() << "a bound on the address space leaves AddressSanitizer no room to work in";
  TemporaryFolder folder;
  for (const Export& e : kExports) {
    int outOfMemory = 0;
    for (const long margin : {0L, 256L, 1024L, 4096L, 16384L}) {
      SCOPED_TRACE(e.file + " with " + std::to_string(margin) + " KiB more");
      std::filesystem::remove(folder / "err.txt");
      const auto [status, err] =
          RunWithMemoryLimit({e.command, kSampleShow, "-o", folder / e.file}, margin, folder / "err.txt");
      if (status == 0) {
        std::filesystem::remove(folder / e.file);
        continue;
      }
      EXPECT_EQ(status, 1) << err;
      EXPECT_EQ(Lines(err), 1u) << err;
      outOfMemory += err.find("out of memory") != std::string::npos;
      EXPECT_EQ(EntriesOf(folder.Path()), std::set<std::string>{"err.txt"});
    }
    EXPECT_GE(outOfMemory, 1) << e.file << " never ran out of memory";
  }
}

// A file system that fills up while the output is written.
TEST(ExportLimits, AFullDiskIsOneLineAndStatusOneAndLeavesNoFile) {
  TemporaryFolder folder;
  const std::string disk = folder / "disk";
  std::filesystem::create_directory(disk);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "no small file system can be mounted here (it takes root)";
  for (const Export& e : kExports) {
    SCOPED_TRACE(e.file);
    slidekit::ToolIo io;
    EXPECT_EQ(slidekit::RunTool({e.command, kSampleShow, "-o", disk + "/" + e.file}, io), 1);
    EXPECT_EQ(Lines(io.err), 1u) << io.err;
    EXPECT_NE(io.err.find("No space left on device"), std::string::npos) << io.err;
    EXPECT_EQ(EntriesOf(disk), std::set<std::string>{});
  }
  ::umount(disk.c_str());
}

// FNV-1a, 64 bits.
std::uint64_t Digest(const std::string& bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (const char ch : bytes) h = (h ^ static_cast<unsigned char>(ch)) * 0x100000001b3ull;
  return h;
}

// The files the tool wrote of the sample show when it gathered each output
// whole before writing it, by their length and digest; those with pictures
// as drawn with the default console font of these digits.
TEST(ExportStream, WritesTheBytesTheWholeOutputHad) {
  TemporaryFolder folder;
  struct Made {
    std::vector<std::string> arguments;
    std::size_t length;
    std::uint64_t digest;
    bool drawn;
  };
  const std::vector<Made> made = {
      {{"cast"}, 257299, 0x73db7fd4b41c7180ull, false},
      {{"cast", "--term", "truecolor"}, 309429, 0xede5978e7cefd037ull, false},
      {{"cast", "--mono"}, 45496, 0x6b26075f69fa9735ull, false},
      {{"html"}, 93248, 0x556b9fed7a612c3cull, true},
      {{"gif", "--scale", "1"}, 684833, 0xda83429ff910665full, true},
      {{"gif", "--mono", "--scale", "3"}, 552173, 0xe80c0310584ca750ull, true},
  };
  const bool sameFont = Digest(ReadText(slidekit::DefaultFontPath())) == 0xdf515638a02ae4feull;
  for (const Made& m : made) {
    std::vector<std::string> arguments = m.arguments;
    if (m.drawn && !sameFont) continue;
    SCOPED_TRACE(arguments[0] + (arguments.size() > 1 ? " " + arguments[1] : ""));
    arguments.insert(arguments.end(), {kSampleShow, "-o", folder / "out", "--force"});
    RunToolOk(arguments);
    const std::string bytes = ReadText(folder / "out");
    EXPECT_EQ(bytes.size(), m.length);
    EXPECT_EQ(Digest(bytes), m.digest);
  }
  if (!sameFont) GTEST_SKIP() << "the pictures were checked for another console font; the recordings were checked";
}

}  // namespace
}  // namespace slidaroo
