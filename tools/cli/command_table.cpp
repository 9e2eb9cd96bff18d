/*
 * Turns a command line into the run of one command and an exit status. The first argument is
 * answered as a request for help or the version, or looked up in the table; the words after it are
 * parsed against that command's own syntax and passed to its run function. Output and error text
 * collect in the caller's ToolIo, while usage errors, tool errors and lack of memory arrive as
 * exceptions and leave as an error line with status 2 or 1. Help and lookup read the same table,
 * so a command added there is both listed and runnable.
 */
#include "cli/command_table.h"

#include <algorithm>
#include <new>

#include "kit/tool_files.h"
#include "kit/tool_messages.h"
#include "runtime/version.h"

namespace slidekit {

// Each command's entry, defined in its own file (command_NAME.cpp).
extern const Command kInfoCommand, kShowCommand, kFromAnsiCommand, kFromBinCommand, kRecordCommand, kGrabCommand,
    kWindowCommand, kPngCommand, kComposeCommand, kHtmlCommand, kCastCommand, kGifCommand, kVideoCommand,
    kNewCommand, kSettingsCommand;

const std::vector<const Command*>& Commands() {
  // Built at the first call and kept for the life of the program. Only addresses are stored, so
  // the entries need not be initialised before this list is.
  static const std::vector<const Command*> commands{
      &kInfoCommand,   &kShowCommand, &kFromAnsiCommand, &kFromBinCommand, &kRecordCommand, &kGrabCommand,
      &kWindowCommand, &kPngCommand,  &kComposeCommand,  &kHtmlCommand,    &kCastCommand,   &kGifCommand,
      &kVideoCommand,  &kNewCommand,    &kSettingsCommand,
  };
  return commands;
}

namespace {

// Every command's options, so that one command's option given to another is
// told apart from an option of none.
const std::vector<const CommandOption*>& ToolOptions() {
  // Collected once, at the first call. An option that several commands share, such as --force,
  // appears once for each of them.
  static const std::vector<const CommandOption*> options = [] {
    std::vector<const CommandOption*> all;
    for (const Command* command : Commands()) all.insert(all.end(), command->options.begin(), command->options.end());
    return all;
  }();
  return options;
}

std::string ToolHelp() {
  std::string help = std::string("Usage: ") + kToolName + " COMMAND [ARGUMENTS]\n"
                     "Makes, inspects and pictures the screen files of a Slidaroo show, for\n"
                     "Demo.exe version " + std::string(slidaroo::kVersionText) + ".\n\nCommands:\n";
  for (const Command* c : Commands()) {
    std::string name(c->name);
    // Pads the name to a column of 11, so "show" gets seven spaces. resize also cuts, so a name
    // must stay shorter than 11 to be shown whole with a gap after it.
    name.resize(11, ' ');
    help += "  " + name + std::string(c->summary) + "\n";
  }
  help += std::string("\n\"") + kToolName + " COMMAND --help\" tells more about each, \"" + kToolName +
          " --version\" the\nversion. An existing output file "
          "is never replaced without --force, and nothing\nbut a regular file ever is; "
          "\"-o -\" writes to standard output. Inputs are regular\nfiles, or \"-\" for "
          "standard input. Exit status: 0, 1 when a file could not be\nhandled, 2 for a "
          "wrong command line.\n";
  return help;
}

std::string CommandHelp(const Command& c) {
  // The full stop after the summary is added here, so the table's summaries are written without
  // one.
  return std::string("Usage: ") + kToolName + " " + std::string(c.name) + " " + std::string(c.synopsis) + "\n" +
         std::string(c.summary) + ".\n\n" + std::string(c.details);
}

}  // namespace

int RunTool(const std::vector<std::string>& arguments, ToolIo& io) {
  const std::string tool = kToolName;
  // A call without arguments is a wrong command line, so the help goes to the error text and the
  // status is 2; help that was asked for goes to the output with status 0.
  if (arguments.empty()) {
    io.err += ToolHelp();
    return 2;
  }
  if (arguments[0] == "--help" || arguments[0] == "-h" || arguments[0] == "help") {
    io.out += ToolHelp();
    return 0;
  }
  if (arguments[0] == "--version") {
    io.out += tool + ", the screen-file tool of " + std::string(slidaroo::kProgramName) + " " +
              std::string(slidaroo::kVersionText) + ", for Demo.exe version " + std::string(slidaroo::kVersionText) +
              "\n";
    return 0;
  }
  const std::vector<const Command*>& commands = Commands();
  const auto found =
      std::find_if(commands.begin(), commands.end(), [&](const Command* c) { return c->name == arguments[0]; });
  if (found == commands.end()) {
    io.err += tool + ": unknown command \"" + Shown(arguments[0]) + "\" (try " + tool + " --help)\n";
    return 2;
  }
  const Command& command = **found;
  const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  // After "--" come file names (or a command to run), never an option.
  const auto optionsEnd = std::find(rest.begin(), rest.end(), "--");
  // Looked for before parsing, so "show --help --bogus" still prints the help and returns 0.
  // Without a "--", optionsEnd is the end of the words and the whole rest is searched.
  if (std::find(rest.begin(), optionsEnd, "--help") != optionsEnd) {
    io.out += CommandHelp(command);
    return 0;
  }
  // Whatever a command says on standard error is checked once more for bytes
  // that would act on a terminal, however it came to quote them.
  const std::size_t errorsBefore = io.err.size();
  int status = 0;
  try {
    // Parsing stands inside the try because a UsageError may come from it as well as from the
    // command, and both get the same line and status.
    const CommandSyntax syntax{command.name, command.options, command.minFiles, command.maxFiles};
    status = command.run(ParseCommandLine(syntax, rest, ToolOptions()), io);
  } catch (const UsageError& e) {
    io.err += tool + " " + std::string(command.name) + ": " + e.message + " (try " + tool + " " +
              std::string(command.name) + " --help)\n";
    status = 2;
  } catch (const ToolError& e) {
    io.err += tool + " " + std::string(command.name) + ": " + e.message + "\n";
    status = 1;
  } catch (const std::bad_alloc&) {
    // Whatever was being made is dropped by now (an output file unwritten),
    // so there is room for the line.
    io.err += tool + " " + std::string(command.name) + ": out of memory\n";
    status = 1;
  }
  // Only the text added since errorsBefore is replaced; what the caller already had in io.err
  // stays as it was.
  io.err.replace(errorsBefore, std::string::npos, SafeMessageText(std::string_view(io.err).substr(errorsBefore)));
  return status;
}

}  // namespace slidekit
