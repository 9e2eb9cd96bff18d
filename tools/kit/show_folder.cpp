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
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::optional<int> ShowPlace(std::string name) {
  if (const std::size_t slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
  name = Lowered(name);
  if (name == Lowered(ShowFileName(kBannerPlace))) return kBannerPlace;
  const std::size_t digits = name.find_first_not_of("0123456789", 1);
  if (digits > 1 && digits <= 4) {
    const int number = std::stoi(name.substr(1, digits - 1));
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
  for (const std::string& name : ListFolder(folder)) {
    const std::optional<int> place = ShowPlace(name);
    if (place && *place != kBannerPlace && (!highest || *place > *highest) && FindShowFile(folder, *place))
      highest = place;
  }
  return highest;
}

}  // namespace slidekit
