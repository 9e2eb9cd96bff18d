/*
 * Runs one command line of the tool against a ToolIo and yields its exit status. RunTool() finds
 * the command in kCommands, ParseArgs() checks the words against that entry's options and file
 * counts, and the entry's run function does the work, adding to io.out and io.err. Failures travel
 * as exceptions that RunTool() turns into text: a UsageError ends with status 2, a ToolError with
 * status 1. The run functions index args.files without checks of their own, so they must be
 * reached through ParseArgs().
 */
#include "tool_commands.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>
#include <string_view>

#include "ansi_export.h"
#include "ansi_import.h"
#include "console/code_page_437.h"
#include "console_font.h"
#include "png_file.h"
#include "screen_picture.h"
#include "screen_file.h"
#include "screen_source.h"
#include "tool_files.h"
#include "tool_messages.h"

namespace slidekit {

namespace {

// A wrong command line: reported with a pointer to --help, status 2.
struct UsageError {
  std::string message;
};

// The parsed command line of one command.
struct Args {
  std::vector<std::string> files;
  std::string output;  // -o
  std::string font;    // --font
  bool force = false, mono = false, plain = false, cp437 = false;
};

// One bit each, so that a command's `options` can hold a set, such as kMono | kPlain = 12, and
// ParseArgs() can test for one with &.
enum Option : unsigned { kOutput = 1, kForce = 2, kMono = 4, kPlain = 8, kCp437 = 16, kFont = 32 };

struct Command {
  std::string_view name;
  std::string_view synopsis;  // after "slidekit NAME "
  std::string_view summary;   // one line for the tool's help
  std::string_view details;   // the rest of the command's help
  unsigned options;
  std::size_t minFiles, maxFiles;
  // Called with the Args that ParseArgs() made for this same entry; returns the exit status.
  int (*run)(const Args&, ToolIo&);
};

// A line of a command's report on standard output, safe for a terminal
// whatever input it quotes.
void Say(ToolIo& io, const std::string& line) { io.out += SafeMessageText(line) + "\n"; }

// ---- info -------------------------------------------------------------------

struct ShowPlace {
  bool plays;
  // Ends the report line of `info`, but is left out when the length fits no format.
  std::string says;
};

// How the player would take a file of this name: as the banner, as a numbered
// screen ("s" and the number without leading zeros, any letter case), or not.
ShowPlace PlaceInShow(std::string name) {
  if (const std::size_t slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
  // Taken as unsigned char because tolower() is undefined for negative values, which a plain char
  // above 0x7F may be.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  if (name == "banner.scp") return {true, "plays as the banner"};
  // More than 5 characters, so that at least one stands between the "s" and ".scp": "s.scp" is
  // out.
  if (name.size() > 5 && name[0] == 's' && name.ends_with(".scp")) {
    // Drops the "s" and the four characters of ".scp": "S12.SCP" is "s12.scp" by now, 7
    // characters, which leaves 2, "12".
    const std::string_view digits = std::string_view(name).substr(1, name.size() - 5);
    const bool numeric = std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    // A lone 0 is a number, but a leading zero is not allowed, so "s0.scp" plays and "s07.scp"
    // does not. Four digits, as in "s1000.scp", are too many.
    if (numeric && (digits.size() == 1 || digits[0] != '0') && digits.size() <= 3)
      return {true, "plays as screen " + std::string(digits) + " (when SCREENS is " + std::string(digits) + " or more)"};
  }
  return {false, "not a show name (Banner.scp, s0.scp, s1.scp ...), so no show plays it"};
}

// Status 1 when any file is not a screen that a show plays, after all are told.
int RunInfo(const Args& args, ToolIo& io) {
  int status = 0;
  for (const std::string& path : args.files) {
    std::int64_t length = 0;
    try {
      length = InputLength(path);
    } catch (const ToolError& e) {
      // A file that fails is told and passed over, so that one bad name does not hide the report
      // on the others.
      io.err += std::string(kToolName) + " info: " + e.message + "\n";
      status = 1;
      continue;
    }
    std::string line = (path == "-" ? std::string("standard input") : Shown(path)) + ": " +
                       std::to_string(length) + " bytes, ";
    const std::optional<slidaroo::ScreenFormat> format = slidaroo::FindScreenFormat(length);
    const ShowPlace place = PlaceInShow(path);
    if (!format) {
      line += "no screen file format (4000, 8008, 6408, 3528, 2648 or 2408 bytes): a show stops at it "
              "with an error";
    } else if (format->tag == slidaroo::kRawTag) {
      line += "format C, a raw capture of the whole screen; " + place.says;
    } else {
      line += std::string("format ") + format->tag + ", a window of " + DescribeWindow(format->window) +
              " with a colour and a monochrome half; " + place.says;
    }
    // Both must hold: a good length under some other name, or from standard input, still gives
    // status 1.
    if (!format || !place.plays) status = 1;
    Say(io, line);
  }
  return status;
}

// ---- window -----------------------------------------------------------------

int RunWindow(const Args& args, ToolIo& io) {
  std::int64_t length = 0;
  const std::string& name = args.files[0];
  // from_chars() stops at the first character that is no digit, so `end` must be the end of the
  // word: "8008x" stops after four characters and is refused.
  const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), length);
  const std::optional<slidaroo::ScreenFormat> format =
      ec == std::errc{} && end == name.data() + name.size() ? WindowFormatOfLength(length) : std::nullopt;
  // Thrown before IN is read, so a wrong FORMAT does not first wait for standard input.
  if (!format) throw UsageError{"\"" + Shown(name) + "\" is not a window format: give its length, 8008, 6408, 3528, 2648 or 2408"};
  const std::vector<std::uint8_t> bytes = ReadInput(args.files[1]);
  // Must come before the copy below, which puts every byte it is given into the Image.
  if (bytes.size() != static_cast<std::size_t>(slidaroo::kImageBytes))
    throw ToolError{Shown(args.files[1]) + " is not a raw screen (4000 bytes): it has " + std::to_string(bytes.size())};
  Image image{};
  std::copy(bytes.begin(), bytes.end(), image.begin());
  // The colour half comes from the raw screen as it was read; MapMonoImage() derives the
  // monochrome half from it.
  WriteOutput(args.output, MakeWindowFile(*format, image, MapMonoImage(image)), args.force, io);
  return 0;
}

// ---- show -------------------------------------------------------------------

// The screens of the files in turn, each laid over what the files before it
// left, as a show plays them.
int RunShow(const Args& args, ToolIo& io) {
  const bool mono = args.mono || io.noColour;
  // Left empty for text without colours. The order of the choice matters: monochrome wins over
  // whatever the terminal can show, and 24-bit colour over the 256-colour palette.
  std::optional<slidaroo::ColourDepth> depth;
  if (io.outIsTerminal && !args.plain)
    depth = mono              ? slidaroo::ColourDepth::Monochrome
            : io.truecolour   ? slidaroo::ColourDepth::TrueColour
            : io.palette256   ? slidaroo::ColourDepth::Palette256
                              : slidaroo::ColourDepth::Ansi16;
  // Declared outside the loop because a window format fills only part of the screen, and the rest
  // must come from the files before it. The first file is laid over a zeroed image.
  Image image{};
  for (const std::string& path : args.files) {
    const std::vector<std::uint8_t> bytes = ReadInput(path);
    if (!LayScreenFile(bytes, mono ? Half::Mono : Half::Colour, image))
      throw ToolError{Shown(path) + " is not a screen file: " + std::to_string(bytes.size()) +
                      " bytes is the length of no format"};
    // Text is added file by file: when a third file fails, the first two screens are already in
    // io.out, and RunTool() leaves them there.
    io.out += ScreenAsText(image, depth);
  }
  return 0;
}

// ---- from-ansi --------------------------------------------------------------

int RunFromAnsi(const Args& args, ToolIo& io) {
  const std::string input = args.files.empty() ? "-" : args.files[0];
  const std::vector<std::uint8_t> text = ReadInput(input);
  // An empty capture is a pipeline that failed, not a blank screen.
  const std::string inputName = input == "-" ? std::string("standard input") : Shown(input);
  if (text.empty()) throw ToolError{inputName + " is empty"};
  const ImportResult result =
      ImportAnsiText(text, args.cp437 ? TextEncoding::CodePage437 : TextEncoding::Utf8);
  if (!result.error.empty()) throw ToolError{inputName + ", " + result.error};
  WriteOutput(args.output, result.image, args.force, io);
  // Replaced characters neither stop the output nor change the status; they are counted in a
  // warning once the file has been written.
  if (result.replaced > 0)
    io.err += std::string(kToolName) + " from-ansi: warning: " + std::to_string(result.replaced) +
              (result.replaced == 1 ? " character has" : " characters have") +
              " no code page 437 glyph and became \"?\"\n";
  return 0;
}

constexpr std::size_t kMaxSheetScreens = 120;

// ---- png --------------------------------------------------------------------

int RunPng(const Args& args, ToolIo& io) {
  const std::string fontPath = args.font.empty() ? DefaultFontPath() : args.font;
  CodePageFont font;
  try {
    // A failure here is thrown again with "font" in front, as it would otherwise read like the
    // failure of a screen file.
    font = ReadConsoleFont(ReadInput(fontPath));
  } catch (const ToolError& e) {
    throw ToolError{"font " + Shown(fontPath) + ": " + e.message};
  }
  // Bounds the picture's memory: a sheet of this many is 40 rows of tiles.
  if (args.files.size() > kMaxSheetScreens)
    throw UsageError{"at most " + std::to_string(kMaxSheetScreens) + " screens to a contact sheet"};
  std::vector<NamedScreen> screens;
  Image image{};
  // Follows ShowOrder() and not the command line, because each file is laid over the image that
  // the one before left, and another order would give other pictures.
  for (const std::string& path : ShowOrder(args.files)) {
    const std::vector<std::uint8_t> bytes = ReadInput(path);
    if (!LayScreenFile(bytes, args.mono ? Half::Mono : Half::Colour, image))
      throw ToolError{Shown(path) + " is not a screen file: " + std::to_string(bytes.size()) +
                      " bytes is the length of no format"};
    // The label is the file name without its directories, in code page 437 because the glyphs are
    // those of a CodePageFont.
    const std::size_t slash = path.rfind('/');
    screens.push_back({slidaroo::Utf8ToCodePage437(slash == std::string::npos ? path : path.substr(slash + 1)), image});
  }
  WriteOutput(args.output, EncodePng(DrawShow(screens, font, args.mono)), args.force, io);
  if (!font.missing.empty())
    io.err += std::string(kToolName) + " png: warning: the font has no glyph for " +
              std::to_string(font.missing.size()) + " of the 256 characters; they are drawn blank\n";
  return 0;
}

// ---- compose ----------------------------------------------------------------

int RunCompose(const Args& args, ToolIo& io) {
  const std::vector<std::uint8_t> source = ReadInput(args.files[0]);
  const ComposeResult result =
      ComposeScreen(std::string_view(reinterpret_cast<const char*>(source.data()), source.size()));
  if (!result.error.empty()) throw ToolError{Shown(args.files[0]) + ": " + result.error};
  WriteOutput(args.output, result.file, args.force, io);
  return 0;
}

// ---- the command table ------------------------------------------------------

constexpr std::size_t kMany = static_cast<std::size_t>(-1);

// ToolHelp() lists the commands in this order. An entry's option bits and its synopsis must be
// kept in step by hand, since ParseArgs() reads only the bits and the help only the text. kMany is
// the largest size_t, a maximum that no count of files can exceed.
const std::array<Command, 6> kCommands{{
    {"info", "FILE...", "the format of each screen file, its window, and whether a show plays it",
     "Tells for each file the format its length gives (a raw capture or one of the\n"
     "five window formats), the rectangle of the screen it fills, and whether a show\n"
     "plays it: Banner.scp, then s0.scp, s1.scp ... up to the SCREENS setting.\n"
     "Ends with status 1 when any file named is not a screen that a show plays.\n",
     0, 1, kMany, RunInfo},
    {"show", "FILE... [--mono] [--plain]", "write screens to the terminal, like cat for screen files",
     "Writes each screen as 25 lines of UTF-8 text in its colours, each file laid\n"
     "over what the files before it left, as a show plays them. --mono takes the\n"
     "monochrome halves and draws them as a monochrome display does (so does a\n"
     "non-empty NO_COLOR). When standard output is not a terminal, or with --plain,\n"
     "the text comes without colours.\n",
     kMono | kPlain, 1, kMany, RunShow},
    {"from-ansi", "[IN] -o OUT [--cp437] [--force]", "make a raw screen of terminal text with colours",
     "Turns text with ANSI colour sequences (from IN, or standard input) into a raw\n"
     "screen file: up to 25 lines of up to 80 columns, in UTF-8 or, with --cp437,\n"
     "code page 437 bytes. Capture a terminal program running in tmux with\n"
     "  tmux capture-pane -e -p -t PANE | slidekit from-ansi -o s3.scp\n"
     "Colours go to the nearest of the sixteen PC colours, bold text is bright,\n"
     "blinking text blinks. A character without a code page 437 glyph becomes \"?\"\n"
     "and a warning says how many did. Sequences other than colours are refused.\n",
     kOutput | kForce | kCp437, 0, 1, RunFromAnsi},
    {"window", "FORMAT IN -o OUT [--force]", "cut a window-format file out of a raw screen",
     "Makes a window-format screen file from the matching rectangle of the raw\n"
     "screen IN. FORMAT is the length of the file to make:\n"
     "  8008  rows 0-24, columns 0-79     3528  rows 0-10, columns 0-79\n"
     "  6408  rows 0-19, columns 0-79     2648  rows 0-10, columns 20-79\n"
     "                                    2408  rows 11-20, columns 20-79\n"
     "Its monochrome half holds the same characters with the attributes a\n"
     "monochrome display shows for the colour ones.\n",
     kOutput | kForce, 2, 2, RunWindow},
    {"png", "FILE... -o OUT.png [--mono] [--font FONT] [--force]", "a picture of a screen, or a contact sheet of a show",
     "Draws one screen file as a 640 x 400 picture, 8 x 16 pixels a cell in the\n"
     "exact PC colours. Given several, draws a contact sheet: the files in the\n"
     "order a show plays them (Banner.scp, then s0.scp, s1.scp ... by number, then\n"
     "any others), each laid over the ones before as in the show, three to a row,\n"
     "each labelled with its name. --mono draws the monochrome halves as a\n"
     "monochrome display shows them. The glyphs come from the console font FONT\n"
     "(PSF, 8 x 16, with a Unicode table; default: console-data's default8x16).\n",
     kOutput | kForce | kMono | kFont, 1, kMany, RunPng},
    {"compose", "SOURCE -o OUT [--force]", "make a screen file from a screen source text",
     "Makes a screen file from a text that gives its format, its characters line by\n"
     "line and a colour map (see tools/screen_source.h, and examples/sample/ for\n"
     "whole screens written that way).\n",
     kOutput | kForce, 1, 1, RunCompose},
}};

std::string ToolHelp() {
  std::string help = std::string("Usage: ") + kToolName + " COMMAND [ARGUMENTS]\n"
                     "Makes, inspects and pictures the screen files of a Slidaroo show.\n\nCommands:\n";
  for (const Command& c : kCommands) {
    std::string name(c.name);
    // Pads the names into a column: "info" gets 7 spaces, "from-ansi" 2. A name of more than 11
    // characters would be cut.
    name.resize(11, ' ');
    help += "  " + name + std::string(c.summary) + "\n";
  }
  help += std::string("\n\"") + kToolName + " COMMAND --help\" tells more about each. An existing output file\n"
          "is never replaced without --force, and nothing but a regular file ever is;\n"
          "\"-o -\" writes to standard output. Inputs are regular files, or \"-\" for\n"
          "standard input. Exit status: 0, 1 when a file could not be handled, 2 for a\n"
          "wrong command line.\n";
  return help;
}

std::string CommandHelp(const Command& c) {
  return std::string("Usage: ") + kToolName + " " + std::string(c.name) + " " + std::string(c.synopsis) + "\n" +
         std::string(c.summary) + ".\n\n" + std::string(c.details);
}

Args ParseArgs(const Command& c, const std::vector<std::string>& words) {
  Args args;
  bool onlyFiles = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    // Called before an option takes effect, and throws when this command lacks its bit. The
    // message quotes the word as typed, so -o and --output are each named as given.
    auto allowed = [&](unsigned option) {
      if ((c.options & option) == 0) throw UsageError{"\"" + std::string(c.name) + "\" takes no option " + Shown(w)};
    };
    // "-" stands for standard input and is no option. An empty word has no first character to test
    // and counts as a file too. After "--" every word is a file, so "-- -x.scp" can name one that
    // begins with a dash.
    if (onlyFiles || w == "-" || w.empty() || w[0] != '-') {
      args.files.push_back(w);
    } else if (w == "--") {
      onlyFiles = true;
    } else if (w == "-o" || w == "--output") {
      allowed(kOutput);
      if (i + 1 == words.size()) throw UsageError{Shown(w) + " needs a file name"};
      if (!args.output.empty()) throw UsageError{"only one output file, please"};
      // Takes the next word whatever it looks like, which lets "-o -" through, and steps over it
      // so that it is not counted as a file.
      args.output = words[++i];
    } else if (w == "--font") {
      allowed(kFont);
      if (i + 1 == words.size()) throw UsageError{Shown(w) + " needs a file name"};
      args.font = words[++i];
    } else if (w == "--force") {
      allowed(kForce), args.force = true;
    } else if (w == "--mono") {
      allowed(kMono), args.mono = true;
    } else if (w == "--plain") {
      allowed(kPlain), args.plain = true;
    } else if (w == "--cp437") {
      allowed(kCp437), args.cp437 = true;
    } else {
      throw UsageError{"unknown option " + Shown(w)};
    }
  }
  // Counted only now, as options and files may be mixed: "png a.scp -o x.png" has three words
  // after the command but one file.
  if (args.files.size() < c.minFiles) throw UsageError{"too few arguments for \"" + std::string(c.name) + "\""};
  if (args.files.size() > c.maxFiles) throw UsageError{"too many arguments for \"" + std::string(c.name) + "\""};
  if ((c.options & kOutput) != 0 && args.output.empty()) throw UsageError{"no output file given (-o FILE)"};
  return args;
}

}  // namespace

