#include "kit/tool_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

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
  OutputFile file(path, force, io);
  file.Write(bytes);
  file.Finish();
}

void WriteOutput(const std::string& path, std::string_view text, bool force, ToolIo& io) {
  WriteOutput(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, force, io);
}

namespace {

// What is written in one go: the file grows by this much at a time.
constexpr std::size_t kWriteBuffer = 64 * 1024;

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
// one: a run that is killed half way then leaves nothing behind. It is open
// for reading too, so that it can be copied when it cannot be named. -1 and
// errno otherwise.
int OpenUnnamed(const std::string& directory, mode_t mode) {
  return FileCalls().open(directory.c_str(), O_TMPFILE | O_RDWR | O_NOCTTY | O_CLOEXEC, mode);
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

// With `original`, gives the file its owner and group (where permitted) and
// mode; then flushes it. 0 or errno.
int Complete(int fd, const struct stat* original) {
  if (original != nullptr) {
    // The mode after the owner, since a change of owner clears the set-user
    // and set-group bits.
    if (FileCalls().fchown(fd, original->st_uid, original->st_gid) != 0)
      FileCalls().fchown(fd, static_cast<uid_t>(-1), original->st_gid);
    if (FileCalls().fchmod(fd, original->st_mode & 07777) != 0) return errno;
  }
  return FileCalls().fsync(fd) == 0 ? 0 : errno;
}

// Copies the `size` bytes of `from` (an unnamed file that could not be
// named) to `to`. 0 or errno.
int CopyFile(int from, int to, std::uint64_t size) {
  std::vector<std::uint8_t> buffer(kWriteBuffer);
  for (std::uint64_t done = 0; done < size;) {
    const ssize_t n = ::pread(from, buffer.data(), std::min<std::uint64_t>(buffer.size(), size - done),
                              static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    if (const int error = WriteAll(to, {buffer.data(), static_cast<std::size_t>(n)}); error != 0) return error;
    done += static_cast<std::uint64_t>(n);
  }
  return 0;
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

// A new file with the name `path`, never in the place of one that exists.
int CreateNamed(const std::string& path) {
  const int fd = FileCalls().open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) RefuseExisting(path);
    throw ToolError{"cannot create " + Shown(path) + ": " + Reason(errno)};
  }
  return fd;
}

// A new file under a free temporary name beside the target; -1 and errno
// when none can be made.
int CreateTemporary(const Place& place, std::string& temporary) {
  int fd = -1;
  for (int attempt = 0; attempt < kTemporaryNameAttempts && fd < 0; ++attempt) {
    temporary = TemporaryName(place, attempt);
    fd = FileCalls().open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0 && errno != EEXIST) break;
  }
  return fd;
}

}  // namespace

// A new file is complete before it has its name, and never takes the place
// of a name that exists, whatever that is. A replacement is complete beside
// the target, with the target's mode (and owner and group where permitted),
// flushed, named and renamed over it. `path_` is the name the user gave,
// `target_` the regular file it leads to.
OutputFile::OutputFile(const std::string& path, bool force, ToolIo& io, std::uint64_t maxBytes,
                       std::string_view limitName)
    : path_(path), target_(path), io_(io), maxBytes_(maxBytes), limitName_(limitName) {
  if (path.empty()) throw ToolError{"no output file given (-o FILE)"};
  if (path == "-") {
    // A file's bytes on a terminal would act on it as control sequences.
    if (io.outIsTerminal)
      throw ToolError{"standard output is a terminal: redirect it to a file or a pipe, or give a file name"};
    standardOutput_ = true;
    outStart_ = io.out.size();
    if (io.outFd >= 0) {
      // Written as it is made, after what the command gave standard output
      // before it.
      fd_ = io.outFd;
      buffer_.assign(io.out.begin(), io.out.end());
      io.out.clear();
      outStart_ = 0;
    }
    return;
  }
  hold_ = std::make_unique<HoldSignals>();
  struct stat info {};
  replacing_ = force && ::lstat(path.c_str(), &info) == 0;
  if (!replacing_) {
    if (::lstat(path.c_str(), &info) == 0) RefuseExisting(path);
    if ((fd_ = OpenUnnamed(PlaceOf(path).directory, 0666)) >= 0) {
      unnamed_ = true;
    } else if (!UnnamedUnsupported(errno)) {
      throw ToolError{"cannot create " + Shown(path) + ": " + Reason(errno)};
    } else {
      fd_ = CreateNamed(path);
      temporary_ = path;  // the name to remove when the file is not finished
    }
  } else {
    if (S_ISLNK(info.st_mode)) {
      // A link is followed, as the player follows one to Demo.exe.
      if (FileCalls().realpath(path.c_str(), target_) != 0 || ::stat(target_.c_str(), &info) != 0)
        throw ToolError{Shown(path) + " is a symbolic link to no file (" + Reason(errno) + "), so it is not replaced"};
    }
    if (!S_ISREG(info.st_mode))
      throw ToolError{Shown(path) + " is " + KindOf(info.st_mode) + ", not a regular file: it is never replaced"};
    original_ = info;
    const Place place = PlaceOf(target_);
    if ((fd_ = OpenUnnamed(place.directory, S_IRUSR | S_IWUSR)) >= 0) {
      unnamed_ = true;
    } else if (UnnamedUnsupported(errno)) {
      fd_ = CreateTemporary(place, temporary_);
    }
    if (fd_ < 0) {
      temporary_.clear();
      throw ToolError{"cannot replace " + Shown(path) + ": no new file can be made beside it: " + Reason(errno)};
    }
  }
  // Signals stay held while a file that has its name is written, so that it
  // is removed, not left half made, when one would end the tool.
  if (unnamed_) hold_.reset();
}

