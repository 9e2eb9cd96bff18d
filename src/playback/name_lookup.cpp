#include "playback/name_lookup.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "runtime/file_access.h"

namespace slidaroo {

namespace {

char FoldCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Orders names by their letters in one case first, then byte for byte, so
// that every name of one folded form stands together, the first in byte
// order first.
bool FoldedLess(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return FoldCase(a[i]) < FoldCase(b[i]);
  return a.size() < b.size();
}

// A folder whose modification time lies this close before the listing was
// read may have changed again within the same time stamp; such a listing is
// read once more when this time has passed.
constexpr double kTimeStampSlackSeconds = 1.0;

double Seconds(const timespec& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9; }

double Now() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return Seconds(t);
}

// The names in one folder, read once and kept while the folder is unchanged.
struct FolderListing {
  bool valid = false;
  std::string folder;
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified{};
  double readAt = 0;
  std::vector<std::string> names;  // in FoldedLess order, ties in byte order
};

FolderListing listing;
long listingsRead = 0;

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// True when the listing still stands for this folder as it is now.
bool StillCurrent(const std::string& folder, const struct stat& now) {
  if (!listing.valid || listing.folder != folder || listing.device != now.st_dev || listing.inode != now.st_ino ||
      !SameTime(listing.modified, now.st_mtim))
    return false;
  const double modified = Seconds(now.st_mtim);
  const bool racy = modified + kTimeStampSlackSeconds > listing.readAt;
  return !racy || Now() < modified + kTimeStampSlackSeconds;
}

bool ReadListing(const std::string& folder, const struct stat& status) {
  listing.valid = false;
  listing.names.clear();
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return false;
  ++listingsRead;
  listing.readAt = Now();
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    listing.names.emplace_back(name);
  }
  std::sort(listing.names.begin(), listing.names.end(), [](const std::string& a, const std::string& b) {
    return FoldedLess(a, b) || (!FoldedLess(b, a) && a < b);
  });
  listing.names.shrink_to_fit();
  listing.folder = folder;
  listing.device = status.st_dev;
  listing.inode = status.st_ino;
  listing.modified = status.st_mtim;
  listing.valid = true;
  return true;
}

enum class Found { Name, None, Gone };

// The first regular file (or link to one) of the listing whose name equals
// `leaf` in any letter case, in byte order; Gone when a name the listing
// holds is no longer there, so that the listing is out of date.
Found FindInListing(const std::string& prefix, const std::string& leaf, std::string& found) {
  const auto [first, last] = std::equal_range(listing.names.begin(), listing.names.end(), leaf,
                                              [](const std::string& a, const std::string& b) { return FoldedLess(a, b); });
  bool gone = false;
  for (auto it = first; it != last; ++it) {
    struct stat st {};
    if (::stat((prefix + *it).c_str(), &st) != 0) {
      // A dangling link stays listed; a name with no entry at all is gone.
      if (errno == ENOENT && ::lstat((prefix + *it).c_str(), &st) != 0) gone = true;
      continue;
    }
    // A folder of that name is not a screen file; a link to a file is.
    if (!S_ISREG(st.st_mode)) continue;
    found = *it;
    return Found::Name;
  }
  return gone ? Found::Gone : Found::None;
}

// In a large folder a name with few letters is cheaper to find by asking
// for each of its case forms than by listing the folder: a probe costs about
// what reading this many entries of a listing costs.
constexpr double kEntriesPerProbe = 8;
constexpr int kMostProbedLetters = 12;
// Bytes of a folder's size per entry, at the least, on the usual file systems.
constexpr double kFolderBytesPerEntry = 32;

// True when the case forms of `leaf` are fewer to ask for than the folder's
// entries are to list.
bool CheaperToProbe(const std::string& leaf, const struct stat& folderStatus) {
  int letters = 0;
  for (char c : leaf)
    if (FoldCase(c) != c || (c >= 'A' && c <= 'Z')) ++letters;
  if (letters > kMostProbedLetters) return false;
  const double entries = static_cast<double>(folderStatus.st_size) / kFolderBytesPerEntry;
  return static_cast<double>(1L << letters) * kEntriesPerProbe < entries;
}

// Asks for every case form of `leaf` in byte order (capitals first, the first
// letter weighing most) and takes the first regular file, or a link to one.
std::optional<std::string> ProbeCaseForms(const std::string& prefix, const std::string& leaf) {
  std::vector<std::size_t> letters;
  for (std::size_t i = 0; i < leaf.size(); ++i)
    if (FoldCase(leaf[i]) != leaf[i] || (leaf[i] >= 'A' && leaf[i] <= 'Z')) letters.push_back(i);
  std::string form = leaf;
  const long forms = 1L << letters.size();
  for (long mask = 0; mask < forms; ++mask) {
    for (std::size_t k = 0; k < letters.size(); ++k) {
      const bool lower = (mask >> (letters.size() - 1 - k)) & 1;
      const char upper = FoldCase(leaf[letters[k]]);
      form[letters[k]] = lower ? static_cast<char>(upper - 'A' + 'a') : upper;
    }
    struct stat st {};
    if (::stat((prefix + form).c_str(), &st) == 0 && S_ISREG(st.st_mode)) return form;
  }
  return std::nullopt;
}

}  // namespace

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

std::string LookUpIgnoringCase(const std::string& name) {
  struct stat st {};
  if (name.empty() || FileCalls().lstat(name.c_str(), &st) == 0 || errno != ENOENT) return name;

  const std::size_t slash = name.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
  const std::string prefix = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  const std::string leaf = slash == std::string::npos ? name : name.substr(slash + 1);

  struct stat folderStatus {};
  if (::stat(folder.c_str(), &folderStatus) != 0) return name;
  const bool current = StillCurrent(folder, folderStatus);
  if (!current && CheaperToProbe(leaf, folderStatus)) {
    const auto form = ProbeCaseForms(prefix, leaf);
    return form ? prefix + *form : name;
  }
  if (!current && !ReadListing(folder, folderStatus)) return name;
  std::string found;
  Found result = FindInListing(prefix, leaf, found);
  // A name that the listing promised has gone: the folder changed within one
  // time stamp; read it again, once.
  if (result == Found::Gone && current && ReadListing(folder, folderStatus))
    result = FindInListing(prefix, leaf, found);
  return result == Found::Name ? prefix + found : name;
}

long FolderListingsRead() { return listingsRead; }

}  // namespace slidaroo