int RunTool(const std::vector<std::string>& arguments, ToolIo& io) {
  const std::string tool = kToolName;
  if (arguments.empty()) {
    // A missing command is an error, so the help goes to standard error with status 2. Help that
    // was asked for goes to standard output with status 0.
    io.err += ToolHelp();
    return 2;
  }
  if (arguments[0] == "--help" || arguments[0] == "-h" || arguments[0] == "help") {
    io.out += ToolHelp();
    return 0;
  }
  const auto command = std::find_if(kCommands.begin(), kCommands.end(),
                                    [&](const Command& c) { return c.name == arguments[0]; });
  if (command == kCommands.end()) {
    // This return comes before the check at the end of the function, so the word is escaped by
    // Shown() alone.
    io.err += tool + ": unknown command \"" + Shown(arguments[0]) + "\" (try " + tool + " --help)\n";
    return 2;
  }
  const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  // Looked for before ParseArgs() runs, so the help appears even when the other words are wrong or
  // too few.
  if (std::find(rest.begin(), rest.end(), "--help") != rest.end()) {
    io.out += CommandHelp(*command);
    return 0;
  }
  // Whatever a command says on standard error is checked once more for bytes
  // that would act on a terminal, however it came to quote them.
  const std::size_t errorsBefore = io.err.size();
  int status = 0;
  try {
    // ParseArgs() finishes or throws before the command starts, so a command line that it refuses
    // touches no file.
    status = command->run(ParseArgs(*command, rest), io);
  } catch (const UsageError& e) {
    io.err += tool + " " + std::string(command->name) + ": " + e.message + " (try " + tool + " " +
              std::string(command->name) + " --help)\n";
    status = 2;
  } catch (const ToolError& e) {
    io.err += tool + " " + std::string(command->name) + ": " + e.message + "\n";
    status = 1;
  }
  // Works from errorsBefore on and leaves what the caller already had in io.err as it was.
  // SafeMessageText() has returned a string of its own before replace() changes the one it read.
  io.err.replace(errorsBefore, std::string::npos, SafeMessageText(std::string_view(io.err).substr(errorsBefore)));
  return status;
}

}  // namespace slidekit
