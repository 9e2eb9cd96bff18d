#include "settings/executable_rewrite.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "runtime/error_trap.h"
#include "runtime/file_access.h"

namespace slidaroo {

namespace {

constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr std::size_t kCopyBlock = 64 * 1024;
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

// Copies the whole of `from` (whose length is `length`) into `to`, block by
// block. A source that turns out shorter or longer is a failure.
bool CopyContents(int from, int to, off_t length) {
  std::vector<std::uint8_t> block(kCopyBlock);
  off_t position = 0;
  for (;;) {
    const ssize_t n = FileCalls().pread(from, block.data(), block.size(), position);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(errno);
    if (n == 0) break;
    if (!WriteAll(to, block.data(), static_cast<std::size_t>(n), position)) return false;
    position += n;
    if (position > length) return Fail(EIO);
  }
  return position == length || Fail(EIO);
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
// delivered as soon as the replace is over.
class HoldSignals {
 public:
  HoldSignals() {
    sigset_t held;
    sigemptyset(&held);
    for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP}) sigaddset(&held, s);
    pthread_sigmask(SIG_BLOCK, &held, &previous_);
  }
  ~HoldSignals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  HoldSignals(const HoldSignals&) = delete;
  HoldSignals& operator=(const HoldSignals&) = delete;

 private:
  sigset_t previous_;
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

// Creates a new file beside the target, exclusively, readable and writable by
// the owner only until it has its final mode. -1 and errno on failure.
int CreateTemporary(const SplitPath& target, std::string& name) {
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    name = target.directory + (target.directory == "/" ? "" : "/") + "." + target.base + ".new-" +
           std::to_string(::getpid()) + "-" + std::to_string(attempt);
    const int fd =
        FileCalls().open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, S_IRUSR | S_IWUSR);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Writes the complete new file, gives it the original's mode and owner, closes
// it and puts it in the target's place.
bool WriteReplacement(int& fd, const std::string& temporary, const std::string& target, int source,
                      const struct stat& original, std::int64_t position, std::span<const std::uint8_t> bytes) {
  if (!CopyContents(source, fd, original.st_size)) return false;
  if (!WriteAll(fd, bytes.data(), bytes.size(), static_cast<off_t>(position))) return false;
  // Owner and group only where permitted; the mode after them, since a change
  // of owner clears the set-user and set-group bits.
  if (FileCalls().fchown(fd, original.st_uid, original.st_gid) != 0)
    FileCalls().fchown(fd, static_cast<uid_t>(-1), original.st_gid);
  if (FileCalls().fchmod(fd, original.st_mode & 07777) != 0) return Fail(errno);
  if (FileCalls().fsync(fd) != 0) return Fail(errno);
  const int closed = FileCalls().close(fd);
  fd = -1;
  if (closed != 0) return Fail(errno);
  if (FileCalls().rename(temporary.c_str(), target.c_str()) != 0) return Fail(errno);
  return true;
}

}  // namespace

bool CheckFileWritable(const std::string& name, int file) {
  struct stat status {};
  if (FileCalls().fstat(file, &status) != 0) return Fail(errno);
  if ((status.st_mode & kAnyWriteBit) == 0) return Fail(EACCES);
  const int fd = FileCalls().open(name.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY, 0);
  if (fd >= 0) {
    FileCalls().close(fd);
    return true;
  }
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
  HoldSignals hold;
  std::string temporary;
  int fd = CreateTemporary(parts, temporary);
  if (fd < 0) {
    const int error = errno;
    if (DirectoryRefused(error)) return WriteInPlace(target, original, position, bytes);
    return Fail(error);
  }

  if (!WriteReplacement(fd, temporary, target, file, original, position, bytes)) {
    if (fd >= 0) FileCalls().close(fd);
    FileCalls().unlink(temporary.c_str());
    return false;
  }
  FlushDirectory(parts.directory);
  return true;
}

}  // namespace slidaroo
