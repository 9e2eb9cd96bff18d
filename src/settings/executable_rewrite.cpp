#include "settings/executable_rewrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "runtime/error_trap.h"
#include "runtime/file_access.h"
#include "settings/extended_attributes.h"
#include "settings/file_contents_copy.h"

namespace slidaroo {

namespace {

constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr int kTemporaryNameAttempts = 100;

bool Fail(int error) {
  RecordFailure(ErrorNameFor(error), std::string(": ") + std::strerror(error));
  return false;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Where the directory refuses a new file, the bytes go in place instead.
bool DirectoryRefused(int error) {
  return error == EACCES || error == EPERM || error == EROFS || error == ENOSPC || error == EDQUOT;
}

// An unnamed file is not to be had in this directory (an old kernel or a file
// system without O_TMPFILE): the new file gets a name from the start.
bool UnnamedFileUnsupported(int error) {
  return error == EOPNOTSUPP || error == ENOTSUP || error == EISDIR || error == EINVAL;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size, off_t position) {
  while (size > 0) {
    const ssize_t n = FileCalls().pwrite(fd, data, size, position);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Fail(n < 0 ? errno : EIO);
    data += n;
    size -= static_cast<std::size_t>(n);
    position += n;
  }
  return true;
}

// Opens the path and checks that it is still the file that was searched.
int OpenSameFile(const std::string& path, int flags, const struct stat& original) {
  const int fd = FileCalls().open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0);
  if (fd < 0) {
    Fail(errno);
    return -1;
  }
  struct stat now {};
  const bool statted = FileCalls().fstat(fd, &now) == 0;
  const int error = statted ? EIO : errno;  // EIO: another file took its place
  if (!statted || !SameFile(now, original)) {
    FileCalls().close(fd);
    Fail(error);
    return -1;
  }
  return fd;
}

bool WriteInPlace(const std::string& path, const struct stat& original, std::int64_t position,
                  std::span<const std::uint8_t> bytes) {
  const int fd = OpenSameFile(path, O_WRONLY, original);
  if (fd < 0) return false;
  bool done = WriteAll(fd, bytes.data(), bytes.size(), static_cast<off_t>(position));
  if (done && FileCalls().fsync(fd) != 0) done = Fail(errno);
  if (FileCalls().close(fd) != 0 && done) done = Fail(errno);
  return done;
}

// Flushes the directory entry of a rename. Some file systems cannot flush a
// directory; the rename has happened all the same, so this is best effort.
void FlushDirectory(const std::string& directory) {
  const int fd = FileCalls().open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return;
  FileCalls().fsync(fd);
  FileCalls().close(fd);
}

// Holds back the signals that end or stop the program while the new file
// exists, so that an interrupted change leaves no new file behind; they are
// delivered as soon as the replace is over. One that ends the program stops
// the copy, which asks EndingSignalPending between blocks. SIGXFSZ is
// ignored meanwhile: a copy over the file size limit then fails its write
// with EFBIG, and the copy is removed as after any failure.
class HoldSignals {
 public:
  HoldSignals() {
    sigemptyset(&ending_);
    for (int s : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF, SIGIO,
                  SIGPWR, SIGSTKFLT, SIGXCPU})
      sigaddset(&ending_, s);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaddset(&ending_, s);
    sigset_t held = ending_;
    sigaddset(&held, SIGTSTP);
    pthread_sigmask(SIG_BLOCK, &held, &previous_);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &previousFileSizeAction_);
  }
  ~HoldSignals() {
    sigaction(SIGXFSZ, &previousFileSizeAction_, nullptr);
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  HoldSignals(const HoldSignals&) = delete;
  HoldSignals& operator=(const HoldSignals&) = delete;

  // A signal that ends the program has come and waits (one that was held
  // already before does not count: it waits for whoever held it; nor does
  // an ignored one, which waits only because it is held and is dropped when
  // the hold ends).
  bool EndingSignalPending() const {
    sigset_t pending;
    if (sigpending(&pending) != 0) return false;
    for (int s = 1; s < NSIG; ++s)
      if (sigismember(&ending_, s) == 1 && sigismember(&pending, s) == 1 && sigismember(&previous_, s) != 1 &&
          !Ignored(s))
        return true;
    return false;
  }

 private:
  static bool Ignored(int signal) {
    struct sigaction action {};
    return sigaction(signal, nullptr, &action) == 0 && (action.sa_flags & SA_SIGINFO) == 0 &&
           action.sa_handler == SIG_IGN;
  }

  sigset_t ending_;
  sigset_t previous_;
  struct sigaction previousFileSizeAction_ {};
};

struct SplitPath {
  std::string directory;
  std::string base;
};

SplitPath Split(const std::string& absolute) {
  const auto slash = absolute.rfind('/');
  if (slash == 0) return {"/", absolute.substr(1)};
  return {absolute.substr(0, slash), absolute.substr(slash + 1)};
}

// ".Demo.exe.new-" in the target's directory: the start of every temporary
// name. A long name is cut, so that the whole temporary name stays within the
// 255 bytes a name may have.
constexpr std::size_t kLongestBaseInTemporaryName = 200;
std::string TemporaryPrefix(const SplitPath& target) {
  return "." + target.base.substr(0, kLongestBaseInTemporaryName) + ".new-";
}

std::string TemporaryName(const SplitPath& target, int attempt) {
  return target.directory + (target.directory == "/" ? "" : "/") + TemporaryPrefix(target) +
         std::to_string(::getpid()) + "-" + std::to_string(attempt);
}

// The new copy while it is made: unnamed, or under its temporary name.
struct NewFile {
  int fd = -1;
  bool unnamed = false;
  std::string name;  // empty while it has none

