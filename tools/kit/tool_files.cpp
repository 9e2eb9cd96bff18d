#include "kit/tool_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "runtime/file_access.h"
#include "kit/tool_messages.h"

namespace slidekit {

namespace {

using slidaroo::FileCalls;

constexpr int kTemporaryNameAttempts = 100;

std::string Reason(int error) { return std::strerror(error); }

// What a file that is not a regular file is, for a message.
std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "not a regular file";
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// 0, or the errno of the write that failed.
int WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = FileCalls().write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// Opens a regular file for reading without waiting: a FIFO with no writer or
// a device is refused before anything is read from it, with a message that
// ends in `refused` (what comes of that).
int OpenRegularFile(const std::string& path, struct stat& info, std::string_view refused) {
  // Looked at before it is opened: opening some devices already acts.
  if (::stat(path.c_str(), &info) != 0) throw ToolError{"cannot open " + Shown(path) + ": " + Reason(errno)};
  if (S_ISDIR(info.st_mode)) throw ToolError{Shown(path) + " is a directory"};
  if (!S_ISREG(info.st_mode))
    throw ToolError{Shown(path) + " is not a regular file, " + std::string(refused) + " (it is " + KindOf(info.st_mode) + ")"};
  const int fd = FileCalls().open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  if (fd < 0) throw ToolError{"cannot open " + Shown(path) + ": " + Reason(errno)};
  // Another file may have taken the name meanwhile.
  if (FileCalls().fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int error = errno;
    FileCalls().close(fd);
    throw ToolError{"cannot open " + Shown(path) + ": " + (S_ISREG(info.st_mode) ? Reason(error) : "it is not a regular file")};
  }
  return fd;
}

void CreateNewFile(const std::string& path, std::span<const std::uint8_t> bytes);
void ReplaceFile(const std::string& path, const std::string& target, const struct stat& original,
                 std::span<const std::uint8_t> bytes);

}  // namespace

HoldSignals::HoldSignals() {
  sigset_t held;
  sigemptyset(&held);
  for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP}) sigaddset(&held, s);
  pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

HoldSignals::~HoldSignals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

std::vector<std::uint8_t> ReadInput(const std::string& path) {
  const bool standardInput = path == "-";
  struct stat info {};
  int fd = STDIN_FILENO;
  if (standardInput) {
    if (FileCalls().fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) throw ToolError{"standard input is a directory"};
  } else {
    fd = OpenRegularFile(path, info, "so it is not read");
    if (static_cast<std::uint64_t>(info.st_size) > kMaxInputBytes) {
      FileCalls().close(fd);
      throw ToolError{Shown(path) + " is too large (over 16 MiB)"};
    }
  }
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[65536];
  for (;;) {
    const ssize_t n = FileCalls().read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const std::string why = Reason(errno);
      if (!standardInput) FileCalls().close(fd);
      throw ToolError{"cannot read " + ShownInput(path) + ": " + why};
    }
    if (n == 0) break;
    if (bytes.size() + static_cast<std::size_t>(n) > kMaxInputBytes) {
      if (!standardInput) FileCalls().close(fd);
      throw ToolError{ShownInput(path) + " is too large (over 16 MiB)"};
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  if (!standardInput) FileCalls().close(fd);
  return bytes;
}

std::int64_t InputLength(const std::string& path) {
  if (path == "-") return static_cast<std::int64_t>(ReadInput(path).size());
  struct stat info {};
  // The player opens the file too: one that cannot be read is no screen.
  const int fd = OpenRegularFile(path, info, "so a show passes over it");
  FileCalls().close(fd);
  return static_cast<std::int64_t>(info.st_size);
}

void WriteOutput(const std::string& path, std::span<const std::uint8_t> bytes, bool force, ToolIo& io) {
  if (path.empty()) throw ToolError{"no output file given (-o FILE)"};
  if (path == "-") {
    // A file's bytes on a terminal would act on it as control sequences.
    if (io.outIsTerminal)
      throw ToolError{"standard output is a terminal: redirect it to a file or a pipe, or give a file name"};
    io.out.append(bytes.begin(), bytes.end());
    return;
  }
  HoldSignals hold;
  struct stat info {};
  if (!force || ::lstat(path.c_str(), &info) != 0) return CreateNewFile(path, bytes);
  std::string target = path;
  if (S_ISLNK(info.st_mode)) {
    // A link is followed, as the player follows one to Demo.exe.
    if (FileCalls().realpath(path.c_str(), target) != 0 || ::stat(target.c_str(), &info) != 0)
      throw ToolError{Shown(path) + " is a symbolic link to no file (" + Reason(errno) + "), so it is not replaced"};
  }
  if (!S_ISREG(info.st_mode))
    throw ToolError{Shown(path) + " is " + KindOf(info.st_mode) + ", not a regular file: it is never replaced"};
  ReplaceFile(path, target, info, bytes);
}

void WriteOutput(const std::string& path, std::string_view text, bool force, ToolIo& io) {
  WriteOutput(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, force, io);
}

namespace {

struct Place {
  std::string directory;
  std::string base;
};

Place PlaceOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// A name beside the target for the new file while it is written. The
// target's name is cut so that the whole stays within a file name's limit.
std::string TemporaryName(const Place& place, int attempt) {
  return place.directory + (place.directory == "/" ? "" : "/") + "." + place.base.substr(0, 200) + ".new-" +
         std::to_string(::getpid()) + "-" + std::to_string(attempt);
}

// A new file without a name in the directory, where the file system makes
// one: a run that is killed half way then leaves nothing behind. -1 and errno
// otherwise.
int OpenUnnamed(const std::string& directory, mode_t mode) {
  return FileCalls().open(directory.c_str(), O_TMPFILE | O_WRONLY | O_NOCTTY | O_CLOEXEC, mode);
}

// The errors of a file system (or a kernel) that makes no unnamed files.
bool UnnamedUnsupported(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// Gives an unnamed file its name; never replaces one. 0 or errno (EEXIST
// when the name is taken).
int NameUnnamed(int fd, const std::string& name) {
  if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
  if (errno == EEXIST) return EEXIST;
  // Without the privilege for the above, through the file's entry in /proc.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

// Writes the bytes and flushes them; with `original`, gives the file its
// owner and group (where permitted) and mode first. 0 or errno.
int Complete(int fd, std::span<const std::uint8_t> bytes, const struct stat* original) {
  if (const int error = WriteAll(fd, bytes); error != 0) return error;
  if (original != nullptr) {
    // The mode after the owner, since a change of owner clears the set-user
    // and set-group bits.
    if (FileCalls().fchown(fd, original->st_uid, original->st_gid) != 0)
      FileCalls().fchown(fd, static_cast<uid_t>(-1), original->st_gid);
    if (FileCalls().fchmod(fd, original->st_mode & 07777) != 0) return errno;
  }
  return FileCalls().fsync(fd) == 0 ? 0 : errno;
}

// Flushes the directory entry of a new name. Some file systems cannot flush a
// directory; the name is there all the same, so this is best effort.
void FlushDirectory(const std::string& directory) {
  const int fd = FileCalls().open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return;
  FileCalls().fsync(fd);
  FileCalls().close(fd);
}

[[noreturn]] void RefuseExisting(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0)
    throw ToolError{Shown(path) + " is a symbolic link to no file (" + Reason(errno) + "), so it is not replaced"};
  if (!S_ISREG(info.st_mode))
    throw ToolError{Shown(path) + " is " + KindOf(info.st_mode) + ", not a regular file: it is never replaced"};
  throw ToolError{Shown(path) + " exists already (use --force to replace it)"};
}

// A new file, complete before it has its name, and never in the place of a
// name that exists, whatever that is.
void CreateNewFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) RefuseExisting(path);
  const Place place = PlaceOf(path);
  if (const int fd = OpenUnnamed(place.directory, 0666); fd >= 0) {
    const int error = Complete(fd, bytes, nullptr);
    const int naming = error == 0 ? NameUnnamed(fd, path) : 0;
    FileCalls().close(fd);  // flushed already: the close loses nothing
    if (error != 0) throw ToolError{"cannot write " + Shown(path) + ": " + Reason(error)};
    if (naming == EEXIST) RefuseExisting(path);
    if (naming == 0) return FlushDirectory(place.directory);
    // It could not be named: made again below, the common way.
  } else if (!UnnamedUnsupported(errno)) {
    throw ToolError{"cannot create " + Shown(path) + ": " + Reason(errno)};
  }
  const int fd = FileCalls().open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) RefuseExisting(path);
    throw ToolError{"cannot create " + Shown(path) + ": " + Reason(errno)};
  }
  int error = Complete(fd, bytes, nullptr);
  if (FileCalls().close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    FileCalls().unlink(path.c_str());
    throw ToolError{"cannot write " + Shown(path) + ": " + Reason(error)};
  }
  FlushDirectory(place.directory);
}

