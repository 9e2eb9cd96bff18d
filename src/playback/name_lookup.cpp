#include "playback/name_lookup.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <optional>

namespace slidaroo {

namespace {

char FoldCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

std::string LookUpIgnoringCase(const std::string& name) {
  struct stat st {};
  if (name.empty() || ::lstat(name.c_str(), &st) == 0 || errno != ENOENT) return name;

  const std::size_t slash = name.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
  const std::string prefix = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  const std::string leaf = slash == std::string::npos ? name : name.substr(slash + 1);

  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return name;
  std::optional<std::string> best;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string candidate = entry->d_name;
    if (!SameNameIgnoringCase(candidate, leaf)) continue;
    // A folder of that name is not a screen file; a link to a file is.
    if (::stat((prefix + candidate).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (!best || candidate < *best) best = candidate;
  }
  return best ? prefix + *best : name;
}

}  // namespace slidaroo
