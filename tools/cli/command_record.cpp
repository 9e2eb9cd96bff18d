// record: a program run in a terminal of its own, its screens saved at a key.
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>

#include "capture/screen_recorder.h"
#include "cli/command.h"
#include "kit/player_settings.h"
#include "kit/tool_files.h"
#include "kit/tool_messages.h"
#include "kit/tool_name.h"
#include "terminal/terminal_capabilities.h"

namespace slidekit {

namespace {

constexpr CommandOption kFolder =
    OutputOption("DIR", "the folder the screens go to (default: the current one, made when missing)", false);
constexpr CommandOption kEvery{
    .name = "--every", .argument = "SECONDS", .help = "also save a screen every SECONDS (0.1 to 86400)"};
constexpr CommandOption kKey{
    .name = "--key", .argument = "KEY", .help = "the key that saves a screen: F1 to F12 (default F12)"};
constexpr std::array<const CommandOption*, 3> kOptions{&kFolder, &kEvery, &kKey};

int RunRecord(const CommandLine& line, ToolIo& io) {
  if (line.files.empty()) throw UsageError{"no command to record (give it after --)"};
  RecordRequest request;
  request.command = line.files;
  if (const std::string& folder = line.Value(kFolder); !folder.empty()) request.folder = folder;
  const std::string& key = line.Value(kKey);
  if (!key.empty()) request.keyName = key;
  if (KeySequences(request.keyName).empty()) throw UsageError{"--key takes F1 to F12, not \"" + Shown(key) + "\""};
  if (const std::string& every = line.Value(kEvery); !every.empty()) {
    // Read as std::from_chars reads a double (no blank or '+' first, no
    // hexadecimal), by strtod in the "C" locale the tool runs in: not every
    // standard library has from_chars for a double yet.
    const bool decimal = every.find_first_not_of("0123456789.eE+-") == std::string::npos && every[0] != '+';
    char* end = nullptr;
    const double seconds = decimal ? std::strtod(every.c_str(), &end) : 0;
    if (!decimal || end != every.c_str() + every.size() || !(seconds >= 0.1 && seconds <= 86400))
      throw UsageError{"--every wants seconds from 0.1 to 86400: \"" + Shown(every) + "\" is none"};
    request.everySeconds = seconds;
  }
  // The user's terminal as the player finds it: its depth from TERM,
  // COLORTERM, NO_COLOR and the terminfo entry, and what the entry offers.
  const slidaroo::TerminalCapabilities caps =
      slidaroo::ProbeTerminal(slidaroo::ReadTerminalEnvironment(), STDIN_FILENO, STDOUT_FILENO);
  request.depth = io.noColour ? slidaroo::ColourDepth::Monochrome : caps.depth;
  request.features = {caps.repeatGlyph, caps.eraseInColour};
  // A terminal whose description may say less than it shows is asked, as the
  // player asks it.
  request.askColours = caps.askColours && caps.interactive && !io.noColour;
  const RecordResult result = RecordScreens(request, io);
  const std::string tool = std::string(kToolName) + " record: ";
  if (result.saved.empty()) {
    SayLine(io, tool + "no screen saved");
  } else {
    std::string said = tool + "saved " + std::to_string(result.saved.size()) +
                       (result.saved.size() == 1 ? " screen:" : " screens:");
    // A long recording names its first and last screens only.
    if (result.saved.size() <= 12) {
      for (const std::string& path : result.saved) said += " " + Shown(path);
    } else {
      said += " " + Shown(result.saved.front()) + " to " + Shown(result.saved.back());
    }
    SayLine(io, said);
  }
  // Screens saved into a show's folder play at once: its SCREENS follows them.
  if (!result.saved.empty()) {
    bool raised = false;
    const std::string told = RaiseScreensToHighest(request.folder, raised);
    if (raised)
      SayLine(io, tool + told);
    else if (!told.empty())
      io.err += tool + told + "\n";
  }
  for (const std::string& failure : result.failures) io.err += tool + "a screen was not saved: " + failure + "\n";
  if (result.signal) {
    io.err += tool + "the recording was ended by signal " + std::to_string(*result.signal) + "\n";
    return 1;
  }
  // The program's status is the recording's, and the last line says how it
  // ended when that was not a success.
  if (result.commandSignal) {
    const char* name = ::strsignal(*result.commandSignal);
    io.err += tool + Shown(request.command[0]) + " was ended by signal " + std::to_string(*result.commandSignal) +
              (name != nullptr ? " (" + std::string(name) + ")" : std::string()) + "\n";
  } else if (result.commandStatus != 0) {
    io.err += tool + Shown(request.command[0]) + " exited with status " + std::to_string(result.commandStatus) + "\n";
  }
  if (result.commandStatus != 0) return result.commandStatus;
  return result.failures.empty() ? 0 : 1;
}

}  // namespace

extern const Command kRecordCommand{
    .name = "record",
    .synopsis = "[-o DIR] [--every SECONDS] [--key KEY] -- COMMAND [ARGUMENT...]",
    .summary = "run a program and save its screens at a key",
    .details = "Runs COMMAND in an 80 x 25 terminal of its own and shows it in this one (at\n"
               "least 80 columns; one of fewer than 25 rows shows the rows that fit, the line\n"
               "below the screen over the last), in the PC colours and glyphs it is saved in.\n"
               "Each press of KEY (F1 to F12; default F12), which the program never sees,\n"
               "saves the screen as the next s0.scp, s1.scp ... in DIR (default: the current\n"
               "folder, made when missing), going on from the highest number there and never\n"
               "replacing a file; the line below the screen (or, without room for it, the\n"
               "bell) tells of each. --every saves one every SECONDS too. Every cell is kept\n"
               "as the program drew it: a background it erased, a bar it drew to the edge.\n"
               "When COMMAND ends, the terminal is handed back as it was and the saved files\n"
               "are listed; when DIR holds a show's Demo.exe, its SCREENS is raised to the\n"
               "highest screen there, so that the new screens play. The recording ends\n"
               "with COMMAND's exit status (128 + N when signal N ended it), and its last\n"
               "line says how COMMAND ended when that was not a success. Keys go to\n"
               "COMMAND as its terminal sends them in the modes it set (application cursor\n"
               "keys, the keypad's mode, bracketed paste). tmux is not used.\n",
    .options = kOptions,
    .run = RunRecord,
};

}  // namespace slidekit
