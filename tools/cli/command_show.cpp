// show: screens written to the terminal, like cat for screen files.
#include <array>
#include <optional>

#include "cli/command.h"
#include "kit/screen_file.h"
#include "kit/screen_text.h"
#include "kit/tool_files.h"
#include "kit/tool_messages.h"

namespace slidekit {

namespace {

// The option constants are compared and listed by address, so RunShow asks the command line for
// the same objects that kOptions points to.
constexpr CommandOption kMono{.name = "--mono",
                              .help = "take the monochrome halves, drawn as a monochrome display does"};
constexpr CommandOption kColour{.name = "--colour",
                                .argument = "always|never|auto",
                                .help = "when to write colour sequences: always, never, or auto (only to a terminal)"};
constexpr CommandOption kPlain{.name = "--plain", .help = "write plain text, as --colour never"};
constexpr std::array<const CommandOption*, 3> kOptions{&kMono, &kColour, &kPlain};

// The screens of the files in turn, each laid over what the files before it
// left, as a show plays them.
int RunShow(const CommandLine& line, ToolIo& io) {
  // A set io.noColour acts as --mono does: it picks the half taken from each file and also the
  // colour depth below.
  const bool mono = line.Has(kMono) || io.noColour;
  const std::string& colour = line.Value(kColour);
  const bool plain = line.Has(kPlain);
  // An empty value means that no choice was made and is handled as auto.
  if (!colour.empty() && colour != "always" && colour != "never" && colour != "auto")
    throw UsageError{"--colour takes always, never or auto, not \"" + Shown(colour) + "\""};
  if (plain && colour == "always") throw UsageError{"--plain and --colour always contradict each other"};
  // Without a depth the screens come out as plain text, so each case that forbids colour just
  // leaves this empty. With auto into a pipe, outIsTerminal is false and it stays empty; with
  // always it is set for the pipe too.
  std::optional<slidaroo::ColourDepth> depth;
  if (!plain && (colour == "always" || (colour != "never" && io.outIsTerminal)))
    depth = TerminalDepth(io, mono);
  // Declared outside the loop, so that a file covering only part of the screen keeps what earlier
  // files drew around it. The first file is laid over zero bytes.
  Image image{};
  for (const std::string& path : line.files) {
    const std::vector<std::uint8_t> bytes = ReadInput(path);
    // A file that is refused ends the run, but the text of the screens before it is already in
    // io.out.
    if (!LayScreenFile(bytes, mono ? Half::Mono : Half::Colour, image))
      throw ToolError{NotAScreenFileMessage(path, bytes.size())};
    io.out += ScreenAsText(image, depth);
  }
  return 0;
}

}  // namespace

// A const object at namespace scope is private to its file by default; extern lets the command
// table refer to this one.
extern const Command kShowCommand{
    .name = "show",
    .synopsis = "FILE... [--mono] [--colour always|never|auto] [--plain]",
    .summary = "write screens to the terminal, like cat for screen files",
    .details = "Writes each screen as 25 lines of UTF-8 text in its colours, each file laid\n"
               "over what the files before it left, as a show plays them. --mono takes the\n"
               "monochrome halves and draws them as a monochrome display does (so does a\n"
               "non-empty NO_COLOR). --colour always writes the colour sequences also into a\n"
               "file or a pipe (slidekit show s3.scp --colour always > s3.ans); --colour\n"
               "never (or --plain) writes plain text; auto, the default, colours only a\n"
               "terminal.\n",
    .options = kOptions,
    .minFiles = 1,
    .run = RunShow,
};

}  // namespace slidekit
