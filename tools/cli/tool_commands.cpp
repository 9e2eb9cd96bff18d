/*
 * Reads the tool's command line, finds the command in a table and runs it, its texts and warnings
 * gathered in a ToolIo. RunTool answers the help and version words itself; otherwise ParseArgs
 * checks the words against the command's option bits and file counts and fills an Args for the run
 * function of the table's row. Options with a value stay text until that function reads them. A
 * run function returns the exit status or throws; RunTool turns a UsageError into a message and
 * status 2, a ToolError into one and status 1.
 */
#include "cli/tool_commands.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "kit/screen_text.h"
#include "import/ansi_import.h"
#include "import/bin_import.h"
#include "capture/screen_recorder.h"
#include "capture/tmux_grab.h"
#include "console/code_page_437.h"
#include "kit/console_font.h"
#include "export/export_cast.h"
#include "export/export_gif.h"
#include "export/export_html.h"
#include "export/export_options.h"
#include "export/png_file.h"
#include "export/screen_picture.h"
#include "kit/screen_file.h"
#include "import/screen_source.h"
#include "runtime/version.h"
#include "kit/shown_screen.h"
#include "kit/tool_files.h"
#include "kit/tool_messages.h"

namespace slidekit {

namespace {

// A wrong command line: reported with a pointer to --help, status 2.
struct UsageError {
  // Holds the bare reason, with no full stop or line end: RunTool puts the tool's and the
  // command's name before it and the pointer to --help after it.
  std::string message;
};

// The parsed command line of one command.
struct Args {
  // The words that are neither an option nor an option's value, in the order given. They need not
  // be files: for window the first is a length, for record they are the program to run and its
  // arguments.
  std::vector<std::string> files;
  // In this and the other text fields an empty string means that the option was not given, so an
  // empty word as the value (--row "") counts as leaving the option out.
  std::string output;  // -o
  std::string font;    // --font
  std::string row;     // --row
  std::string every, key, target, socketName, socketPath;  // --every, --key, -t, -L, -S
  bool force = false, mono = false, plain = false, cp437 = false, crop = false, noNotice = false;
  // Options with a value, as given; the command reads them.
  std::string colour, timeout, screens, scale, term;
};

// One bit an option, so a command's set is the bits joined with |. The type is unscoped so that
// they join to a plain unsigned; a new option needs a power of two not yet used. kSocket covers
// both -L and -S, so a command takes both or neither.
enum Option : unsigned {
  kOutput = 1, kForce = 2, kMono = 4, kPlain = 8, kCp437 = 16, kFont = 32, kCrop = 64, kNoNotice = 128, kRow = 256,
  kColour = 512, kTimeout = 1024, kScreens = 2048, kScale = 4096, kTerm = 8192,
  // What the commands that play a whole folder (html, cast, gif) have in common; their table rows
  // add --font, --term or --scale to it.
  kExport = kOutput | kForce | kMono | kTimeout | kScreens,
  // A bit apart from kOutput, because ParseArgs insists on -o wherever kOutput is set; record has
  // this one instead and passes without it.
  kFolder = 16384,  // -o names a folder, and may be left out
  kEvery = 32768, kKey = 65536, kTarget = 131072, kSocket = 262144,
};

// The options that take a value, and where each goes.
struct ValueOption {
  // Compared with the whole word, so "--scale 3" is understood and "--scale=3" is an unknown
  // option.
  std::string_view name;
  Option option;
  // A pointer to the member of Args to fill, which lets ParseArgs store each of these options with
  // the same statement and no branch of its own.
  std::string Args::*value;
};
// An option added here needs its field in Args, its bit in Option and the bit in the rows of the
// commands that take it. The count goes up with it. -o, --font and --row are not here: ParseArgs
// handles them itself, as their messages say what kind of value is missing.
constexpr std::array<ValueOption, 10> kValueOptions{{
    {"--colour", kColour, &Args::colour},
    {"--every", kEvery, &Args::every},
    {"--key", kKey, &Args::key},
    {"-t", kTarget, &Args::target},
    {"-L", kSocket, &Args::socketName},
    {"-S", kSocket, &Args::socketPath},
    {"--timeout", kTimeout, &Args::timeout},
    {"--screens", kScreens, &Args::screens},
    {"--scale", kScale, &Args::scale},
    {"--term", kTerm, &Args::term},
}};

// One row of the command table. The texts serve the help, the option bits and file counts are the
// rules ParseArgs enforces before run is called, and so run can index Args::files up to minFiles
// without a check.
struct Command {
  std::string_view name;
  std::string_view synopsis;  // after "slidekit NAME "
  // Written without a full stop: ToolHelp sets it in a list as it is, and CommandHelp adds the
  // full stop.
  std::string_view summary;   // one line for the tool's help
  // Printed as it stands at the end of CommandHelp, so it brings its own line breaks, the last one
  // included.
  std::string_view details;   // the rest of the command's help
  // Option bits joined with |; 0, as for info, refuses every option but --help, which RunTool
  // looks for before the words are parsed.
  unsigned options;
  // Both bounds are inclusive and count Args::files, not the values of options: from-ansi has 0
  // and 1, so its input may be left out.
  std::size_t minFiles, maxFiles;
  // Returns the exit status, 0 or 1 in the commands here. Status 2 comes from throwing a
  // UsageError or an OptionError, not from a return value.
  int (*run)(const Args&, ToolIo&);
};

// ---- info -------------------------------------------------------------------

struct ShowPlace {
  // False makes info end with status 1, even where the file's length is that of a valid format.
  bool plays;
  // The end of a sentence: RunInfo sets it after "; " on the file's line, so it starts in lower
  // case and has no full stop.
  std::string says;
};

// How the player would take a file of this name: as the banner, as a numbered
// screen ("s" and the number without leading zeros, any letter case), or not.
ShowPlace PlaceInShow(std::string name) {
  // The folder has no say in it, just the last part of the path. Standard input, named "-", passes
  // through here too and is no show name, so info ends with status 1 for it whatever it holds.
  if (const std::size_t slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
  // The parameter is an unsigned char because std::tolower is undefined for negative values, which
  // a plain char can have for bytes above 127.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  if (name == "banner.scp") return {true, "plays as the banner"};
  // "s" and ".scp" are five characters, so more than five leaves at least one for the number;
  // "s.scp" ends here. For "S12.SCP", by now "s12.scp" and 7 long, the digits are the 7 - 5 = 2
  // characters from position 1, "12".
  if (name.size() > 5 && name[0] == 's' && name.ends_with(".scp")) {
    const std::string_view digits = std::string_view(name).substr(1, name.size() - 5);
    const bool numeric = std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    // A lone "0" is a number, but a leading zero is not taken: "s0.scp" plays, "s07.scp" does not.
    // At most three digits means that s999.scp is the last name taken and s1000.scp is refused.
    if (numeric && (digits.size() == 1 || digits[0] != '0') && digits.size() <= 3)
      return {true, "plays as screen " + std::string(digits) + " (when SCREENS is " + std::string(digits) + " or more)"};
  }
  return {false, "not a show name (Banner.scp, s0.scp, s1.scp ...), so no show plays it"};
}

// Status 1 when any file is not a screen that a show plays, after all are told.
int RunInfo(const Args& args, ToolIo& io) {
  // Goes to 1 at the first file that fails and is not set back, so the order of the files does not
  // change the result.
  int status = 0;
  for (const std::string& path : args.files) {
    std::int64_t length = 0;
    try {
      // Caught here and not left to RunTool, which would end the command at the first file it
      // cannot read; this way the files after it are still told.
      length = InputLength(path);
    } catch (const ToolError& e) {
      io.err += std::string(kToolName) + " info: " + e.message + "\n";
      status = 1;
      continue;
    }
    std::string line = (path == "-" ? std::string("standard input") : Shown(path)) + ": " +
                       std::to_string(length) + " bytes, ";
    // The length alone decides the format; the content is not looked at. A file of 4000 bytes of
    // anything is therefore told as a raw capture.
    const std::optional<slidaroo::ScreenFormat> format = slidaroo::FindScreenFormat(length);
    const ShowPlace place = PlaceInShow(path);
    if (!format) {
      // The file's place in the show is left out here, as a show would stop at this file whatever
      // its name.
      line += "no screen file format (4000, 8008, 6408, 3528, 2648 or 2408 bytes): a show stops at it "
              "with an error";
    } else if (format->tag == slidaroo::kRawTag) {
      line += "format C, a raw capture of the whole screen; " + place.says;
    } else {
      line += std::string("format ") + format->tag + ", a window of " + DescribeWindow(format->window) +
              " with a colour and a monochrome half; " + place.says;
    }
    // Both must hold for status 0: a length that is a format's, and a name that a show looks for.
    if (!format || !place.plays) status = 1;
    SayLine(io, line);
  }
  return status;
}

// ---- window -----------------------------------------------------------------

int RunWindow(const Args& args, ToolIo& io) {
  // files[0] is the format's length and files[1] the raw screen; the table demands exactly two
  // words, so both are there.
  std::int64_t length = 0;
  const std::string& name = args.files[0];
  const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), length);
  // The whole word has to be the number: for "8008x" std::from_chars succeeds but stops at the
  // "x", so end is not the word's end and the format stays empty. A number too large for the type
  // sets ec and ends the same way.
  const std::optional<slidaroo::ScreenFormat> format =
      ec == std::errc{} && end == name.data() + name.size() ? WindowFormatOfLength(length) : std::nullopt;
  if (!format) throw UsageError{"\"" + Shown(name) + "\" is not a window format: give its length, 8008, 6408, 3528, 2648 or 2408"};
  const std::vector<std::uint8_t> bytes = ReadInput(args.files[1]);
  // Must come before the copy below, which writes as many bytes as were read into an Image of
  // fixed size. A wrong length is a fault of the file, hence ToolError and status 1, where a wrong
  // FORMAT word is status 2.
  if (bytes.size() != static_cast<std::size_t>(slidaroo::kImageBytes))
    throw ToolError{Shown(args.files[1]) + " is not a raw screen (4000 bytes): it has " + std::to_string(bytes.size())};
  Image image{};
  std::copy(bytes.begin(), bytes.end(), image.begin());
  // The colour half takes the raw screen's attributes as they are; the monochrome half is derived
  // from them, since a raw screen has no second set.
  WriteOutput(args.output, MakeWindowFile(*format, image, MapMonoImage(image)), args.force, io);
  return 0;
}

// ---- show -------------------------------------------------------------------

// The screens of the files in turn, each laid over what the files before it
// left, as a show plays them.
int RunShow(const Args& args, ToolIo& io) {
  // NO_COLOR counts as --mono here, so it also chooses which half of a window-format file is laid.
  // png goes by --mono alone, as its picture does not depend on the terminal.
  const bool mono = args.mono || io.noColour;
  if (!args.colour.empty() && args.colour != "always" && args.colour != "never" && args.colour != "auto")
    throw UsageError{"--colour takes always, never or auto, not \"" + Shown(args.colour) + "\""};
  if (args.plain && args.colour == "always") throw UsageError{"--plain and --colour always contradict each other"};
  // Left empty it means text without colour sequences, which is different from Monochrome, where
  // the sequences of a monochrome display are written.
  std::optional<slidaroo::ColourDepth> depth;
  // No --colour and "auto" come to the same: colours if standard output is a terminal. "always"
  // needs no terminal, so with --mono into a pipe the depth is Monochrome. Where several depths
  // would do, monochrome comes first, then the richest the terminal is known to take, with 16
  // colours left for the rest.
  if (!args.plain && (args.colour == "always" || (args.colour != "never" && io.outIsTerminal)))
    depth = mono              ? slidaroo::ColourDepth::Monochrome
            : io.truecolour   ? slidaroo::ColourDepth::TrueColour
            : io.palette256   ? slidaroo::ColourDepth::Palette256
                              : slidaroo::ColourDepth::Ansi16;
  // Declared outside the loop because a window-format file covers just its own rectangle; the
  // cells around it keep what the earlier files put there.
  Image image{};
  for (const std::string& path : args.files) {
    const std::vector<std::uint8_t> bytes = ReadInput(path);
    if (!LayScreenFile(bytes, mono ? Half::Mono : Half::Colour, image))
      throw ToolError{Shown(path) + " is not a screen file: " + std::to_string(bytes.size()) +
                      " bytes is the length of no format"};
    // Added file by file, so when a later file turns out not to be a screen, the text of those
    // before it is already in io.out and stays there.
    io.out += ScreenAsText(image, depth);
  }
  return 0;
}

// ---- from-ansi --------------------------------------------------------------

constexpr const char* kIceWarning =
    "the art uses iCE colours (blinking stands for a bright background); those cells keep the blink bit, "
    "so the player blinks them\n";

// A file named *.ans (any letter case) is text art, as the name says.
bool IsAnsiArtName(std::string name) {
  // Lower case makes ".ANS" and ".ans" the same. The length test wants something before the
  // ending, so a file called just ".ans" is not taken for art.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name.size() > 4 && name.ends_with(".ans");
}

// An image is pairs of a character and its attribute, so the attributes are at the odd positions,
// and their top bit is the blink bit. Attribute 0x1E gives 0x1E & 0x80 = 0 and does not blink;
// 0x9E gives 0x80 and does.
bool HasBlinkingCells(const Image& image) {
  for (std::size_t i = 1; i < image.size(); i += 2)
    if ((image[i] & 0x80) != 0) return true;
  return false;
}

// Reads the text, lets ImportAnsiText make the image, writes it and then warns. The warnings tell
// of losses in a screen that was made, so they leave the status at 0.
int RunFromAnsi(const Args& args, ToolIo& io) {
  // With no file named, the input is the same "-" that a user can write for standard input, so the
  // steps below have one case to handle. "-" is no *.ans name either, so piped text is not taken
  // for art by its name.
  const std::string input = args.files.empty() ? "-" : args.files[0];
  const std::vector<std::uint8_t> text = ReadInput(input);
  // An empty capture is a pipeline that failed, not a blank screen.
  const std::string inputName = input == "-" ? std::string("standard input") : Shown(input);
  if (text.empty()) throw ToolError{inputName + " is empty"};
  // The name is judged here because the importer gets just the bytes. --cp437 settles the
  // encoding; without it UTF-8 is asked for, and the last flag tells the importer that the name
  // says text art.
  const ImportResult result =
      ImportAnsiText(text, {args.cp437 ? TextEncoding::CodePage437 : TextEncoding::Utf8, args.crop, IsAnsiArtName(input)});
  if (!result.error.empty()) throw ToolError{inputName + ", " + result.error};
  // Comes after the check for an error, so a refused text leaves no file, and before the warnings,
  // so none is given about a screen that could not be written.
  WriteOutput(args.output, result.image, args.force, io);
  const std::string warning = std::string(kToolName) + " from-ansi: warning: ";
  if (result.replaced > 0)
    io.err += warning + std::to_string(result.replaced) +
              (result.replaced == 1 ? " character has" : " characters have") +
              " no code page 437 glyph and became \"?\"\n";
  if (result.underlineDropped)
    io.err += warning + "underlined text is kept without its underline (a colour screen has none)\n";
  // Both are needed: art may be marked as iCE colours and have no cell with the blink bit, and
  // then it looks the same in the player and there is nothing to warn of.
  if (result.iceColours && HasBlinkingCells(result.image)) io.err += warning + kIceWarning;
  return 0;
}

// ---- from-bin ---------------------------------------------------------------

int RunFromBin(const Args& args, ToolIo& io) {
  // Stays 0, the art's first row, when --row is not given.
  int firstRow = 0;
  if (!args.row.empty()) {
    const auto [end, ec] = std::from_chars(args.row.data(), args.row.data() + args.row.size(), firstRow);
    // std::from_chars reads a minus sign for an int, so "-1" gets this far and needs the test for
    // a negative number. "12x" fails by the end position, "abc" and a number beyond an int by ec.
    if (ec != std::errc{} || end != args.row.data() + args.row.size() || firstRow < 0)
      throw UsageError{"--row wants a row number, 0 or more: \"" + Shown(args.row) + "\" is none"};
  }
  const std::string& input = args.files[0];
  const BinImportResult result = ImportBinaryText(ReadInput(input), firstRow, args.crop);
  if (!result.error.empty()) throw ToolError{(input == "-" ? std::string("standard input") : Shown(input)) + " " + result.error};
  WriteOutput(args.output, result.image, args.force, io);
  // The same test and text as in from-ansi; here it is the art's record that says iCE colours.
  if (result.iceColours && HasBlinkingCells(result.image))
    io.err += std::string(kToolName) + " from-bin: warning: " + kIceWarning;
  return 0;
}

// Three tiles to a row make 120 / 3 = 40 rows, so the sheet's height, and the memory for it, grows
// with this number.
constexpr std::size_t kMaxSheetScreens = 120;

// ---- png --------------------------------------------------------------------

int RunPng(const Args& args, ToolIo& io) {
  // The font is read before any screen, so a missing or unfit font ends the command before the
  // files are looked at.
  const std::string fontPath = args.font.empty() ? DefaultFontPath() : args.font;
  CodePageFont font;
  try {
    // Both steps throw a ToolError that may not say which file it is about; the handler puts the
    // font's path before it, as the user may not have named that font at all.
    font = ReadConsoleFont(ReadInput(fontPath));
  } catch (const ToolError& e) {
    throw ToolError{"font " + Shown(fontPath) + ": " + e.message};
  }
  // Bounds the picture's memory: a sheet of this many is 40 rows of tiles.
  if (args.files.size() > kMaxSheetScreens)
    throw UsageError{"at most " + std::to_string(kMaxSheetScreens) + " screens to a contact sheet"};
  std::vector<NamedScreen> screens;
  // Carries the screens over from file to file, as in show. For that reason the files are taken in
  // ShowOrder and not as typed: another order would leave other cells around a window.
  Image image{};
  for (const std::string& path : ShowOrder(args.files)) {
    const std::vector<std::uint8_t> bytes = ReadInput(path);
    // Changes image and also gives the format, which ShownScreen needs below to present the screen
    // as the player does.
    const std::optional<slidaroo::ScreenFormat> format =
        LayScreenFile(bytes, args.mono ? Half::Mono : Half::Colour, image);
    if (!format)
      throw ToolError{Shown(path) + " is not a screen file: " + std::to_string(bytes.size()) +
                      " bytes is the length of no format"};
    // The label under a tile is the file's name without its folders: "show/s3.scp" becomes
    // "s3.scp". It is turned into code page 437 because the glyphs it is drawn with are those of
    // that code page.
    const std::size_t slash = path.rfind('/');
    // The picture is what the display shows; the next file lays over the image.
    screens.push_back({slidaroo::Utf8ToCodePage437(slash == std::string::npos ? path : path.substr(slash + 1)),
                       args.noNotice ? image : ShownScreen(image, *format, args.mono)});
  }
  WriteOutput(args.output, EncodePng(DrawShow(screens, font, args.mono)), args.force, io);
  // A font that lacks glyphs is still used: the picture is written first, and the missing
  // characters are reported as a warning with status 0.
  if (!font.missing.empty())
    io.err += std::string(kToolName) + " png: warning: the font has no glyph for " +
              std::to_string(font.missing.size()) + " of the 256 characters; they are drawn blank\n";
  return 0;
}

// ---- compose ----------------------------------------------------------------

int RunCompose(const Args& args, ToolIo& io) {
  // Has to stay alive through the call below, which gets a view of these bytes and not a copy.
  const std::vector<std::uint8_t> source = ReadInput(args.files[0]);
  const ComposeResult result =
      ComposeScreen(std::string_view(reinterpret_cast<const char*>(source.data()), source.size()));
  // The fault's text comes from ComposeScreen, and the source's name is put before it here.
  // Nothing is written for a source with a fault.
  if (!result.error.empty()) throw ToolError{Shown(args.files[0]) + ": " + result.error};
  WriteOutput(args.output, result.file, args.force, io);
  return 0;
}

// ---- cast, gif ---------------------------------------------------------------

ExportRequest Request(const Args& args) {
  // Gathers what html, cast and gif have in common. --timeout and --screens go on as the text
  // typed, empty when not given, so their reading is in one place for all three.
  return ReadExportRequest(args.files, args.output, args.force, args.mono, args.timeout, args.screens);
}

// A view of the string's bytes, not a copy, so it must not outlive the string. Calls such as
// Bytes(MakeCast(...)) inside the call of WriteOutput are fine, as the temporary string lives to
// the end of that statement; a span kept in a variable would point at freed memory.
std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Checks --term first, so a wrong name is reported before the folder is looked at or the show is
// played.
int RunCast(const Args& args, ToolIo& io) {
  const std::string term = args.term.empty() ? "xterm-256color" : args.term;
  const std::optional<CastTerminal> terminal = CastTerminalNamed(term);
  if (!terminal) throw UsageError{"--term takes xterm-256color or truecolor, not \"" + Shown(term) + "\""};
  const ExportRequest request = Request(args);
  WriteOutput(request.output, Bytes(MakeCast(PlayRequestedShow(request), *terminal)), request.force, io);
  return 0;
}

int RunGif(const Args& args, ToolIo& io) {
  // Without --scale the pixels are doubled: 640 x 400 becomes 1280 x 800. A given scale is read as
  // a whole number from 1 to kMaxGifScale.
  const int scale = args.scale.empty() ? 2 : ReadWholeNumber("--scale", args.scale, 1, kMaxGifScale);
  const ExportRequest request = Request(args);
  // Loaded before the show is played in the next statement, so that a bad font costs no work. An
  // empty args.font is passed on as it is when --font was not given.
  const CodePageFont font = LoadPictureFont(args.font);
  WriteOutput(request.output, MakeGif(PlayRequestedShow(request), font, scale), request.force, io);
  return 0;
}

int RunHtml(const Args& args, ToolIo& io) {
  const ExportRequest request = Request(args);
  const CodePageFont font = LoadPictureFont(args.font);
  // Unlike the cast and the GIF, the page is made from the request as well as from the played
  // show.
  WriteOutput(request.output, Bytes(MakeHtml(request, PlayRequestedShow(request), font)), request.force, io);
  return 0;
}

// ---- record -----------------------------------------------------------------

int RunRecord(const Args& args, ToolIo& io) {
  // The table lets record through with no words so that this message can be given, which mentions
  // the "--"; ParseArgs would just say that there are too few arguments. The "--" matters once the
  // program has options: in "record ls -l" the "-l" would be refused as an unknown option of
  // record.
  if (args.files.empty()) throw UsageError{"no command to record (give it after --)"};
  RecordRequest request;
  request.command = args.files;
  // The folder, like the key below, is set just when given, so the defaults are those that
  // RecordRequest starts with.
  if (!args.output.empty()) request.folder = args.output;
  if (!args.key.empty()) request.keyName = args.key;
  // Asked after the default is in place, so this looks at the key that will be used. A name with
  // no sequences is one that no key press could match, and the recording could never save by it.
  if (KeySequences(request.keyName).empty()) throw UsageError{"--key takes F1 to F12, not \"" + Shown(args.key) + "\""};
  if (!args.every.empty()) {
    // Read as std::from_chars reads a double (no blank or '+' first, no
    // hexadecimal), by strtod in the "C" locale the tool runs in: not every
    // standard library has from_chars for a double yet.
    const std::string& every = args.every;
    // Keeps out what strtod would accept beyond a decimal number: leading blanks, "inf", "nan" and
    // "0x10" all have a character outside the set, and a leading '+' is refused by itself. every
    // is not empty here, so every[0] exists.
    const bool decimal = every.find_first_not_of("0123456789.eE+-") == std::string::npos && every[0] != '+';
    char* end = nullptr;
    const double seconds = decimal ? std::strtod(every.c_str(), &end) : 0;
    // The end test refuses "1.5.2", where strtod stops at the second dot. The range is written as
    // a negated "within", which a value that is no number would fail too. "1e4" is 10000 and
    // passes; "1e5" is 100000, more than the 86400 seconds of a day, and is refused, as is
    // "1e400", which overflows to infinity.
    if (!decimal || end != every.c_str() + every.size() || !(seconds >= 0.1 && seconds <= 86400))
      throw UsageError{"--every wants seconds from 0.1 to 86400: \"" + Shown(args.every) + "\" is none"};
    request.everySeconds = seconds;
  }
  // The same choice as in show but without a plain case, since a recording draws the program's
  // screen in this terminal.
  request.depth = io.noColour     ? slidaroo::ColourDepth::Monochrome
                  : io.truecolour ? slidaroo::ColourDepth::TrueColour
                  : io.palette256 ? slidaroo::ColourDepth::Palette256
                                  : slidaroo::ColourDepth::Ansi16;
  const RecordResult result = RecordScreens(request, io);
  const std::string tool = std::string(kToolName) + " record: ";
  // The summary is made after RecordScreens has returned, from its result alone; saving nothing is
  // told but is no failure.
  if (result.saved.empty()) {
    SayLine(io, tool + "no screen saved");
  } else {
    std::string line = tool + "saved " + std::to_string(result.saved.size()) +
                       (result.saved.size() == 1 ? " screen:" : " screens:");
    // A long recording names its first and last screens only.
    if (result.saved.size() <= 12) {
      // Up to twelve paths are written out one by one; from thirteen on, the first and the last
      // stand for the rest.
      for (const std::string& path : result.saved) line += " " + Shown(path);
    } else {
      line += " " + Shown(result.saved.front()) + " to " + Shown(result.saved.back());
    }
    SayLine(io, line);
  }
  for (const std::string& failure : result.failures) io.err += tool + "a screen was not saved: " + failure + "\n";
  // Returns before the program's own status is told, as that would say little about a recording
  // cut short. The saved screens and the failures have been reported by then.
  if (result.signal) {
    io.err += tool + "the recording was ended by signal " + std::to_string(*result.signal) + "\n";
    return 1;
  }
  // The program's status is told but not passed on: record ends with 0 if every save worked, even
  // when the program itself failed.
  if (result.commandStatus != 0)
    SayLine(io, tool + Shown(request.command[0]) + " ended with status " + std::to_string(result.commandStatus));
  return result.failures.empty() ? 0 : 1;
}

// ---- grab -------------------------------------------------------------------

int RunGrab(const Args& args, ToolIo& io) {
  // One option bit stands for both, so ParseArgs lets them through together, and the contradiction
  // has to be caught here before tmux is asked.
  if (!args.socketName.empty() && !args.socketPath.empty()) throw UsageError{"-L or -S, not both"};
  GrabRequest request;
  // Empty when -t was not given, which stands for tmux's current pane.
  request.target = args.target;
  request.socketName = args.socketName;
  request.socketPath = args.socketPath;
  request.crop = args.crop;
  const GrabResult result = GrabTmuxPane(request);
  WriteOutput(args.output, result.image, args.force, io);
  const std::string warning = std::string(kToolName) + " grab: warning: ";
  if (result.replaced > 0)
    io.err += warning + std::to_string(result.replaced) +
              (result.replaced == 1 ? " character has" : " characters have") +
              " no code page 437 glyph and became \"?\"\n";
  // A pane that did not come to rest is still saved, with status 0; the warning tells the user to
  // look at the file or grab again.
  if (!result.settled) io.err += warning + "the pane kept changing while it was read; this is its last screen\n";
  return 0;
}

// ---- the command table ------------------------------------------------------

constexpr std::size_t kMany = static_cast<std::size_t>(-1);

// The one list of commands: RunTool looks names up in it and ToolHelp prints it in this order. The
// synopsis and details are plain text that nothing compares with the bits and counts beside them,
// so a change to an option has to be made in both. The count must match the rows: one too high
// would leave an entry with an empty name and a null run.
const std::array<Command, 12> kCommands{{
    {"info", "FILE...", "the format of each screen file, its window, and whether a show plays it",
     "Tells for each file the format its length gives (a raw capture or one of the\n"
     "five window formats), the rectangle of the screen it fills, and whether a show\n"
     "plays it: Banner.scp, then s0.scp, s1.scp ... up to the SCREENS setting.\n"
     "Ends with status 1 when any file named is not a screen that a show plays.\n",
     0, 1, kMany, RunInfo},
    {"show", "FILE... [--mono] [--colour always|never|auto] [--plain]",
     "write screens to the terminal, like cat for screen files",
     "Writes each screen as 25 lines of UTF-8 text in its colours, each file laid\n"
     "over what the files before it left, as a show plays them. --mono takes the\n"
     "monochrome halves and draws them as a monochrome display does (so does a\n"
     "non-empty NO_COLOR). --colour always writes the colour sequences also into a\n"
     "file or a pipe (slidekit show s3.scp --colour always > s3.ans); --colour\n"
     "never (or --plain) writes plain text; auto, the default, colours only a\n"
     "terminal.\n",
     kMono | kPlain | kColour, 1, kMany, RunShow},
    {"from-ansi", "[IN] -o OUT [--cp437] [--crop] [--force]", "make a raw screen of ANSI art or terminal text",
     "Turns text with ANSI sequences (from IN, or standard input) into a raw screen\n"
     "file: text art (.ANS), or the text of a terminal program. The text is UTF-8\n"
     "or, with --cp437, code page 437 bytes. A file named *.ans is text art: its\n"
     "lines wrap at 80 columns, as on the PC, and it is code page 437 unless it is\n"
     "UTF-8 throughout. A file that ends in a SAUCE record is code page 437 art;\n"
     "the record is taken off, and lines wrap at the width it gives.\n"
     "Understood: colours (16, 256 and 24-bit, also as ESC [ 0/1 ; R ; G ; B t, to\n"
     "the nearest of the sixteen PC colours; bold is bright, blinking text blinks),\n"
     "cursor moves (ESC [ H f A B C D E F G d `), cursor save and restore (ESC 7\n"
     "and 8, ESC [ s and u), erasing in display and in line (ESC [ J and K) in the\n"
     "current colours, wrapping on and off (ESC [ ? 7 h and l), tabs and line ends;\n"
     "a 0x1A byte ends the text. Other sequences are refused. Text beyond column\n"
     "80 or row 25 is refused; --crop keeps the top-left 80 x 25.\n"
     "Warnings (one line each): characters without a code page 437 glyph (they\n"
     "become \"?\"); underlined text (kept without its underline); art in iCE\n"
     "colours (its SAUCE record's flag, or ESC [ ? 33 h), where blinking means a\n"
     "bright background (its cells keep the blink bit, which the player blinks).\n",
     kOutput | kForce | kCp437 | kCrop, 0, 1, RunFromAnsi},
    {"from-bin", "IN -o OUT [--row N] [--crop] [--force]", "make a raw screen of binary text art (.BIN)",
     "Turns binary text art, character and attribute pairs as in the PC's video\n"
     "buffer, 160 bytes a row, into a raw screen file: its first 25 rows, or the 25\n"
     "from row N (0 is the first) with --row. Rows after the art's end are blank.\n"
     "A SAUCE record at the end is taken off and its width honoured: narrower art\n"
     "is padded with blanks, wider art refused unless --crop keeps its left 80\n"
     "columns. Art whose record says iCE colours gets a warning, as with from-ansi.\n",
     kOutput | kForce | kCrop | kRow, 1, 1, RunFromBin},
    {"record", "[-o DIR] [--every SECONDS] [--key KEY] -- COMMAND [ARGUMENT...]",
     "run a program and save its screens at a key",
     "Runs COMMAND in an 80 x 25 terminal of its own and shows it in this one (which\n"
     "must be at least 80 x 25), in the PC colours and glyphs it will be saved in.\n"
     "Each press of KEY (F1 to F12; default F12), which the program never sees,\n"
     "saves the screen as the next s0.scp, s1.scp ... in DIR (default: the current\n"
     "folder, made when missing), going on from the highest number there and never\n"
     "replacing a file; the line below the screen (or, without room for it, the\n"
     "bell) tells of each. --every saves one every SECONDS too. Every cell is kept\n"
     "as the program drew it: a background it erased, a bar it drew to the edge.\n"
     "When COMMAND ends, the terminal is handed back as it was and the saved files\n"
     "are listed. tmux is not used.\n",
     kFolder | kEvery | kKey, 0, kMany, RunRecord},
    {"grab", "[-t TARGET] [-L NAME | -S PATH] -o FILE [--crop] [--force]", "save the screen of a tmux pane",
     "Saves the screen of a running tmux pane (tmux's current one, or TARGET, as\n"
     "tmux's -t takes it; -L and -S choose the server as they do for tmux) as a\n"
     "raw screen file, exact to the cell: the pane is read as tmux draws it for a\n"
     "read-only client that changes nothing, not through capture-pane, which loses\n"
     "every background a program erased rather than wrote. The pane must be\n"
     "80 x 25 and on view in its session; --crop takes the top-left 80 x 25 of a\n"
     "pane of another size.\n",
     kOutput | kForce | kCrop | kTarget | kSocket, 0, 0, RunGrab},
    {"window", "FORMAT IN -o OUT [--force]", "cut a window-format file out of a raw screen",
     "Makes a window-format screen file from the matching rectangle of the raw\n"
     "screen IN. FORMAT is the length of the file to make:\n"
     "  8008  rows 0-24, columns 0-79     3528  rows 0-10, columns 0-79\n"
     "  6408  rows 0-19, columns 0-79     2648  rows 0-10, columns 20-79\n"
     "                                    2408  rows 11-20, columns 20-79\n"
     "Its monochrome half holds the same characters with the attributes a\n"
     "monochrome display shows for the colour ones.\n",
     kOutput | kForce, 2, 2, RunWindow},
    {"png", "FILE... -o OUT.png [--mono] [--no-notice] [--font FONT] [--force]",
     "a picture of a screen, or a contact sheet of a show",
     "Draws one screen file as a 640 x 400 picture, 8 x 16 pixels a cell in the\n"
     "exact PC colours, as the show presents it: a window-format file with the\n"
     "player's notice on row 23 (--no-notice draws the file's own cells). Given\n"
     "several, draws a contact sheet: the files in the order a show plays them\n"
     "(Banner.scp, then s0.scp, s1.scp ... by number, then any others), each laid\n"
     "over the ones before as in the show, three to a row, each labelled with its\n"
     "name. --mono draws the monochrome halves as a monochrome display shows them.\n"
     "The glyphs come from the console font FONT (PSF, 8 x 16, with a Unicode\n"
     "table; default: console-data's default8x16).\n",
     kOutput | kForce | kMono | kFont | kNoNotice, 1, kMany, RunPng},
    {"compose", "SOURCE -o OUT [--force]", "make a screen file from a screen source text",
     "Makes a screen file from a screen source: a text that gives the file's format,\n"
     "its characters line by line and a colour map. Its lines:\n"
     "  # ...                  a comment, from a word that begins with \"#\" to the\n"
     "                         line's end (blank lines are passed over too)\n"
     "  format LENGTH          the file's length, and so its format: 4000 (a raw\n"
     "                         screen, the default), 8008, 6408, 3528, 2648, 2408\n"
     "  key K XY [MN]          colour-map key K (one character, not \"#\") is the\n"
     "                         attribute XY (two hexadecimal digits), shown as MN\n"
     "                         on a monochrome display (default: the player's\n"
     "                         monochrome mapping; a raw screen takes no MN)\n"
     "  fill K                 the key of every cell the colour map leaves out\n"
     "                         (default: attribute 07)\n"
     "  text                   the characters, UTF-8 with code page 437 glyphs\n"
     "  ...                    only, one line a row of the window; cells after a\n"
     "  end                    line's end are blanks\n"
     "  colours                one key a cell, one line a row; a line shorter than\n"
     "  ...                    the window goes on with its last key, an empty line\n"
     "  end                    is all fill\n"
     "  glyphs ROW COLUMN      all 256 characters, 16 rows of 16, one blank between\n"
     "                         neighbours, over the colours already there\n"
     "  pairs ROW COLUMN [blink]  the 128 colour pairs: 8 rows (background 0-7) of\n"
     "                         16 swatches (foreground 0-15), each \" XY \" in its\n"
     "                         own attribute XY; \"blink\" sets the blink bit\n"
     "Rows and columns are 0-based and counted within the format's window, which\n"
     "is as large as \"slidekit window --help\" shows; each block comes once at\n"
     "most, and the \"end\" line is exactly that word. A window-format file gets a\n"
     "monochrome half from the keys. A fault is reported with its line number.\n",
     kOutput | kForce, 1, 1, RunCompose},
    {"html", "[DIR] -o OUT.html [--timeout S] [--screens N] [--mono] [--font FONT] [--force]",
     "a web page that plays the show in DIR",
     "Makes one self-contained web page (nothing fetched from anywhere) that plays\n"
     "the show in DIR (default: the current folder) in a browser as Demo.exe plays\n"
     "it: the same timing and the same keys (PgUp, Home, Space, F1, Esc, any other\n"
     "key or a click for the next screen), drawn with the VGA font in the PC\n"
     "colours at the largest whole scale that fits the window. A fragment shows one\n"
     "frame still: show.html#banner, #s3, #help, #end; add &blink=off for the phase\n"
     "in which blinking cells are hidden. The seconds per screen and the highest\n"
     "screen number are those of the Demo.exe in DIR (else 30 and 9); --timeout and\n"
     "--screens set others. --mono plays it as on a monochrome display.\n",
     kExport | kFont, 0, 1, RunHtml},
    {"cast", "[DIR] -o OUT.cast [--term xterm-256color|truecolor] [--timeout S] [--screens N] [--mono] [--force]",
     "a terminal recording (asciicast) of the show in DIR",
     "Plays the show in DIR (default: the current folder) as Demo.exe plays it when\n"
     "no key is pressed, and records what the player writes to the terminal, at\n"
     "the moments it writes it, as an asciicast (version 2) for an 80 x 25 terminal.\n"
     "--term says which terminal the recording is for: xterm-256color (the nearest\n"
     "of 256 colours) or truecolor (the exact PC colours). The seconds per screen\n"
     "and the highest screen number are those of the Demo.exe in DIR (else 30 and\n"
     "9); --timeout and --screens set others. --mono plays it as on a monochrome\n"
     "display.\n",
     kExport | kTerm, 0, 1, RunCast},
    {"gif", "[DIR] -o OUT.gif [--scale K] [--timeout S] [--screens N] [--mono] [--font FONT] [--force]",
     "an animated GIF of the show in DIR",
     "Plays the show in DIR (default: the current folder) as Demo.exe plays it when\n"
     "no key is pressed, and draws every change as a frame of an animated GIF in\n"
     "the sixteen PC colours, 640 x 400 pixels at --scale 1 (default 2), with\n"
     "blinking cells blinking; it loops for ever, the report held for the timeout.\n"
     "The seconds per screen and the highest screen number are those of the\n"
     "Demo.exe in DIR (else 30 and 9); --timeout and --screens set others.\n",
     kExport | kScale | kFont, 0, 1, RunGif},
}};

// Used both as the answer to --help and as the error for an empty command line, so it returns the
// text and leaves the choice of stream to RunTool.
std::string ToolHelp() {
  std::string help = std::string("Usage: ") + kToolName + " COMMAND [ARGUMENTS]\n"
                     "Makes, inspects and pictures the screen files of a Slidaroo show, for\n"
                     "Demo.exe version " + std::string(slidaroo::kVersionText) + ".\n\nCommands:\n";
  for (const Command& c : kCommands) {
    std::string name(c.name);
    // Pads the name to a column of 11, and would also cut a longer one: "from-ansi" has 9
    // characters and gets two blanks, while a name of 11 or more would run into its summary.
    name.resize(11, ' ');
    help += "  " + name + std::string(c.summary) + "\n";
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
  return std::string("Usage: ") + kToolName + " " + std::string(c.name) + " " + std::string(c.synopsis) + "\n" +
         std::string(c.summary) + ".\n\n" + std::string(c.details);
}

// Walks the words once from left to right; an option with a value takes the word after it by
// moving i on. The counts and the need for -o are checked after the walk, so a wrong option is
// reported before a missing file.
Args ParseArgs(const Command& c, const std::vector<std::string>& words) {
  Args args;
  // Set by the first "--" and not cleared, which hands every word after it to files, a second "--"
  // included: "record -- sh -- x" gives the files sh, -- and x.
  bool onlyFiles = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    // Passes when the command has at least one of the bits asked for, and throws otherwise. It
    // refers to w, so the message quotes the option as the user typed it.
    auto allowed = [&](unsigned option) {
      if ((c.options & option) == 0) throw UsageError{"\"" + std::string(c.name) + "\" takes no option " + Shown(w)};
    };
    // A lone "-" is a file, as it stands for standard input, and so is an empty word. This test
    // has to come before those for options, or a program's own options after "--" would be taken
    // for the tool's.
    if (onlyFiles || w == "-" || w.empty() || w[0] != '-') {
      args.files.push_back(w);
    } else if (w == "--") {
      onlyFiles = true;
    } else if (w == "-o" || w == "--output") {
      // Either bit will do: an output file, or for record an output folder.
      allowed(kOutput | kFolder);
      // Checks just that a word follows, not what it looks like, and so "-o -" can mean standard
      // output. It also means that in "-o --force" the second word is the file's name and not an
      // option.
      if (i + 1 == words.size()) throw UsageError{Shown(w) + " needs a file name"};
      // A second -o is refused, so that no output goes unwritten without a word. For the other
      // options with a value the last one given counts.
      if (!args.output.empty()) throw UsageError{"only one output file, please"};
      args.output = words[++i];
    } else if (w == "--font") {
      allowed(kFont);
      if (i + 1 == words.size()) throw UsageError{Shown(w) + " needs a file name"};
      args.font = words[++i];
    } else if (const auto value = std::find_if(kValueOptions.begin(), kValueOptions.end(),
                                               [&](const ValueOption& v) { return v.name == w; });
               value != kValueOptions.end()) {
      allowed(value->option);
      if (i + 1 == words.size()) throw UsageError{w + " needs a value"};
      // Writes through the table's member pointer: for "--scale 3" the field is args.scale and
      // becomes "3". Whether the value makes sense is for the command to judge.
      args.*(value->value) = words[++i];
    } else if (w == "--force") {
      // The comma runs allowed first, and it throws for a command without the option, so the flag
      // is not set in that case. The flags below work in the same way.
      allowed(kForce), args.force = true;
    } else if (w == "--mono") {
      allowed(kMono), args.mono = true;
    } else if (w == "--plain") {
      allowed(kPlain), args.plain = true;
    } else if (w == "--cp437") {
      allowed(kCp437), args.cp437 = true;
    } else if (w == "--crop") {
      allowed(kCrop), args.crop = true;
    } else if (w == "--no-notice") {
      allowed(kNoNotice), args.noNotice = true;
    } else if (w == "--row") {
      allowed(kRow);
      if (i + 1 == words.size()) throw UsageError{w + " needs a row number"};
      args.row = words[++i];
    } else {
      throw UsageError{"unknown option " + Shown(w)};
    }
  }
  if (args.files.size() < c.minFiles) throw UsageError{"too few arguments for \"" + std::string(c.name) + "\""};
  if (args.files.size() > c.maxFiles) throw UsageError{"too many arguments for \"" + std::string(c.name) + "\""};
  // Asked for here for all commands that have kOutput, so their run functions can rely on a
  // non-empty args.output.
  if ((c.options & kOutput) != 0 && args.output.empty()) throw UsageError{"no output file given (-o FILE)"};
  return args;
}

}  // namespace

