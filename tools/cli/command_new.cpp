// new: a show folder that plays at once: a copy of the template Demo.exe, a
// banner and two screens that tell how to go on, and SCREENS set to the
// highest screen there.
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "import/screen_source.h"
#include "kit/player_settings.h"
#include "kit/show_folder.h"
#include "kit/template_files.h"
#include "kit/tool_files.h"
#include "kit/tool_messages.h"
#include "runtime/file_access.h"

namespace slidekit {

namespace {

// The command has its own --force rather than the shared kForceOption, because the meaning
// differs: here it only lifts the refusal of a folder that holds a show, and the writes below
// still pass false for replacing.
constexpr CommandOption kForceShow{.name = "--force",
                                   .help = "add what is missing to a folder that holds a show, replacing no file"};
constexpr std::array<const CommandOption*, 1> kOptions{&kForceShow};

// The first screens of a new show, as screen sources: raw screens in white,
// yellow (Y) and light cyan (C) on blue, after this head. The player stores
// SCREENS from 1 up, so a show that ends on its success report has a screen 1.
constexpr std::string_view kSourceHead = R"(format 4000
key B 1F   # bright white on blue
key Y 1E   # yellow on blue
key C 1B   # light cyan on blue
fill B
)";

constexpr std::string_view kBannerSource = R"(# The banner of a new show.
text


                            Your new Slidaroo show


      This is your show's banner, Banner.scp: the first screen it shows.
      Make a screen of your own and save it in its place.

      The numbered screens come next: s0.scp, s1.scp, s2.scp ... each up
      for TIMEOUT seconds or until a key, up to screen number SCREENS.



                         Press a key for screen 0
end
colours


Y










C
end
)";

constexpr std::string_view kScreen0Source = R"(# Screen 0 of a new show.
text


                              Screen 0 (s0.scp)


      Replace these screens, or add s2.scp, s3.scp ... made by slidekit:

        slidekit compose SOURCE -o s2.scp      from a screen source text
        slidekit record -- PROGRAM             from a program in this
                                               terminal (F12 saves a screen)
        slidekit from-ansi ART.ans -o s2.scp   from text with ANSI colours

      Then set the highest screen the show plays:

        slidekit settings . SCREENS 3
end
colours


Y




C
C
C
C



C
end
)";

constexpr std::string_view kScreen1Source = R"(# Screen 1 of a new show.
text


                       Screen 1 (s1.scp), the last one


      The show plays up to screen number SCREENS, then ends with its
      report. What it holds and how it ends:   slidekit info .

      Play it in this folder:   ./Demo.exe

        PgUp back, Home to screen 0, Space holds, F1 the keys, Esc ends,
        any other key the next screen

      Share it:   slidekit html . -o show.html   (or cast, gif)
end
colours


Y





C




C
end
)";

// Puts kSourceHead before the given text, so that the format, the fill and the colour letters B, Y
// and C are defined before the source uses them. An error can only come from the constants above,
// not from anything the user typed, and the message says so.
std::vector<std::uint8_t> Composed(std::string_view source) {
  const ComposeResult result = ComposeScreen(std::string(kSourceHead) + std::string(source));
  if (!result.error.empty()) throw ToolError{"a first screen of the tool's own is faulty: " + result.error};
  return result.file;
}

// What this run made, taken away again in reverse unless the run completes.
class MadeHere {
 public:
  // The files go before the folder because rmdir removes only an empty one. If something else has
  // been put there meanwhile, rmdir fails and the folder stays with it. The results are not looked
  // at, as a destructor has no good way to report them.
  ~MadeHere() {
    if (kept_) return;
    for (auto file = files_.rbegin(); file != files_.rend(); ++file) slidaroo::FileCalls().unlink(file->c_str());
    if (!folder_.empty()) ::rmdir(folder_.c_str());
  }
  // To be called only once mkdir has succeeded, since the destructor removes whatever folder is
  // named here. For a folder that was there before the run it is not called, and folder_ stays
  // empty.
  void Folder(const std::string& folder) { folder_ = folder; }
  void File(const std::string& file) { files_.push_back(file); }
  // Turns the destructor into a no-op. RunNew calls it after the last step that can leave the show
  // incomplete.
  void Keep() { kept_ = true; }

