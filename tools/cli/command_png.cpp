// png: a picture of a screen, or a contact sheet of a show.
#include <array>
#include <optional>

#include "cli/command.h"
#include "console/code_page_437.h"
#include "export/export_options.h"
#include "export/png_file.h"
#include "export/screen_picture.h"
#include "kit/screen_file.h"
#include "kit/shown_screen.h"
#include "kit/tool_files.h"
#include "kit/tool_messages.h"

namespace slidekit {

namespace {

constexpr CommandOption kOutput = OutputOption("OUT.png", "the picture to write");
constexpr CommandOption kMono{.name = "--mono",
                              .help = "draw the monochrome halves as a monochrome display shows them"};
constexpr CommandOption kNoNotice{.name = "--no-notice",
                                  .help = "draw a window file's own cells, without the player's notice"};
// The size must match the entries: too many do not compile, too few leave null pointers in the
// list.
constexpr std::array<const CommandOption*, 6> kOptions{&kOutput,     &kMono,       &kNoNotice,
                                                       &kDotsOption, &kFontOption, &kForceOption};

// Bounds the picture's memory: a sheet of this many is 40 rows of tiles.
constexpr std::size_t kMaxSheetScreens = 120;

// Builds the whole picture in memory and writes it in one step at the end, so a bad file anywhere
// in the list stops the command before any output is written.
int RunPng(const CommandLine& line, ToolIo& io) {
  const int cellWidth = ReadCellDots(line);
  const CodePageFont font = LoadPictureFont(line.Value(kFontOption));
  // Checked before any screen is read. Exactly 120 names pass, and 121 are refused as a wrong
  // command line.
  if (line.files.size() > kMaxSheetScreens)
    throw UsageError{"at most " + std::to_string(kMaxSheetScreens) + " screens to a contact sheet"};
  // One flag serves three steps that must agree: which half is taken from the file, how the shown
  // screen is made up, and how the sheet is drawn.
  const bool mono = line.Has(kMono);
  std::vector<NamedScreen> screens;
  // Declared outside the loop on purpose: a window file fills only part of the screen, and the
  // rest must still show what the files before it left. The braces start it from a zeroed image
  // rather than undefined cells.
  Image image{};
  // The order matters beyond the layout of the sheet, since each file is laid over those before
  // it. The names are therefore put in show order and not taken as typed.
  for (const std::string& path : ShowOrder(line.files)) {
    const std::vector<std::uint8_t> bytes = ReadInput(path);
    const std::optional<slidaroo::ScreenFormat> format = LayScreenFile(bytes, mono ? Half::Mono : Half::Colour, image);
    if (!format) throw ToolError{NotAScreenFileMessage(path, bytes.size())};
    // The label is the name without its folders: "shows/s0.scp" becomes "s0.scp", and a path
    // without a slash is used whole. It is turned into code page 437 because the font is indexed
    // by those 256 characters.
    const std::size_t slash = path.rfind('/');
    // The picture is what the display shows; the next file lays over the image.
    screens.push_back({slidaroo::Utf8ToCodePage437(slash == std::string::npos ? path : path.substr(slash + 1)),
                       line.Has(kNoNotice) ? image : ShownScreen(image, *format, mono)});
  }
  WriteOutput(line.Value(kOutput), EncodePng(DrawShow(screens, font, mono, cellWidth)), line.Has(kForceOption), io);
  // Missing glyphs only warn: the picture has been written by now, and the status stays 0.
  if (!font.missing.empty())
    Warn(io, "png",
         "the font has no glyph for " + std::to_string(font.missing.size()) +
             " of the 256 characters; they are drawn blank");
  return 0;
}

}  // namespace

// At least one name is required, so the sheet is never drawn from an empty list. The upper limit
// is not set here, because RunPng refuses too many with a message of its own.
extern const Command kPngCommand{
    .name = "png",
    .synopsis = "FILE... -o OUT.png [--mono] [--no-notice] [--dots 8|9] [--font FONT] [--force]",
    .summary = "a picture of a screen, or a contact sheet of a show",
    .details = "Draws one screen file as a 640 x 400 picture, 8 x 16 pixels a cell in the\n"
               "exact PC colours, as the show presents it: a window-format file with the\n"
               "player's notice on row 23 (--no-notice draws the file's own cells). Given\n"
               "several, draws a contact sheet: the files in the order a show plays them\n"
               "(Banner.scp, then s0.scp, s1.scp ... by number, then any others), each laid\n"
               "over the ones before as in the show, three to a row, each labelled with its\n"
               "name. --mono draws the monochrome halves as a monochrome display shows them.\n"
               "--dots 9 draws each cell 9 dots wide, 720 x 400 a screen, as the VGA's text\n"
               "mode shows it: the ninth column is the background, but the line-drawing\n"
               "glyphs 0xC0 to 0xDF repeat their eighth so that lines join.\n"
               "The glyphs come from the console font FONT (PSF, 8 x 16, with a Unicode\n"
               "table; default: console-data's default8x16).\n",
    .options = kOptions,
    .minFiles = 1,
    .run = RunPng,
};

}  // namespace slidekit
