// html: a web page that plays the show in a folder.
#include <array>

#include "cli/command.h"
#include "export/export_html.h"
#include "export/export_options.h"
#include "kit/tool_files.h"

namespace slidekit {

namespace {

constexpr CommandOption kOutput = OutputOption("OUT.html", "the web page to write");
constexpr std::array<const CommandOption*, 7> kOptions{&kOutput,     &kTimeoutOption, &kScreensOption, &kShowMonoOption,
                                                       &kFontOption, &kMaxSizeOption, &kForceOption};

int RunHtml(const CommandLine& line, ToolIo& io) {
  const ExportRequest request = ReadExportRequest(line, kOutput, io, "html");
  const CodePageFont font = LoadPictureFont(line.Value(kFontOption));
  OutputFile file = OpenExportOutput(request, io);
  WriteHtml(request, font, [&file](std::string_view text) { file.Write(text); });
  file.Finish();
  return 0;
}

}  // namespace

extern const Command kHtmlCommand{
    .name = "html",
    .synopsis = "[DIR] -o OUT.html [--timeout S] [--screens N] [--mono] [--font FONT] [--max-size SIZE] [--force]",
    .summary = "a web page that plays the show in DIR",
    .details = "Makes one self-contained web page (nothing fetched from anywhere) that plays\n"
               "the show in DIR (default: the current folder) in a browser as Demo.exe plays\n"
               "it: the same timing and the same keys (PgUp, Home, Space, F1, Esc, any other\n"
               "key or a click for the next screen), drawn with the VGA font in the PC\n"
               "colours at the largest whole scale that fits the window. A fragment shows one\n"
               "frame still: show.html#banner, #s3, #help, #end; add &blink=off for the phase\n"
               "in which blinking cells are hidden. The seconds per screen and the highest\n"
               "screen number are those of the Demo.exe in DIR (without one, the template's,\n"
               "as a new show has them); --timeout and --screens set others. --mono plays it\n"
               "as on a monochrome display. A warning tells when the last screen is missing,\n"
               "so that the show would end on the failure report.\n"
               "The output is written as it is made; one that would grow past --max-size\n"
               "(default 200M; K, M or G after the number) stops the command, leaving no file.\n",
    .options = kOptions,
    .maxFiles = 1,
    .run = RunHtml,
};

}  // namespace slidekit
