// The screen-file tool's commands, run in the process on any command word,
// arguments, file names and file contents. Holds when every run ends with
// status 0, 1 or 2; nothing it writes as a message (standard error, and
// standard output unless that carries a file or the colours of a screen for a
// terminal) holds a byte that would act on a terminal: it is well-formed UTF-8
// with no C0 or C1 control, DEL, or direction or zero-width format character,
// the line end alone excepted; no message line is longer than 400 bytes,
// whatever the length of the input it quotes; and no file is left in the
// folder but the inputs and the output named by -o.
//
// Input: one byte of choices (bits 0-2 and 7 the command, bit 3 standard output
// is a terminal, bits 4-5 the first named file is a FIFO or a folder instead of
// a file, bit 6 a second file, s0.scp, with the same contents), then pieces
// separated by byte 0 (which no argument can hold): the contents of the files,
// then the arguments after the command word. The first argument also names a
// file that holds the contents. A slash in an argument becomes "_", so that
// every file the tool might write stays in the run's own folder. (The show
// exports, cast and gif, play a whole show and are left out: one run can take
// minutes; their messages go through the same escaping.)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "cli/command_table.h"
#include "kit/tool_messages.h"

using slidaroo::fuzz::InputReader;

namespace {

constexpr std::size_t kLongestMessageLine = 400;

// "" takes the first argument as the command word.
const std::array<std::string, 16> kCommands = {"info", "show", "from-ansi", "window", "png",  "compose",
                                               "--help", "", "from-bin", "show", "from-ansi", "info",
                                               "compose", "--version", "from-bin", ""};

std::set<std::string> Entries() {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(".")) names.insert(e.path().filename().string());
  return names;
}

void EmptyFolder() {
  for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(e.path());
}

// A name the file system takes in this folder, or none.
bool UsableName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.size() < 200 && name.find('/') == std::string::npos;
}

void CheckMessages(const std::string& text, const std::string& where) {
  FUZZ_CHECK(slidekit::IsSafeMessageText(text), "a control byte in " + where + ": " + slidekit::Shown(text));
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    FUZZ_CHECK(end - start <= kLongestMessageLine, "a message line of " + std::to_string(end - start) + " bytes in " + where);
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // "-" reads standard input: an empty one, never the fuzzer's terminal.
  const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (nothing >= 0) ::dup2(nothing, STDIN_FILENO);
  slidaroo::fuzz::EnterPrivateFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InputReader input(data, size);
  const std::uint8_t choice = input.Byte();
  std::vector<std::string> pieces(1);
  for (const std::uint8_t b : input.Rest()) {
    if (b == 0) pieces.emplace_back();
    else pieces.back() += static_cast<char>(b == '/' ? '_' : b);
  }
  // The contents keep their slashes: only names and words lose them.
  std::string contents;
  {
    const auto rest = input.Rest();
    const auto end = std::find(rest.begin(), rest.end(), std::uint8_t{0});
    contents.assign(rest.begin(), end);
  }

  EmptyFolder();
  std::vector<std::string> args = {kCommands[(choice & 7) | ((choice & 0x80) >> 4)]};
  if (args[0].empty()) args.clear();  // the first argument is then the command word
  args.insert(args.end(), pieces.begin() + 1, pieces.end());
  if (pieces.size() > 1 && UsableName(pieces[1])) {
    if (choice & 0x10) {
      FUZZ_CHECK(::mkfifo(pieces[1].c_str(), 0600) == 0, "cannot make a FIFO");
    } else if (choice & 0x20) {
      FUZZ_CHECK(::mkdir(pieces[1].c_str(), 0700) == 0, "cannot make a folder");
    } else {
      slidaroo::fuzz::WriteWholeFile(pieces[1], std::span(reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size()));
    }
  }
  if ((choice & 0x40) && !std::filesystem::exists("s0.scp"))
    slidaroo::fuzz::WriteWholeFile("s0.scp", std::span(reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size()));
  const std::set<std::string> inputs = Entries();

  slidekit::ToolIo io;
  io.outIsTerminal = (choice & 0x08) != 0;
  const int status = slidekit::RunTool(args, io);
  FUZZ_CHECK(status == 0 || status == 1 || status == 2, "exit status " + std::to_string(status));
  CheckMessages(io.err, "standard error");

  // Standard output carries messages unless a file goes there, or a screen in colours.
  bool fileToOutput = false;
  std::set<std::string> outputs;
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "-o" || args[i] == "--output") {
      fileToOutput = fileToOutput || args[i + 1] == "-";
      outputs.insert(args[i + 1]);
    }
  const bool colouredScreen = !args.empty() && args[0] == "show" &&
                              (io.outIsTerminal || std::find(args.begin(), args.end(), "always") != args.end());
  if (!fileToOutput && !colouredScreen) CheckMessages(io.out, "standard output");

  for (const std::string& name : Entries())
    FUZZ_CHECK(inputs.count(name) != 0 || outputs.count(name) != 0, "a file left behind: " + slidekit::Shown(name));
  return 0;
}
