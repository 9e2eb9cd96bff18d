// info: the format of each screen file, its window, and whether a show plays it.
#include <sys/stat.h>

#include <optional>
#include <string_view>

#include "cli/command.h"
#include "kit/screen_file.h"
#include "kit/show_folder.h"
#include "kit/show_timeline.h"
#include "kit/tool_files.h"
#include "kit/tool_messages.h"
#include "kit/tool_name.h"
#include "playback/screen_files.h"

namespace slidekit {

namespace {

struct FilePlace {
  bool plays;
  std::string says;
};

// How the player would take a file of this name: as the banner, as a numbered
// screen, or not.
FilePlace PlaceInShow(const std::string& name) {
  const std::optional<int> place = slidekit::ShowPlace(name);
  if (!place) return {false, "not a show name (Banner.scp, s0.scp, s1.scp ...), so no show plays it"};
  if (*place == kBannerPlace) return {true, "plays as the banner"};
  const std::string number = std::to_string(*place);
  return {true, "plays as screen " + number + " (when SCREENS is " + number + " or more)"};
}

// What a file of this length is: its format and window, or none.
std::string FormatOfLength(std::int64_t length) {
  const std::optional<slidaroo::ScreenFormat> format = slidaroo::FindScreenFormat(length);
  if (!format) return "no screen file format (4000, 8008, 6408, 3528, 2648 or 2408 bytes)";
  if (format->tag == slidaroo::kRawTag) return "format C, a raw capture of the whole screen";
  return std::string("format ") + format->tag + ", a window of " + DescribeWindow(format->window) +
         " with a colour and a monochrome half";
}

// One file: its length, format and place in a show. False when it is not a
// screen that a show plays.
bool DescribeFile(const std::string& path, ToolIo& io) {
  const std::int64_t length = InputLength(path);
  const bool known = slidaroo::FindScreenFormat(length).has_value();
  const FilePlace place = PlaceInShow(path);
  SayLine(io, ShownInput(path) + ": " + std::to_string(length) + " bytes, " + FormatOfLength(length) +
                  (known ? "; " + place.says : ": a show stops at it with an error"));
  return known && place.plays;
}

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The screens the player passes over because they are missing, said as one line.
class MissingRun {
 public:
  explicit MissingRun(ToolIo& io) : io_(io) {}
  void Add(int place) {
    if (!first_) first_ = place;
    last_ = place;
  }
  void Say() {
    if (!first_) return;
    const std::string names =
        *first_ == last_ ? ShowFileName(*first_) : ShowFileName(*first_) + " to " + ShowFileName(last_);
    SayLine(io_, "  " + names + ": missing, passed over");
    first_.reset();
  }

 private:
  ToolIo& io_;
  std::optional<int> first_;
  int last_ = 0;
};

// A folder: the show as the player plays it, from its settings to its end.
// False when it would not end on its success report.
bool DescribeShow(const std::string& folder, ToolIo& io) {
  const ShowSettings settings = ReadShowSettings(folder);
  const std::string values = "TIMEOUT " + std::to_string(static_cast<int>(settings.timeoutSeconds)) +
                             " (seconds a screen), SCREENS " + std::to_string(settings.lastScreenNumber) +
                             " (the highest screen played)";
  switch (settings.source) {
    case SettingsSource::Folder:
      SayLine(io, Shown(folder) + ": a show, as its Demo.exe is set: " + values);
      break;
    case SettingsSource::Template:
      SayLine(io, Shown(folder) + ": a show with no Demo.exe, so as the template " + Shown(settings.executable) +
                      " is set: " + values);
      break;
    case SettingsSource::Built:
      SayLine(io, Shown(folder) + ": a show with no Demo.exe, and no template found, so as the player is built: " +
                      values);
      break;
  }
  MissingRun missing(io);
  std::optional<std::string> stopsAt;
  for (int place = kBannerPlace; place <= settings.lastScreenNumber && !stopsAt; ++place) {
    const std::optional<std::string> file = FindShowFile(folder, place);
    if (!file) {
      missing.Add(place);
      continue;
    }
    missing.Say();
    std::int64_t length = 0;
    try {
      length = InputLength(*file);
    } catch (const ToolError& e) {
      SayLine(io, "  " + Shown(BaseName(*file)) + ": " + e.message + ", passed over");
      continue;
    }
    SayLine(io, "  " + Shown(BaseName(*file)) + ": " + std::to_string(length) + " bytes, " + FormatOfLength(length));
    if (!slidaroo::FindScreenFormat(length)) stopsAt = BaseName(*file);
  }
  missing.Say();
  std::string above;
  for (const std::string& name : ShowFilesIn(folder))
    if (const std::optional<int> place = ShowPlace(name); place && *place > settings.lastScreenNumber)
      above += (above.empty() ? "" : ", ") + Shown(name);
  if (!above.empty())
    SayLine(io, "  not played, above SCREENS " + std::to_string(settings.lastScreenNumber) + ": " + above);
  if (stopsAt) {
    SayLine(io, "  stops at " + Shown(*stopsAt) + " on the failure report: its length is no screen file format's");
    return false;
  }
  const std::string missingLast = MissingLastScreen(folder, settings);
  if (!missingLast.empty()) {
    SayLine(io, "  ends on the failure report: " + missingLast.substr(missingLast.find(": ") + 2));
    return false;
  }
  SayLine(io, "  ends on the success report");
  return true;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return path != "-" && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Status 1 when any file is not a screen that a show plays, or any show would
// not end on its success report, after all are told.
int RunInfo(const CommandLine& line, ToolIo& io) {
  int status = 0;
  for (const std::string& path : line.files) {
    try {
      if (!(IsFolder(path) ? DescribeShow(path, io) : DescribeFile(path, io))) status = 1;
    } catch (const ToolError& e) {
      io.err += std::string(kToolName) + " info: " + e.message + "\n";
      status = 1;
    }
  }
  return status;
}

}  // namespace

extern const Command kInfoCommand{
    .name = "info",
    .synopsis = "FILE|DIR...",
    .summary = "the format of each screen file, its window, and whether a show plays it",
    .details = "Tells for each file the format its length gives (a raw capture or one of the\n"
               "five window formats), the rectangle of the screen it fills, and whether a show\n"
               "plays it: Banner.scp, then s0.scp, s1.scp ... up to the SCREENS setting.\n"
               "Given a folder, describes the show there as the player plays it: its settings\n"
               "(from its Demo.exe, else from the template a new show copies), each screen in\n"
               "the order it plays with its format and window, the screens it passes over\n"
               "because they are missing and those above SCREENS, and how it ends: on the\n"
               "success report, or on the failure report when its last screen is missing or\n"
               "a screen has no format.\n"
               "Ends with status 1 when any file named is not a screen that a show plays, or\n"
               "a show would not end on its success report.\n",
    .options = {},
    .minFiles = 1,
    .run = RunInfo,
};

}  // namespace slidekit