  // Removes the copy: an unnamed one goes with its descriptor.
  void Discard() {
    if (fd >= 0) FileCalls().close(fd);
    fd = -1;
    if (!name.empty()) FileCalls().unlink(name.c_str());
    name.clear();
  }
};

// Creates the new file beside the target, readable and writable by the owner
// only until it has its final mode: unnamed where the file system allows,
// else exclusively under a temporary name. False and errno on failure.
bool CreateNewFile(const SplitPath& target, NewFile& file) {
  file.fd = FileCalls().open(target.directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (file.fd >= 0) {
    file.unnamed = true;
    return true;
  }
  if (!UnnamedFileUnsupported(errno)) return false;
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    const std::string name = TemporaryName(target, attempt);
    file.fd = FileCalls().open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                               S_IRUSR | S_IWUSR);
    if (file.fd >= 0) {
      file.name = name;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

// Gives the complete unnamed copy its temporary name, through /proc (any
// user), else by its descriptor (where privilege allows).
bool NameNewFile(const SplitPath& target, NewFile& file) {
  const std::string byDescriptor = "/proc/self/fd/" + std::to_string(file.fd);
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    const std::string name = TemporaryName(target, attempt);
    int linked = FileCalls().linkat(AT_FDCWD, byDescriptor.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
    if (linked != 0 && errno == ENOENT) linked = FileCalls().linkat(file.fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
    if (linked == 0) {
      file.name = name;
      return true;
    }
    if (errno != EEXIST) return Fail(errno);
  }
  return Fail(EEXIST);
}

// Writes the complete new file, gives it the original's mode, owner and
// extended attributes, closes it and puts it in the target's place.
bool WriteReplacement(NewFile& file, const SplitPath& parts, const std::string& target, int source,
                      const struct stat& original, std::int64_t position, std::span<const std::uint8_t> bytes,
                      const HoldSignals& held) {
  if (!CopyFileContents(source, file.fd, original.st_size, [&held] { return held.EndingSignalPending(); }))
    return false;
  if (!WriteAll(file.fd, bytes.data(), bytes.size(), static_cast<off_t>(position))) return false;
  // Owner and group only where permitted; the mode after them, since a change
  // of owner clears the set-user and set-group bits, and the extended
  // attributes last, since a change of owner or a write clears capabilities.
  if (FileCalls().fchown(file.fd, original.st_uid, original.st_gid) != 0)
    FileCalls().fchown(file.fd, static_cast<uid_t>(-1), original.st_gid);
  if (FileCalls().fchmod(file.fd, original.st_mode & 07777) != 0) return Fail(errno);
  if (!CopyExtendedAttributes(source, file.fd)) return false;
  if (FileCalls().fsync(file.fd) != 0) return Fail(errno);
  if (file.unnamed && !NameNewFile(parts, file)) return false;
  const int closed = FileCalls().close(file.fd);
  file.fd = -1;
  if (closed != 0) return Fail(errno);
  if (FileCalls().rename(file.name.c_str(), target.c_str()) != 0) return Fail(errno);
  file.name.clear();  // it is the target now
  return true;
}

// "123-4" of a temporary name: the process that made it, or -1.
pid_t MakerOf(std::string_view rest) {
  const auto dash = rest.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 >= rest.size()) return -1;
  pid_t pid = 0;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (i == dash) continue;
    if (rest[i] < '0' || rest[i] > '9') return -1;
    if (i < dash) {
      if (pid > 1'000'000'000) return -1;
      pid = pid * 10 + (rest[i] - '0');
    }
  }
  return pid;
}

}  // namespace

bool CheckFileWritable(const std::string& name, int file) {
  struct stat status {};
  if (FileCalls().fstat(file, &status) != 0) return Fail(errno);
  if ((status.st_mode & kAnyWriteBit) == 0) return Fail(EACCES);
  // Asked, not opened: a moment's writer would make a start of the program
  // beside this change fail with "text file busy".
  if (FileCalls().access(name.c_str(), W_OK) == 0) return true;
  // The file of a running program refuses writers, not permission: it is
  // replaced rather than written in place.
  return errno == ETXTBSY || Fail(errno);
}

bool ReplaceFileBytes(const std::string& name, int file, std::int64_t position,
                      std::span<const std::uint8_t> bytes) {
  struct stat original {};
  if (FileCalls().fstat(file, &original) != 0) return Fail(errno);
  if (position < 0 || position + static_cast<std::int64_t>(bytes.size()) > original.st_size) return Fail(EINVAL);

  std::string target;
  if (FileCalls().realpath(name.c_str(), target) != 0) return Fail(errno);
  {
    const int check = OpenSameFile(target, O_RDONLY, original);
    if (check < 0) return false;
    FileCalls().close(check);
  }

  const SplitPath parts = Split(target);
  HoldSignals held;
  NewFile copy;
  if (!CreateNewFile(parts, copy)) {
    const int error = errno;
    if (DirectoryRefused(error)) return WriteInPlace(target, original, position, bytes);
    return Fail(error);
  }
  if (!WriteReplacement(copy, parts, target, file, original, position, bytes, held)) {
    copy.Discard();
    return false;
  }
  FlushDirectory(parts.directory);
  return true;
}

void RemoveLeftoverCopies(const std::string& name) {
  std::string target;
  if (FileCalls().realpath(name.c_str(), target) != 0) return;
  const SplitPath parts = Split(target);
  const std::string prefix = TemporaryPrefix(parts);
  DIR* directory = opendir(parts.directory.c_str());
  if (directory == nullptr) return;
  while (const dirent* entry = readdir(directory)) {
    const std::string_view entryName(entry->d_name);
    if (entryName.substr(0, prefix.size()) != prefix) continue;
    const pid_t maker = MakerOf(entryName.substr(prefix.size()));
    // Only a regular file whose maker is gone.
    if (maker <= 0 || maker == ::getpid() || ::kill(maker, 0) == 0 || errno != ESRCH) continue;
    struct stat status {};
    if (fstatat(dirfd(directory), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode))
      continue;
    const std::string path = parts.directory + (parts.directory == "/" ? "" : "/") + std::string(entryName);
    FileCalls().unlink(path.c_str());
  }
  closedir(directory);
}

}  // namespace slidaroo
