// grab: the screen of a tmux pane, saved exact to the cell.
#include <array>

#include "capture/tmux_grab.h"
#include "cli/command.h"
#include "kit/tool_files.h"
#include "kit/tool_messages.h"

namespace slidekit {

namespace {

// Saves what a tmux pane shows as a raw screen file. RunGrab copies the options into a
// GrabRequest, lets GrabTmuxPane do the reading, and writes the image it returns. What was
// imperfect about the grab comes back as a count and a flag in the result, and turns into warnings
// once the file is written.
constexpr CommandOption kTarget{
    .name = "-t", .argument = "TARGET", .help = "the pane, as tmux's -t takes it (default: tmux's current one)"};
constexpr CommandOption kSocketName{
    .name = "-L", .argument = "NAME", .help = "the tmux server of this socket name, as tmux -L chooses it"};
constexpr CommandOption kSocketPath{
    .name = "-S", .argument = "PATH", .help = "the tmux server of this socket, as tmux -S chooses it"};
constexpr CommandOption kOutput = OutputOption("FILE", "the raw screen file to write");
constexpr CommandOption kCrop{.name = "--crop", .help = "take the top-left 80 x 25 of a pane of another size"};
constexpr std::array<const CommandOption*, 6> kOptions{&kTarget, &kSocketName, &kSocketPath,
                                                       &kOutput, &kCrop,       &kForceOption};

int RunGrab(const CommandLine& line, ToolIo& io) {
  GrabRequest request;
  // Values are copied as they are; an empty one means the option was not given, and the test below
  // relies on that.
  request.target = line.Value(kTarget);
  request.socketName = line.Value(kSocketName);
  request.socketPath = line.Value(kSocketPath);
  request.crop = line.Has(kCrop);
  // Both options choose the tmux server, so together they would leave the choice open. This is
  // settled before tmux is approached.
  if (!request.socketName.empty() && !request.socketPath.empty()) throw UsageError{"-L or -S, not both"};
  const GrabResult result = GrabTmuxPane(request);
  WriteOutput(line.Value(kOutput), result.image, line.Has(kForceOption), io);
  if (result.replaced > 0) Warn(io, "grab", ReplacedCharactersWarning(result.replaced));
  // A pane that never came to rest is no failure: its last screen has been written by now, and the
  // exit status stays 0.
  if (!result.settled) Warn(io, "grab", "the pane kept changing while it was read; this is its last screen");
  return 0;
}

}  // namespace

// With maxFiles at 0 the command takes no plain arguments; a pane is named with -t.
extern const Command kGrabCommand{
    .name = "grab",
    .synopsis = "[-t TARGET] [-L NAME | -S PATH] -o FILE [--crop] [--force]",
    .summary = "save the screen of a tmux pane",
    .details = "Saves the screen of a running tmux pane (tmux's current one, or TARGET, as\n"
               "tmux's -t takes it; -L and -S choose the server as they do for tmux) as a\n"
               "raw screen file, exact to the cell: the pane is read as tmux draws it for a\n"
               "read-only client that changes nothing, not through capture-pane, which loses\n"
               "every background a program erased rather than wrote. The pane must be\n"
               "80 x 25 and on view in its session; --crop takes the top-left 80 x 25 of a\n"
               "pane of another size.\n",
    .options = kOptions,
    .maxFiles = 0,
    .run = RunGrab,
};

}  // namespace slidekit