OutputFile::~OutputFile() {
  if (!finished_) Discard();
}

void OutputFile::Discard() {
  if (standardOutput_) {
    // What has gone out already stays out; the rest goes nowhere.
    if (fd_ == kGathered) io_.out.resize(outStart_);
    buffer_.clear();
    return;
  }
  if (fd_ >= 0) FileCalls().close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) FileCalls().unlink(temporary_.c_str());
  temporary_.clear();
}

void OutputFile::CheckGrowth(std::uint64_t by) const {
  if (size_ + by <= maxBytes_ && size_ + by >= size_) return;
  const std::string limit = ByteSizeText(maxBytes_) + (limitName_.empty() ? "" : " (" + limitName_ + ")");
  if (!standardOutput_) throw ToolError{Shown(path_) + " would be larger than " + limit + ", so it is not written"};
  // Standard output is written as it is made: what went out before the limit
  // cannot be taken back, and the reader is told how much it got.
  const std::uint64_t sent = fd_ >= 0 ? size_ - buffer_.size() : 0;
  throw ToolError{"standard output would be larger than " + limit +
                  (sent == 0 ? ", so nothing was written"
                             : ": it stopped after the first " + std::to_string(sent) + " bytes, which went out")};
}

void OutputFile::Write(std::span<const std::uint8_t> bytes) {
  CheckGrowth(bytes.size());
  size_ += bytes.size();
  if (standardOutput_ && fd_ == kNoOutput) return;
  if (standardOutput_ && fd_ == kGathered) {
    io_.out.append(bytes.begin(), bytes.end());
    return;
  }
  if (buffer_.size() + bytes.size() <= kWriteBuffer) {
    if (buffer_.capacity() < kWriteBuffer) buffer_.reserve(kWriteBuffer);
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    return;
  }
  Flush();
  if (bytes.size() < kWriteBuffer || fd_ == kNoOutput) {
    if (fd_ != kNoOutput) buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  } else if (const int error = WriteAll(fd_, bytes); error != 0) {
    if (!standardOutput_) throw ToolError{"cannot write " + Shown(path_) + ": " + Reason(error)};
    io_.outError = error;
    fd_ = kNoOutput;
  }
}

namespace {

// All of `size` bytes moved at `offset` by pread or pwrite (`move`): 0, or
// errno (EIO for an end that comes early).
template <typename Move>
int MoveAllAt(Move move, std::size_t size, std::uint64_t offset) {
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = move(done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

void OutputFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  // What lies past the end is appended as Write appends it; only what lies
  // within the file is written in place.
  const std::size_t inside = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), size_ - offset));
  CheckGrowth(bytes.size() - inside);  // before anything is written over
  if (inside > 0) {
    Flush();
    const int error = MoveAllAt(
        [&](std::size_t done, std::size_t left, off_t at) { return FileCalls().pwrite(fd_, bytes.data() + done, left, at); },
        inside, offset);
    if (error != 0) throw ToolError{"cannot write " + Shown(path_) + ": " + Reason(error)};
  }
  if (inside < bytes.size()) Write(bytes.subspan(inside));
}

std::size_t OutputFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) {
  if (offset >= size_) return 0;
  const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), size_ - offset));
  Flush();
  const int error = MoveAllAt(
      [&](std::size_t done, std::size_t left, off_t at) { return FileCalls().pread(fd_, bytes.data() + done, left, at); },
      count, offset);
  if (error != 0) throw ToolError{"cannot read back " + Shown(path_) + ": " + Reason(error)};
  return count;
}

