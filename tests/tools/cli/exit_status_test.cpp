// The tool's exit status tells the truth: 1 when `info` names a file that no
// show plays, and 1 when what it wrote to standard output did not all arrive.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "support/playback_test_support.h"
#include "cli/command_table.h"

namespace slidaroo {
namespace {

using namespace playback_testing;
using slidekit::RunTool;
using slidekit::ToolIo;

TEST(ToolExitStatus, InfoEndsWithOneWhenAnyFileIsNoPlayableScreen) {
  InFreshFolder folder;
  const struct {
    std::string name;
    std::size_t length;
    int status;
  } cases[] = {
      {"Banner.scp", 4000, 0}, {"s3.scp", 2648, 0},   {"S12.SCP", 8008, 0}, {"s999.scp", 2408, 0},
      {"title.scp", 4000, 1},  {"s03.scp", 4000, 1},  {"s1000.scp", 4000, 1}, {"s4.scp", 3999, 1},
      {"empty.scp", 0, 1},     {"Banner.scp.bak", 4000, 1},
  };
  std::vector<std::string> all = {"info"};
  for (const auto& c : cases) {
    WriteBytes(c.name, Bytes(c.length, 0x20));
    ToolIo io;
    EXPECT_EQ(RunTool({"info", c.name}, io), c.status) << c.name << ": " << io.out;
    EXPECT_EQ(io.out.rfind(c.name + ": ", 0), 0u) << io.out;
    EXPECT_EQ(io.err, "");
    all.push_back(c.name);
  }
  // One file that no show plays among good ones: every one is still described.
  ToolIo io;
  EXPECT_EQ(RunTool(all, io), 1);
  EXPECT_EQ(std::count(io.out.begin(), io.out.end(), '\n'), static_cast<long>(std::size(cases)));
  ToolIo good;
  EXPECT_EQ(RunTool({"info", "Banner.scp", "s3.scp", "S12.SCP"}, good), 0);
}

TEST(ToolExitStatus, OutputThatCannotBeWrittenEndsWithOneAndSaysSo) {
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  int errors[2];
  ASSERT_EQ(::pipe(errors), 0);
  ToolIo io;
  io.out = "s0.scp: 4000 bytes\n";
  EXPECT_EQ(slidekit::FinishToolRun(io, 0, full, errors[1]), 1);
  EXPECT_EQ(slidekit::FinishToolRun(io, 2, full, errors[1]), 2);  // a wrong command line stays one
  ::close(errors[1]);
  char said[512] = {};
  const ssize_t n = ::read(errors[0], said, sizeof said - 1);
  ::close(errors[0]);
  ::close(full);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(said).substr(0, std::string(said).find('\n') + 1),
            "slidekit: cannot write standard output: No space left on device\n");
}

// The built program, with its output on a full device.
TEST(ToolExitStatus, TheProgramOnAFullDeviceEndsWithOne) {
  InFreshFolder folder;
  WriteBytes("s0.scp", Bytes(4000, 0x41));
  const std::string tool = std::string("'") + SLIDAROO_BINARY_DIR + "/slidekit'";
  for (const std::string command : {"info s0.scp", "show s0.scp", "--help", "window 2408 s0.scp -o -"}) {
    const int status = std::system((tool + " " + command + " > /dev/full 2> err.txt").c_str());
    ASSERT_TRUE(WIFEXITED(status)) << command;
    EXPECT_EQ(WEXITSTATUS(status), 1) << command;
    std::ifstream in("err.txt");
    const std::string err{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(err.find("slidekit: cannot write standard output: No space left on device"), std::string::npos)
        << command << ": " << err;
  }
  // And all is well where the output arrives.
  EXPECT_EQ(std::system((tool + " info s0.scp > /dev/null").c_str()), 0);
}

}  // namespace
}  // namespace slidaroo