 private:
  std::string folder_;
  std::vector<std::string> files_;
  bool kept_ = false;
};

// Works on the text alone, without looking at the disk. "shows/a/" loses its last slash and gives
// "shows", "a" gives ".", "/a" gives "/", and "/" keeps its one slash and gives "/" again.
std::string ParentOf(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const std::size_t slash = trimmed.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : trimmed.substr(0, slash);
}

// A name that a message, a shell or a terminal could take for something else.
bool HasControlBytes(std::string_view name) {
  return name.find('\n') != std::string_view::npos || !IsSafeMessageText(name);
}

// The names, the first few of a long list.
std::string Listed(const std::vector<std::string>& names) {
  constexpr std::size_t kListed = 5;
  std::string list;
  // With seven names this writes the first five, and the next line adds " and 2 more"; with
  // exactly five nothing is added.
  for (std::size_t i = 0; i < names.size() && i < kListed; ++i) list += (i == 0 ? "" : ", ") + Shown(names[i]);
  if (names.size() > kListed) list += " and " + std::to_string(names.size() - kListed) + " more";
  return list;
}

// The folder, made when missing (its parent must be there), or ToolError.
void MakeFolder(const std::string& folder, MadeHere& made) {
  const std::string parent = ParentOf(folder);
  struct stat st {};
  const bool parentThere = ::stat(parent.c_str(), &st) == 0;
  // Looked at before mkdir so that the message can name the parent and tell a missing one from one
  // that is a file. The mode in `st` is read only when stat succeeded.
  if (!parentThere || !S_ISDIR(st.st_mode))
    throw ToolError{"cannot make the folder " + Shown(folder) + ": its parent " + Shown(parent) +
                    (parentThere ? " is not a folder" : " does not exist")};
  // The mode 0777 is narrowed by the user's umask. If the folder has appeared since RunNew looked,
  // mkdir fails and `made` is not told, so a folder made by someone else is not taken away.
  if (::mkdir(folder.c_str(), 0777) != 0)
    throw ToolError{"cannot make the folder " + Shown(folder) + ": " + std::strerror(errno)};
  made.Folder(folder);
}

// A copy of the template, executable wherever it may be read.
void CopyTemplate(const std::string& templatePath, const std::string& to, MadeHere& made, ToolIo& io) {
  // The false stands where the png command passes its --force: the copy is not meant to replace a
  // file.
  WriteOutput(to, ReadInput(templatePath), false, io);
  // Noted before the mode is changed, so that a failing chmod also has the copy taken away.
  made.File(to);
  struct stat st {};
  // Each read bit, moved right by two, becomes the execute bit of the same class: 0644 gives 0111
  // and so 0755, while 0640 gives 0750. The mask 07777 drops the file type bits, which chmod does
  // not take.
  if (slidaroo::FileCalls().stat(to.c_str(), &st) != 0 ||
      ::chmod(to.c_str(), (st.st_mode & 07777) | ((st.st_mode & 0444) >> 2)) != 0)
    throw ToolError{"cannot make " + Shown(to) + " executable: " + std::strerror(errno)};
}