void OutputFile::Write(std::string_view text) { Write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}); }

void OutputFile::Flush() {
  if (buffer_.empty()) return;
  const int error = WriteAll(fd_, buffer_);
  buffer_.clear();
  if (error != 0 && standardOutput_) {
    // Said once, as for any output of the tool that could not be written,
    // when the run ends; nothing more goes there.
    io_.outError = error;
    fd_ = kNoOutput;
    return;
  }
  if (error != 0) throw ToolError{"cannot write " + Shown(path_) + ": " + Reason(error)};
}

void OutputFile::Finish() {
  if (standardOutput_) {
    if (fd_ >= 0) Flush();
    finished_ = true;
    return;
  }
  Flush();
  HoldSignals hold;
  const Place place = PlaceOf(target_);
  if (const int error = Complete(fd_, replacing_ ? &original_ : nullptr); error != 0)
    throw ToolError{"cannot write " + Shown(path_) + ": " + Reason(error)};
  if (unnamed_) {
    // Named now; when it cannot be, it is copied to a file made the common
    // way, a new one under the name or a temporary one beside the target.
    int naming = EEXIST;
    if (!replacing_) {
      naming = NameUnnamed(fd_, path_);
      if (naming == EEXIST) RefuseExisting(path_);
    } else {
      for (int attempt = 0; naming == EEXIST && attempt < kTemporaryNameAttempts; ++attempt)
        naming = NameUnnamed(fd_, temporary_ = TemporaryName(place, attempt));
    }
    if (naming != 0) {
      const int unnamed = fd_;
      fd_ = -1;
      temporary_.clear();
      int copy = -1;
      try {
        copy = replacing_ ? CreateTemporary(place, temporary_) : CreateNamed(path_);
      } catch (...) {
        FileCalls().close(unnamed);
        throw;
      }
      if (copy < 0) {
        const int error = errno;
        FileCalls().close(unnamed);
        temporary_.clear();
        throw ToolError{"cannot replace " + Shown(path_) + ": no new file can be made beside it: " + Reason(error)};
      }
      if (!replacing_) temporary_ = path_;
      fd_ = copy;
      int error = CopyFile(unnamed, copy, size_);
      FileCalls().close(unnamed);
      if (error == 0) error = Complete(fd_, replacing_ ? &original_ : nullptr);
      const int closed = FileCalls().close(fd_);
      fd_ = -1;
      if (closed != 0 && error == 0) error = errno;
      if (error != 0) throw ToolError{"cannot write " + Shown(path_) + ": " + Reason(error)};
    } else {
      FileCalls().close(fd_);  // flushed already: the close loses nothing
      fd_ = -1;
      if (!replacing_) temporary_.clear();
    }
  } else {
    const int closed = FileCalls().close(fd_);
    fd_ = -1;
    if (closed != 0) throw ToolError{"cannot write " + Shown(path_) + ": " + Reason(errno)};
  }
  if (replacing_) {
    // The target must still be the regular file that was looked at.
    struct stat now {};
    if (::lstat(target_.c_str(), &now) != 0 || !S_ISREG(now.st_mode) || !SameFile(now, original_))
      throw ToolError{Shown(path_) + " was changed by something else while the new one was written; it is not replaced"};
    if (FileCalls().rename(temporary_.c_str(), target_.c_str()) != 0)
      throw ToolError{"cannot write " + Shown(path_) + ": " + Reason(errno)};
  }
  temporary_.clear();
  finished_ = true;
  FlushDirectory(place.directory);
}

std::optional<std::uint64_t> ReadByteSize(std::string_view text) {
  std::uint64_t unit = 1;
  if (!text.empty()) {
    switch (text.back()) {
      case 'K': case 'k': unit = 1024; break;
      case 'M': case 'm': unit = 1024 * 1024; break;
      case 'G': case 'g': unit = 1024 * 1024 * 1024; break;
      default: break;
    }
    if (unit != 1) text.remove_suffix(1);
  }
  if (text.empty() || text.size() > 12) return std::nullopt;
  std::uint64_t value = 0;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(ch - '0');
  }
  if (value == 0 || value > UINT64_MAX / unit) return std::nullopt;
  return value * unit;
}

std::string ByteSizeText(std::uint64_t bytes) {
  for (const auto& [unit, suffix] : {std::pair{std::uint64_t{1} << 30, "G"}, std::pair{std::uint64_t{1} << 20, "M"},
                                     std::pair{std::uint64_t{1} << 10, "K"}})
    if (bytes % unit == 0) return std::to_string(bytes / unit) + suffix;
  return std::to_string(bytes);
}

}  // namespace slidekit
