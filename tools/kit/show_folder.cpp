/*
 * Matches file names with places in a show, in both directions, and builds on that to list a
 * folder and explain a missing last screen. ShowPlace reads a place from a name and ShowFileName
 * makes the name of a place; FindShowFile looks that name up on disk. HighestScreen joins the
 * listing with both, and MissingLastScreen turns its answer into advice.
 */
#include "kit/show_folder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "playback/demo.h"
#include "playback/name_lookup.h"
#include "playback/screen_files.h"
#include "kit/tool_files.h"
#include "kit/tool_messages.h"

namespace slidekit {

namespace {

std::string Lowered(std::string text) {
  // The character is taken as unsigned because tolower is undefined for negative values other than
  // EOF, which bytes above 127 can be where char is signed.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Every name in the folder but "." and "..".
std::vector<std::string> ListFolder(const std::string& folder) {
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) throw ToolError{"cannot list the folder " + Shown(folder) + ": " + std::strerror(errno)};
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(listing);
  // readdir promises no order, so sorting makes the result the same on every run.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::optional<int> ShowPlace(std::string name) {
  if (const std::size_t slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
  name = Lowered(name);
  if (name == Lowered(ShowFileName(kBannerPlace))) return kBannerPlace;
  // The search starts past the first letter, so `digits` is one more than the count of digits:
  // "s12.scp" gives 3 and the number 12. No digits give 1, four give 5 and a name without an end
  // to them npos, all refused, which also keeps stoi in range.
  const std::size_t digits = name.find_first_not_of("0123456789", 1);
  if (digits > 1 && digits <= 4) {
    const int number = std::stoi(name.substr(1, digits - 1));
    // Building the name again from the number checks all the rest at once: "s01.scp" reads as 1
    // but is not "s1.scp", and another first letter or extension fails too.
    if (name == Lowered(ShowFileName(number))) return number;
  }
  return std::nullopt;
}

std::string ShowFileName(int place) {
  return slidaroo::ScreenFileName(place == kBannerPlace ? std::string(slidaroo::kBannerName)
                                                        : slidaroo::NumberedScreenName(place));
}

std::optional<std::string> FindShowFile(const std::string& folder, int place) {
  const std::string name = slidaroo::LookUpIgnoringCase(folder + "/" + ShowFileName(place));
  struct stat st {};
  // lstat looks at the name itself, so a symbolic link counts as found whatever it points to.
  if (::lstat(name.c_str(), &st) != 0) return std::nullopt;
  return name;
}

std::vector<std::string> ShowFilesIn(const std::string& folder) {
  std::vector<std::string> found;
  for (const std::string& name : ListFolder(folder))
    if (name == "Demo.exe" || ShowPlace(name)) found.push_back(name);
  return found;
}

std::optional<int> HighestScreen(const std::string& folder) {
  std::optional<int> highest;
  // Places are compared as numbers, since byte order puts s10.scp before s2.scp. The look-up on
  // disk comes last in the test, made only for a screen that would raise the highest.
  for (const std::string& name : ListFolder(folder)) {
    const std::optional<int> place = ShowPlace(name);
    if (place && *place != kBannerPlace && (!highest || *place > *highest) && FindShowFile(folder, *place))
      highest = place;
  }
  return highest;
}

std::string MissingLastScreen(const std::string& folder, const ShowSettings& settings, bool screensGiven) {
  if (FindShowFile(folder, settings.lastScreenNumber)) return {};
  const std::string number = std::to_string(settings.lastScreenNumber);
  // A number given by --screens is named first, whatever the source of the settings.
  const std::string of = screensGiven                                   ? "--screens " + number
                         : settings.source == SettingsSource::Folder ? "SCREENS " + number + " of its Demo.exe"
                                                                     : "SCREENS " + number + " of the template, as " +
                                                                           Shown(folder) + " has no Demo.exe";
  const std::string says = "the show would end on the failure report: its last screen, " +
                           ShowFileName(settings.lastScreenNumber) + " (" + of + "), is missing";
  // The highest screen may lie above the missing one: with 12 missing and s20.scp there, the
  // advice is 20.
  const std::optional<int> highest = HighestScreen(folder);
  if (!highest) return says + ", as is every numbered screen (s0.scp, s1.scp ...)";
  // The player stores SCREENS from 1 up.
  if (*highest < 1) return says + " (add a screen s1.scp and set SCREENS 1)";
  const std::string to = std::to_string(*highest);
  // This ending closes the parenthesis that the advice opens: with 9 the highest, "(--screens 9
  // plays to s9.scp)". The last return does not use it and closes its own.
  const std::string plays = " plays to " + ShowFileName(*highest) + ")";
  if (screensGiven) return says + " (--screens " + to + plays;
  if (settings.source == SettingsSource::Folder)
    return says + " (slidekit settings " + ShownAsShellWord(folder) + " SCREENS " + to + plays;
  return says + " (slidekit new " + ShownAsShellWord(folder) + " --force adds a Demo.exe with SCREENS " + to + ")";
}

}  // namespace slidekit
