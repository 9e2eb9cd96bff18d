// cast: a terminal recording (asciicast) of the show in a folder.
#include <array>
#include <optional>

#include "cli/command.h"
#include "export/export_cast.h"
#include "export/export_options.h"
#include "kit/tool_files.h"
#include "kit/tool_messages.h"

namespace slidekit {

namespace {

// Plays a folder's show and turns its display updates into a terminal recording while it runs. The
// parsed line reaches RunCast through the run pointer of the entry at the end, and the option
// constants serve both as help data and as the keys by which RunCast asks for values. Updates flow
// from PlayRequestedShow into the CastStream, whose callback hands the bytes to the output file.
// Setup therefore goes file, stream, player, and closing goes the other way round.
constexpr CommandOption kOutput = OutputOption("OUT.cast", "the recording to write");
// The two terminal names are spelled here, in the usage error and in the entry's help, while
// CastTerminalNamed decides which are taken; a change to one has to reach them all.
constexpr CommandOption kTerm{.name = "--term",
                              .argument = "xterm-256color|truecolor",
                              .help = "record for this terminal: the 256-colour palette, or the exact PC colours"};
constexpr CommandOption kPlain{
    .name = "--plain", .help = "write only cursor moves, colours and text, for players that know no other sequence"};
// The count is written out: an option more than it says does not compile, but a count too large
// leaves a null pointer at the end.
constexpr std::array<const CommandOption*, 9> kOptions{&kOutput,        &kTerm,          &kPlain,
                                                       &kSpeedOption,   &kTimeoutOption, &kScreensOption,
                                                       &kShowMonoOption, &kMaxSizeOption, &kForceOption};

int RunCast(const CommandLine& line, ToolIo& io) {
  // An empty value stands for the default, so the name check below sees a real name either way.
  const std::string term = line.Value(kTerm).empty() ? "xterm-256color" : line.Value(kTerm);
  const std::optional<CastTerminal> terminal = CastTerminalNamed(term);
  if (!terminal) throw UsageError{"--term takes xterm-256color or truecolor, not \"" + Shown(term) + "\""};
  const ExportRequest request = ReadExportRequest(line, kOutput, io, "cast");
  // Written as the show runs: nothing of it is kept but the last update.
  OutputFile file = OpenExportOutput(request, io);
  // The callback holds a reference to file, so file is declared first and, as locals die in
  // reverse order, outlives the stream.
  CastStream cast({.terminal = *terminal, .mono = request.settings.mono, .speed = request.speed, .plain = line.Has(kPlain)},
                  [&file](std::string_view bytes) { file.Write(bytes); });
  // The argument is evaluated first: the whole show is played through Add before its result
  // reaches End.
  cast.End(PlayRequestedShow(request, [&cast](const DisplayUpdate& update) { cast.Add(update); }));
  // Comes after End, which may still send bytes through the callback. An exception on the way
  // skips this call.
  file.Finish();
  return 0;
}

}  // namespace

// A const at namespace scope is private to its file unless declared extern, and the command table
// could not link to it. With minFiles left at 0, DIR may be omitted.
extern const Command kCastCommand{
    .name = "cast",
    .synopsis = "[DIR] -o OUT.cast [--term xterm-256color|truecolor] [--plain] [--speed N] [--timeout S] [--screens N] [--mono] [--max-size SIZE] [--force]",
    .summary = "a terminal recording (asciicast) of the show in DIR",
    .details = "Plays the show in DIR (default: the current folder) as Demo.exe plays it when\n"
               "no key is pressed, and records what the player writes to the terminal, at\n"
               "the moments it writes it, as an asciicast (version 2) for an 80 x 25 terminal.\n"
               "--term says which terminal the recording is for: xterm-256color (the nearest\n"
               "of 256 colours) or truecolor (the exact PC colours). The seconds per screen\n"
               "and the highest screen number are those of the Demo.exe in DIR (without one,\n"
               "the template's, as a new show has them); --timeout and --screens set others.\n"
               "--speed N plays it N times faster: every time divided by N (0.1 to 100).\n"
               "--plain writes the same cells with absolute cursor moves, colours (SGR) and\n"
               "text alone, for players that know no repeat, erase or cursor shape.\n"
               "--mono plays it as on a monochrome display. A warning tells when the last\n"
               "screen is missing, so that the show would end on the failure report.\n"
               "The output is written as it is made; one that would grow past --max-size\n"
               "(default 200M; K, M or G after the number) stops the command, leaving no file.\n",
    .options = kOptions,
    .maxFiles = 1,
    .run = RunCast,
};

}  // namespace slidekit
