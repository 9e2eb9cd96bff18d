// `slidekit video` is made by slidekit-video, the one program of the tool that
// loads FFmpeg's libraries: slidekit hands it the command line, and what it
// says, writes and ends with is the command's. Without it the video alone
// fails, in one line.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/playback_test_support.h"

namespace slidaroo {
namespace {

namespace fs = std::filesystem;
using namespace playback_testing;

const std::string kTool = std::string(SLIDAROO_BINARY_DIR) + "/slidekit";
const std::string kEncoder = std::string(SLIDAROO_BINARY_DIR) + "/slidekit-video";
const std::string kShow = std::string(SLIDAROO_BINARY_DIR) + "/sample";

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ProgramRun {
  int status = -1;  // the exit status; -1 when the program did not exit
  std::string out, err;
};

// Runs the shell command line in the current folder, its standard output and
// error gathered.
ProgramRun RunShell(const std::string& command) {
  const int raw = std::system((command + " > run.out 2> run.err < /dev/null").c_str());
  ProgramRun run;
  if (raw != -1 && WIFEXITED(raw)) run.status = WEXITSTATUS(raw);
  run.out = FileText("run.out");
  run.err = FileText("run.err");
  fs::remove("run.out");
  fs::remove("run.err");
  return run;
}

// Every shared object the dynamic loader maps for the program when it
// starts, the libraries' own libraries too, as the loader lists them.
std::string LoadedObjects(const std::string& program) {
  return RunShell("LD_TRACE_LOADED_OBJECTS=1 '" + program + "'").out;
}

bool IsWebm(const std::string& bytes) { return bytes.rfind("\x1A\x45\xDF\xA3", 0) == 0; }

TEST(ToolVideoEncoder, OnlyTheEncoderLoadsFfmpegsLibraries) {
  InFreshFolder folder;
  const std::string tool = LoadedObjects(kTool), encoder = LoadedObjects(kEncoder);
  ASSERT_NE(tool.find("libc.so"), std::string::npos) << tool;
  for (const char* library : {"libavcodec.so", "libavformat.so", "libswscale.so", "libavutil.so"}) {
    EXPECT_EQ(tool.find(library), std::string::npos) << "slidekit loads " << library << ":\n" << tool;
    EXPECT_NE(encoder.find(library), std::string::npos) << "slidekit-video does not load " << library << ":\n"
                                                        << encoder;
  }
}

TEST(ToolVideoEncoder, TheCommandLineIsHandedOverAndTheEncodersWordsAndStatusAreTheCommands) {
  InFreshFolder folder;
  const std::string video = "'" + kTool + "' video '" + kShow + "' --screens 0 --timeout 1 ";
  // Said by the encoder: the tool reads the command line but leaves the values to it.
  ProgramRun run = RunShell(video + "--format avi -o x.webm");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "slidekit video: --format takes webm or mp4, not \"avi\" (try slidekit video --help)\n");
  // Every word as given, a space in a name too.
  run = RunShell(video + "-o 'two words.webm'");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(IsWebm(FileText("two words.webm")));
  // A file that is there is kept without --force: status 1, one line.
  run = RunShell(video + "-o 'two words.webm' --screens 1");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.rfind("slidekit video: ", 0), 0u) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_TRUE(IsWebm(FileText("two words.webm")));
  // Standard output is the encoder's.
  run = RunShell(video + "-o - --format mp4");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.substr(4, 4), "ftyp");
  // The encoder runs the video and nothing else.
  run = RunShell("'" + kEncoder + "' png '" + kShow + "/Banner.scp' -o banner.png");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "slidekit-video: the video encoder of slidekit; run it as \"slidekit video\"\n");
  EXPECT_FALSE(fs::exists("banner.png"));
}

TEST(ToolVideoEncoder, WithoutTheEncoderTheVideoFailsInOneLineAndTheRestRuns) {
  InFreshFolder folder;
  fs::create_directories("bin");
  fs::copy_file(kTool, "bin/slidekit");
  const std::string tool = "'" + folder.Path() + "/bin/slidekit' ";
  ProgramRun run = RunShell(tool + "video '" + kShow + "' -o x.webm --screens 0 --timeout 1");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "slidekit video: the video encoder slidekit-video is missing (looked for it in ../lib/slidaroo/ and "
            "beside slidekit)\n");
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(fs::exists("x.webm"));
  // The command's help is the tool's own; so is every other command.
  run = RunShell(tool + "video --help");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind("Usage: slidekit video [DIR] -o VIDEO", 0), 0u) << run.out;
  run = RunShell(tool + "png '" + kShow + "/Banner.scp' -o banner.png");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists("banner.png"));
}

}  // namespace
}  // namespace slidaroo