// The complete new file beside the target, with the target's mode (and owner
// and group where permitted), flushed, named and renamed over it. `path` is
// the name the user gave, `target` the regular file it leads to.
void ReplaceFile(const std::string& path, const std::string& target, const struct stat& original,
                 std::span<const std::uint8_t> bytes) {
  const Place place = PlaceOf(target);
  std::string temporary;
  bool written = false;
  if (const int fd = OpenUnnamed(place.directory, S_IRUSR | S_IWUSR); fd >= 0) {
    const int error = Complete(fd, bytes, &original);
    int naming = EEXIST;
    for (int attempt = 0; error == 0 && naming == EEXIST && attempt < kTemporaryNameAttempts; ++attempt)
      naming = NameUnnamed(fd, temporary = TemporaryName(place, attempt));
    FileCalls().close(fd);  // flushed already: the close loses nothing
    if (error != 0) throw ToolError{"cannot write " + Shown(path) + ": " + Reason(error)};
    written = naming == 0;  // otherwise made again below, the common way
  } else if (!UnnamedUnsupported(errno)) {
    throw ToolError{"cannot replace " + Shown(path) + ": no new file can be made beside it: " + Reason(errno)};
  }
  if (!written) {
    int fd = -1;
    for (int attempt = 0; attempt < kTemporaryNameAttempts && fd < 0; ++attempt) {
      temporary = TemporaryName(place, attempt);
      fd = FileCalls().open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                            S_IRUSR | S_IWUSR);
      if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0)
      throw ToolError{"cannot replace " + Shown(path) + ": no new file can be made beside it: " + Reason(errno)};
    int error = Complete(fd, bytes, &original);
    if (FileCalls().close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
      FileCalls().unlink(temporary.c_str());
      throw ToolError{"cannot write " + Shown(path) + ": " + Reason(error)};
    }
  }
  // The target must still be the regular file that was looked at.
  struct stat now {};
  if (::lstat(target.c_str(), &now) != 0 || !S_ISREG(now.st_mode) || !SameFile(now, original)) {
    FileCalls().unlink(temporary.c_str());
    throw ToolError{Shown(path) + " was changed by something else while the new one was written; it is not replaced"};
  }
  if (FileCalls().rename(temporary.c_str(), target.c_str()) != 0) {
    const int error = errno;
    FileCalls().unlink(temporary.c_str());
    throw ToolError{"cannot write " + Shown(path) + ": " + Reason(error)};
  }
  FlushDirectory(place.directory);
}

}  // namespace

}  // namespace slidekit
