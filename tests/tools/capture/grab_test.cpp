// `slidekit grab` against a real tmux: the painted screens cell for cell,
// erased backgrounds included, and a pane of another size refused or cropped.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "support/playback_test_support.h"
#include "support/painted_screens.h"
#include "support/pty_session.h"
#include "support/tmux_server.h"
#include "cli/command_table.h"

namespace slidaroo {
namespace {

using namespace playback_testing;
using testing::PaintedScreen;
using testing::PaintingScript;
using testing::TmuxServer;

bool WaitForFile(const std::string& path, double seconds = 30) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  struct stat info {};
  while (::stat(path.c_str(), &info) != 0) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Cell for cell, with the first few that differ named.
void ExpectScreen(const Bytes& file, const slidekit::Image& expected, const std::string& what) {
  ASSERT_EQ(file.size(), 4000u) << what;
  int wrong = 0;
  for (int i = 0; i < 2000 && wrong < 5; ++i) {
    const std::size_t at = static_cast<std::size_t>(2 * i);
    if (file[at] != expected[at] || file[at + 1] != expected[at + 1]) {
      ++wrong;
      ADD_FAILURE() << what << ": row " << i / 80 << ", column " << i % 80 << " holds " << int(file[at]) << "/"
                    << int(file[at + 1]) << ", not " << int(expected[at]) << "/" << int(expected[at + 1]);
    }
  }
}

class ToolGrab : public ::testing::Test {
 protected:
  void SetUp() override { SLIDAROO_REQUIRE(TmuxServer::kNeeds); }
  void StartPane(const std::string& size_x, const std::string& size_y) {
    const std::string script = PaintingScript();
    WriteBytes(folder_ / "paint.sh", Bytes(script.begin(), script.end()));
    int status = 0;
    tmux_.Run({"new-session", "-d", "-s", "shot", "-x", size_x, "-y", size_y, "/bin/sh " + folder_ / "paint.sh" + " " +
                                                                                  folder_.Path()},
              &status);
    ASSERT_EQ(status, 0);
  }
  int Grab(std::vector<std::string> extra, const std::string& output, slidekit::ToolIo& io) {
    std::vector<std::string> args = {"grab", "-L", tmux_.Socket(), "-t", "shot", "-o", output};
    args.insert(args.end(), extra.begin(), extra.end());
    return slidekit::RunTool(args, io);
  }
  testing::TemporaryFolder folder_;
  TmuxServer tmux_;
};

TEST_F(ToolGrab, TakesEachPaintedScreenCellForCell) {
  StartPane("80", "25");
  for (int n = 1; n <= 3; ++n) {
    ASSERT_TRUE(WaitForFile(folder_ / ("painted-" + std::to_string(n))));
    const std::string output = folder_ / ("s" + std::to_string(n) + ".scp");
    slidekit::ToolIo io;
    ASSERT_EQ(Grab({}, output, io), 0) << io.err;
    EXPECT_EQ(io.err, "");
    ExpectScreen(ReadFile(output), PaintedScreen(n), "screen " + std::to_string(n));
    if (n < 3) tmux_.Run({"send-keys", "-t", "shot", "n", "Enter"});
  }
  // Run from inside the pane's tmux, grab needs neither a server nor a pane:
  // TMUX and TMUX_PANE say which.
  const std::string tmuxEnv = tmux_.Run({"display-message", "-p", "-t", "shot", "#{socket_path},#{pid},0"});
  const std::string paneEnv = tmux_.Run({"display-message", "-p", "-t", "shot", "#{pane_id}"});
  ::setenv("TMUX", tmuxEnv.substr(0, tmuxEnv.size() - 1).c_str(), 1);
  ::setenv("TMUX_PANE", paneEnv.substr(0, paneEnv.size() - 1).c_str(), 1);
  slidekit::ToolIo inside;
  const int insideStatus = slidekit::RunTool({"grab", "-o", folder_ / "inside.scp"}, inside);
  ::unsetenv("TMUX");
  ::unsetenv("TMUX_PANE");
  ASSERT_EQ(insideStatus, 0) << inside.err;
  ExpectScreen(ReadFile(folder_ / "inside.scp"), PaintedScreen(3), "from inside tmux");

  // What tmux's own capture loses: the blue of every blank, and the red of
  // the bar past its title.
  std::istringstream captured(tmux_.Run({"capture-pane", "-e", "-p", "-t", "shot"}));
  std::string first, second;
  std::getline(captured, first);
  std::getline(captured, second);
  EXPECT_TRUE(first.ends_with("Title")) << first;
  EXPECT_EQ(second, "");
}

TEST_F(ToolGrab, RefusesAPaneOfAnotherSizeOrCropsIt) {
  StartPane("100", "30");
  ASSERT_TRUE(WaitForFile(folder_ / "painted-1"));
  slidekit::ToolIo refused;
  EXPECT_EQ(Grab({}, folder_ / "wide.scp", refused), 1);
  EXPECT_EQ(refused.err,
            "slidekit grab: the tmux pane \"shot\" is 100 x 30, and a screen is 80 x 25 (resize the pane, or --crop "
            "takes its top-left 80 x 25)\n");
  EXPECT_FALSE(WaitForFile(folder_ / "wide.scp", 0));

  slidekit::ToolIo cropped;
  ASSERT_EQ(Grab({"--crop"}, folder_ / "cropped.scp", cropped), 0) << cropped.err;
  ExpectScreen(ReadFile(folder_ / "cropped.scp"), PaintedScreen(1), "cropped");
  // The client that read it changed nothing: the window keeps its size, and
  // no client stays.
  EXPECT_EQ(tmux_.Run({"display-message", "-p", "-t", "shot", "#{window_width}x#{window_height}"}), "100x30\n");
  EXPECT_EQ(tmux_.Run({"list-clients"}), "");

  // A pane whose window is not the one on view in its session is not drawn.
  tmux_.Run({"new-window", "-d", "-t", "shot", "sleep 600"});
  tmux_.Run({"select-window", "-t", "shot:1"});
  slidekit::ToolIo hidden;
  EXPECT_EQ(slidekit::RunTool({"grab", "-L", tmux_.Socket(), "-t", "shot:0.0", "--crop", "-o", folder_ / "h.scp"}, hidden),
            1);
  EXPECT_NE(hidden.err.find("is not on view in its session"), std::string::npos) << hidden.err;

  slidekit::ToolIo missing;
  EXPECT_EQ(slidekit::RunTool({"grab", "-L", tmux_.Socket(), "-t", "nosuch", "-o", folder_ / "x.scp"}, missing), 1);
  EXPECT_NE(missing.err.find("cannot find the tmux pane \"nosuch\""), std::string::npos) << missing.err;
}

// What tmux itself says on a failure reaches the user only inside the tool's
// one line, escaped: a socket name's control bytes act on no terminal.
TEST(ToolGrabMessages, TmuxsOwnErrorIsQuotedEscapedInTheToolsOneLine) {
  SLIDAROO_REQUIRE(TmuxServer::kNeeds);
  testing::TemporaryFolder folder;
  const std::string socket = "slidaroo-none-" + std::to_string(::getpid()) + "\x1b]0;PWN\a";
  testing::PtySession session({std::string(SLIDAROO_BINARY_DIR) + "/slidekit", "grab", "-L", socket, "-o",
                               folder / "n.scp"});
  ASSERT_EQ(session.WaitForExit(30), std::optional<int>(1));
  const std::string& said = session.Output();
  EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
  EXPECT_EQ(said.find('\a'), std::string::npos) << said;
  // One line: the tool's, ending the output.
  const std::size_t end = said.find('\n');
  ASSERT_NE(end, std::string::npos) << said;
  EXPECT_EQ(said.find_first_not_of("\r\n", end), std::string::npos) << said;
  EXPECT_EQ(said.rfind("slidekit grab: cannot find tmux's current pane: tmux says \"", 0), 0u) << said;
  EXPECT_NE(said.find("\\e]0;PWN\\x07"), std::string::npos) << said;
}

// A session killed while grab reads its pane is said to be gone, not blamed
// on tmux's version.
TEST_F(ToolGrab, ASessionKilledMidGrabIsSaidToHaveGone) {
  int status = 0;
  // Output that never pauses, so that the grab goes on reading until the session goes.
  tmux_.Run({"new-session", "-d", "-s", "shot", "-x", "80", "-y", "25", "while :; do date +%N; done"}, &status);
  ASSERT_EQ(status, 0);
  tmux_.Run({"new-session", "-d", "-s", "other", "sleep 600"}, &status);  // the server stays
  ASSERT_EQ(status, 0);
  std::thread killer([this] {
    for (int wait = 0; wait < 3000 && tmux_.Run({"list-clients"}).empty(); ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    tmux_.Run({"kill-session", "-t", "shot"});
  });
  slidekit::ToolIo io;
  const int result = Grab({}, folder_ / "gone.scp", io);
  killer.join();
  EXPECT_EQ(result, 1);
  EXPECT_NE(io.err.find("slidekit grab: the tmux session of the tmux pane \"shot\" went away while its pane was read"),
            std::string::npos)
      << io.err;
  EXPECT_EQ(io.err.find("tmux 3.2"), std::string::npos) << io.err;
  EXPECT_EQ(std::count(io.err.begin(), io.err.end(), '\n'), 1) << io.err;
}

}  // namespace
}  // namespace slidaroo