// Works in two parts: first the checks, which write nothing, then the making, watched over by
// `made`. A new check belongs in the first part, so that a refusal leaves the disk untouched.
int RunNew(const CommandLine& line, ToolIo& io) {
  const std::string& folder = line.files[0];
  const bool force = line.Has(kForceShow);
  if (HasControlBytes(folder))
    throw ToolError{"a show folder's name with control characters is refused: " + Shown(folder)};
  struct stat st {};
  const bool exists = ::stat(folder.c_str(), &st) == 0;
  // ENOENT means the folder can be made. ENOTDIR means a part of the path is a file, and that is
  // left to MakeFolder, whose message names the parent. Other errors leave unknown what is there,
  // so the run stops.
  if (!exists && errno != ENOENT && errno != ENOTDIR) throw ToolError{"cannot look at " + Shown(folder) + ": " + std::strerror(errno)};
  if (exists && !S_ISDIR(st.st_mode)) throw ToolError{Shown(folder) + " is not a folder"};
  const std::optional<std::string> templatePath = FindTemplate();
  if (!templatePath)
    throw ToolError{"no template Demo.exe found (in share/slidaroo/ of the installation, or beside the tool)"};

  const std::string demo = folder + "/Demo.exe";
  if (exists) {
    const std::vector<std::string> show = ShowFilesIn(folder);
    // A folder that exists but holds no show file needs no --force, whatever else lies in it.
    if (!show.empty() && !force)
      throw ToolError{Shown(folder) + " already holds a show (" + Listed(show) +
                      "): --force adds what is missing, replacing no file"};
    // Adding a name to a folder takes both write and search permission on it, hence the two flags.
    // Asked here, the refusal comes before the first file is written.
    if (slidaroo::FileCalls().access(folder.c_str(), W_OK | X_OK) != 0)
      throw ToolError{"cannot add files to " + Shown(folder) + ": " + std::strerror(errno)};
  }

  // Ctrl-C comes after the run has completed the show or taken away what it
  // made: the signals are released after `made` is done.
  const HoldSignals hold;
  // From here until Keep, an exception unwinds through this object and undoes the files and the
  // folder it was told of.
  MadeHere made;
  if (!exists) MakeFolder(folder, made);
  std::vector<std::string> added;
  // lstat rather than stat, so that a symbolic link counts as present even when it points to
  // nothing, and is left as it is.
  if (::lstat(demo.c_str(), &st) != 0) {
    CopyTemplate(*templatePath, demo, made, io);
    added.push_back("Demo.exe");
  }
  const std::array<std::pair<int, std::string_view>, 3> firstScreens{
      {{kBannerPlace, kBannerSource}, {0, kScreen0Source}, {1, kScreen1Source}}};
  for (const auto& [place, source] : firstScreens) {
    // A place that is already filled is skipped, so a folder holding only s0.scp gets the banner
    // and s1.scp, and its own screen stays.
    if (FindShowFile(folder, place)) continue;
    const std::string path = folder + "/" + ShowFileName(place);
    WriteOutput(path, Composed(source), false, io);
    made.File(path);
    added.push_back(ShowFileName(place));
  }

  // Read from the folder after the writes, so that screens already there count too: a new folder
  // gives 1, and one that held s7.scp gives 7.
  const int highest = HighestScreen(folder).value_or(0);
  // Has to follow the copying of the template, as the setting is stored in the folder's Demo.exe.
  // A refusal throws before Keep, so the screens and the copy made by this run go again.
  const SettingResult set = ChangeStoredSetting(folder, ScreensKey(), highest);
  if (set.outcome != SettingOutcome::Changed)
    throw ToolError{SettingRefusal(set, folder, ScreensKey(), std::to_string(highest))};
  // The show is complete here; trouble in writing the messages below no longer removes it.
  made.Keep();

  SayLine(io, (added.empty() ? "nothing missing in " + Shown(folder) : "added to " + Shown(folder) + ": " + Listed(added)) +
                  "; SCREENS " + std::to_string(highest));
  SayLine(io, "play it with: cd " + ShownAsShellWord(folder) + " && ./Demo.exe");
  return 0;
}

}  // namespace

// RunNew reads files[0] without a check of its own and relies on the limits of exactly one name
// set here.
extern const Command kNewCommand{
    .name = "new",
    .synopsis = "DIR [--force]",
    .summary = "make a show folder that plays at once",
    .details = "Makes the folder DIR (its parent must exist) and puts there a copy of the\n"
               "show template Demo.exe (from share/slidaroo/ of the installation, or the\n"
               "player built beside the tool), a banner and screens 0 and 1 that tell how to\n"
               "add screens, and sets SCREENS to the highest screen there, as \"slidekit\n"
               "settings DIR SCREENS N\" does. \"./Demo.exe\" in DIR then plays the show.\n"
               "A folder that already holds a show (a Demo.exe or any screen file) is\n"
               "refused unless --force is given: then only what is missing is added and\n"
               "SCREENS set; a screen file is never replaced. When a step fails, what this\n"
               "run made is taken away again.\n",
    .options = kOptions,
    .minFiles = 1,
    .maxFiles = 1,
    .run = RunNew,
};

}  // namespace slidekit