// Returns the exit status and leaves what there is to say in io.out and io.err. The tool's own
// help and version are answered first, then the command is looked up, its --help is answered, and
// last its words are parsed and it is run.
int RunTool(const std::vector<std::string>& arguments, ToolIo& io) {
  const std::string tool = kToolName;
  // With no command the help is an error message on standard error with status 2; when asked for,
  // just below, the same text is a result on standard output with status 0.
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
  const auto command = std::find_if(kCommands.begin(), kCommands.end(),
                                    [&](const Command& c) { return c.name == arguments[0]; });
  // Must be settled before command is used below, as end() points at no row.
  if (command == kCommands.end()) {
    io.err += tool + ": unknown command \"" + Shown(arguments[0]) + "\" (try " + tool + " --help)\n";
    return 2;
  }
  const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  // After "--" come file names (or a command to run), never an option.
  const auto optionsEnd = std::find(rest.begin(), rest.end(), "--");
  // Searched for before the words are parsed, so help is given even when the rest of the line is
  // wrong or incomplete: "png --help" does not ask for a file. After the "--" the word belongs to
  // the program that record runs.
  if (std::find(rest.begin(), optionsEnd, "--help") != optionsEnd) {
    io.out += CommandHelp(*command);
    return 0;
  }
  // Whatever a command says on standard error is checked once more for bytes
  // that would act on a terminal, however it came to quote them.
  const std::size_t errorsBefore = io.err.size();
  int status = 0;
  try {
    // ParseArgs is called inside the try as well, so its UsageErrors are reported in the same form
    // as those of the command itself.
    status = command->run(ParseArgs(*command, rest), io);
  } catch (const UsageError& e) {
    io.err += tool + " " + std::string(command->name) + ": " + e.message + " (try " + tool + " " +
              std::string(command->name) + " --help)\n";
    status = 2;
  } catch (const OptionError& e) {
    // A type of its own beside the local UsageError, and so in need of its own handler; the user
    // sees the same message and the same status 2 for both.
    io.err += tool + " " + std::string(command->name) + ": " + e.message + " (try " + tool + " " +
              std::string(command->name) + " --help)\n";
    status = 2;
  } catch (const ToolError& e) {
    // No pointer to --help here: the command line was understood, and it is a file or its content
    // that could not be handled.
    io.err += tool + " " + std::string(command->name) + ": " + e.message + "\n";
    status = 1;
  }
  // Comes after the handlers so that it covers both the command's warnings and the message of an
  // error. Starting at errorsBefore leaves alone what was in io.err before this command.
  io.err.replace(errorsBefore, std::string::npos, SafeMessageText(std::string_view(io.err).substr(errorsBefore)));
  return status;
}

}  // namespace slidekit
