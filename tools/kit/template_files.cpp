#include "kit/template_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <functional>
#include <string_view>

#include "kit/tool_name.h"

namespace slidekit {

namespace {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The folder of the tool that the program at `programPath` belongs to: its
// own, or PREFIX/bin for a helper installed in the package's private folder
// PREFIX/lib/slidaroo/ (the video encoder), so that the helper finds what
// the tool finds.
std::string ToolFolderOf(const std::string& programPath) {
  const std::string folder = FolderOf(programPath);
  constexpr std::string_view kPrivate = "/lib/slidaroo";
  if (folder.size() > kPrivate.size() && folder.ends_with(kPrivate))
    return folder.substr(0, folder.size() - kPrivate.size()) + "/bin";
  return folder;
}

// The first of the installed place (`installed`, from the tool's folder) and
// the build folder's that holds `name` of the kind `is` accepts.
std::optional<std::string> FindBesideTool(const std::string& toolPath, std::string_view installed,
                                          std::string_view name, const std::function<bool(mode_t)>& is) {
  const std::string folder = ToolFolderOf(toolPath);
  const std::array<std::string, 2> places{folder + "/" + std::string(installed) + "/" + std::string(name),
                                          folder + "/" + std::string(name)};
  for (const std::string& place : places) {
    struct stat st {};
    if (::stat(place.c_str(), &st) == 0 && is(st.st_mode)) return place;
  }
  return std::nullopt;
}

// The running tool's file; empty when the system does not say.
std::string ToolPath() {
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(n));
  return path;
}

// Where the installed template and sample show are, from the tool's folder.
constexpr std::string_view kShared = "../share/slidaroo";

bool IsRegular(mode_t mode) { return S_ISREG(mode); }
bool IsFolder(mode_t mode) { return S_ISDIR(mode); }

}  // namespace

std::optional<std::string> FindTemplate(const std::string& toolPath) {
  return FindBesideTool(toolPath, kShared, "Demo.exe", IsRegular);
}

std::optional<std::string> FindSampleShow(const std::string& toolPath) {
  return FindBesideTool(toolPath, kShared, "sample", IsFolder);
}

std::optional<std::string> FindVideoEncoder(const std::string& toolPath) {
  return FindBesideTool(toolPath, "../lib/slidaroo", kVideoEncoderName, IsRegular);
}

std::optional<std::string> FindTemplate() {
  const std::string tool = ToolPath();
  if (tool.empty()) return std::nullopt;
  return FindTemplate(tool);
}

std::optional<std::string> FindVideoEncoder() {
  const std::string tool = ToolPath();
  if (tool.empty()) return std::nullopt;
  return FindVideoEncoder(tool);
}

std::optional<std::string> FindSampleShow() {
  const std::string tool = ToolPath();
  if (tool.empty()) return std::nullopt;
  return FindSampleShow(tool);
}

}  // namespace slidekit
