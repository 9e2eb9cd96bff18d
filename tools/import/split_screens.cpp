/*
 * Writes a series of screens into a folder under numbered names and words the report about it.
 * WriteNumberedScreens makes the folder if need be, starts after the highest number there and
 * tries one name after another for each screen. The files themselves settle which names are free,
 * so a name that gets taken between the check and the writing is skipped, not replaced.
 */
#include "import/split_screens.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "kit/command_line.h"
#include "kit/show_folder.h"
#include "kit/tool_files.h"
#include "kit/tool_messages.h"

namespace slidekit {

namespace {

constexpr int kHighestNumber = 999;

// lstat does not follow links, so a symbolic link that leads nowhere still counts as a taken name.
bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// The folder, made when it is missing (its parent must be there).
void MakeFolder(const std::string& folder) {
  std::error_code error, looked;
  // create_directory returns false for a folder that is already there, so the second test lets
  // that case pass, also through a link to a folder.
  if (std::filesystem::create_directory(folder, error) || std::filesystem::is_directory(folder, looked)) return;
  if (std::filesystem::exists(std::filesystem::symlink_status(folder, looked)))
    throw ToolError{Shown(folder) + " is not a folder"};
  throw ToolError{"cannot make the folder " + Shown(folder) + ": " + error.message()};
}

std::string Counted(std::size_t n, const std::string& what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); }

}  // namespace

void CheckSplitOptions(bool split, bool row, bool force, const std::string& output) {
  if (!split) return;
  if (row) throw UsageError{"--row takes one screen, --split makes them all: give one of them"};
  if (force) throw UsageError{"--split never replaces a file: it takes the next free names"};
  if (output == "-") throw UsageError{"--split writes screen files into a folder, not to \"-\""};
}

// Needs at least one path, since it reads the first; a single screen is reported without the "to"
// part.
std::string SplitReport(const std::vector<std::string>& written, int rows) {
  return "made " + Counted(written.size(), "screen") + " of " + Counted(static_cast<std::size_t>(rows), "row") + ": " +
         Shown(written.front()) + (written.size() > 1 ? " to " + Shown(written.back()) : "");
}

std::vector<std::string> WriteNumberedScreens(const std::string& folder, std::span<const Image> screens, ToolIo& io) {
  MakeFolder(folder);
  const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
  const std::optional<int> highest = HighestScreen(folder);
  // The number runs on across all screens and never goes back, so the names rise in the order of
  // the screens.
  int number = highest ? *highest + 1 : 0;
  std::vector<std::string> written;
  for (const Image& screen : screens) {
    for (;; ++number) {
      if (number > kHighestNumber)
        throw ToolError{"no screen number is left in " + Shown(folder) + " after " + ShowFileName(kHighestNumber) +
                        (written.empty() ? "" : " (" + std::to_string(written.size()) + " of the " +
                                                    std::to_string(screens.size()) + " screens were written)")};
      const std::string path = prefix + ShowFileName(number);
      if (Exists(path) || FindShowFile(folder, number)) continue;  // in any letter case, as the player looks
      try {
        WriteOutput(path, screen, /*force=*/false, io);
      } catch (const ToolError&) {
        // If the name now exists, someone else got it first and the next number is tried; any
        // other failure, such as a full disk, goes to the caller.
        if (Exists(path)) continue;  // taken by another program in the meantime
        throw;
      }
      written.push_back(path);
      ++number;
      break;
    }
  }
  return written;
}

}  // namespace slidekit
