// html: a web page that plays the show in a folder.
#include <array>
#include <filesystem>

#include "cli/command.h"
#include "export/export_html.h"
#include "export/export_options.h"
#include "kit/show_folder.h"
#include "kit/tool_files.h"
#include "kit/tool_messages.h"

namespace slidekit {

namespace {

// RunHtml hands this same object to ReadExportRequest, so the option listed in kOptions and the
// one the request is read from cannot drift apart.
constexpr CommandOption kOutput = OutputOption("OUT.html", "the web page to write");
constexpr CommandOption kFit{.name = "--fit",
                             .help = "always scale to the largest size that fits the window, drawn smooth"};
// A bare flag with no argument: RunHtml asks only whether it was given, through line.Has, and
// never reads a value for it.
constexpr CommandOption kLoop{.name = "--loop", .help = "start again from the banner after the report"};
// The size is written out by hand. An eleventh entry without a larger number does not compile, but
// a larger number without an entry leaves a null pointer at the end of the list.
constexpr std::array<const CommandOption*, 10> kOptions{&kOutput,         &kFit,           &kLoop,
                                                        &kDotsOption,     &kTimeoutOption, &kScreensOption,
                                                        &kShowMonoOption, &kFontOption,    &kMaxSizeOption,
                                                        &kForceOption};

// Whether the player would find a screen in the folder: the banner or a
// numbered screen.
bool HoldsScreen(const std::string& folder) { return FindShowFile(folder, kBannerPlace) || HighestScreen(folder); }

// Settles everything that can be refused before the output is opened: the folder, then the
// request, then the font. A throw from one of those steps therefore comes before OpenExportOutput
// has been called.
int RunHtml(const CommandLine& line, ToolIo& io) {
  // A folder with no screen makes a page that shows nothing: refused before
  // anything else is said of it.
  const std::string folder = line.files.empty() ? "." : line.files[0];
  // Only a real folder is judged here; a path that is missing or is a file goes on to
  // ReadExportRequest. HoldsScreen tests whether HighestScreen gave a number, not what the number
  // is, so a folder with nothing but s0.scp passes although its highest screen is 0.
  if (std::filesystem::is_directory(folder) && !HoldsScreen(folder))
    throw ToolError{Shown(folder) + " holds no screen (Banner.scp, s0.scp ...): the page would show nothing"};
  const ExportRequest request = ReadExportRequest(line, kOutput, io, "html");
  const CodePageFont font = LoadPictureFont(line.Value(kFontOption));
  OutputFile file = OpenExportOutput(request, io);
  PageOptions page;
  page.fit = line.Has(kFit);
  page.loop = line.Has(kLoop);
  // The page goes to the file piece by piece as WriteHtml produces it, so it need not be held
  // whole in memory. The lambda refers to `file` by reference, so it must not be kept for use
  // after this function returns.
  WriteHtml(request, font, [&file](std::string_view text) { file.Write(text); }, PlayersDemo, page);
  // Reached only when WriteHtml has returned: an exception on the way skips it, and a page cut
  // short is never finished as if it were whole.
  file.Finish();
  return 0;
}

}  // namespace

// The extern matters: a const at namespace scope is otherwise private to its own source file, and
// other files could not link to it. No minFiles is set, since RunHtml takes the current folder
// when no name is given.
extern const Command kHtmlCommand{
    .name = "html",
    .synopsis = "[DIR] -o OUT.html [--fit] [--loop] [--dots 8|9] [--timeout S] [--screens N] [--mono] [--font FONT] [--max-size SIZE] [--force]",
    .summary = "a web page that plays the show in DIR",
    .details = "Makes one self-contained web page (nothing fetched from anywhere) that plays\n"
               "the show in DIR (default: the current folder) in a browser as Demo.exe plays\n"
               "it: the same timing and the same keys (PgUp, Home, Space, F1, Esc, any other\n"
               "key or a click for the next screen), drawn with the VGA font in the PC\n"
               "colours at the largest size that fits the window: a whole scale, crisp, where\n"
               "that fills most of it, else a fractional one, smooth (always with --fit or\n"
               "#fit). A fragment shows one frame still: show.html#banner, #s3, #help, #end;\n"
               "add &blink=off for the phase in which blinking cells are hidden, &fit to fit.\n"
               "A control bar below the picture (shown when the mouse moves or a finger\n"
               "touches; always with #controls) steps back, pauses, steps on, goes to a\n"
               "screen, calls the key help, goes full screen and loops; a swipe to the left\n"
               "is the next screen, to the right back one. --loop (or #loop) starts again\n"
               "from the banner once the report has stayed the timeout. A folder with no\n"
               "screen makes no page. Over the picture lies the screen's text, as Unicode,\n"
               "unseen, for selecting, copying, the browser's find and screen readers.\n"
               "--dots 9 draws the cells nine dots wide (720 x 400 at 1x), as the VGA's text\n"
               "mode shows them and png --dots 9 draws them.\n"
               "The seconds per screen and the highest screen number are those of the\n"
               "Demo.exe in DIR (without one, the template's, as a new show has them);\n"
               "--timeout and --screens set others. --mono plays it as on a monochrome\n"
               "display. A warning tells when the last screen is missing, so that the show\n"
               "would end on the failure report.\n"
               "The output is written as it is made; one that would grow past --max-size\n"
               "(default 200M; K, M or G after the number) stops the command, leaving no file.\n",
    .options = kOptions,
    .maxFiles = 1,
    .run = RunHtml,
};

}  // namespace slidekit
