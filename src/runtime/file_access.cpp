#include "runtime/file_access.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

#include "runtime/error_trap.h"

namespace slidaroo {

FileSystemCalls RealFileCalls() {
  FileSystemCalls c;
  c.open = [](const char* p, int f, mode_t m) { return ::open(p, f, m); };
  c.read = [](int fd, void* b, std::size_t n) { return ::read(fd, b, n); };
  c.pread = [](int fd, void* b, std::size_t n, off_t o) { return ::pread(fd, b, n, o); };
  c.pwrite = [](int fd, const void* b, std::size_t n, off_t o) { return ::pwrite(fd, b, n, o); };
  c.write = [](int fd, const void* b, std::size_t n) { return ::write(fd, b, n); };
  c.fsync = [](int fd) { return ::fsync(fd); };
  c.fstat = [](int fd, struct stat* s) { return ::fstat(fd, s); };
  c.fchown = [](int fd, uid_t u, gid_t g) { return ::fchown(fd, u, g); };
  c.fchmod = [](int fd, mode_t m) { return ::fchmod(fd, m); };
  c.close = [](int fd) { return ::close(fd); };
  c.rename = [](const char* a, const char* b) { return ::rename(a, b); };
  c.unlink = [](const char* p) { return ::unlink(p); };
  c.realpath = [](const char* p, std::string& resolved) {
    char* path = ::realpath(p, nullptr);
    if (path == nullptr) return -1;
    resolved = path;
    std::free(path);
    return 0;
  };
  c.stat = [](const char* p, struct stat* s) { return ::stat(p, s); };
  c.lstat = [](const char* p, struct stat* s) { return ::lstat(p, s); };
  c.flock = [](int fd, int operation) { return ::flock(fd, operation); };
  c.access = [](const char* p, int mode) { return ::faccessat(AT_FDCWD, p, mode, AT_EACCESS); };
  c.linkat = [](int fromDirectory, const char* from, int toDirectory, const char* to, int flags) {
    return ::linkat(fromDirectory, from, toDirectory, to, flags);
  };
  c.lseek = [](int fd, off_t offset, int whence) { return ::lseek(fd, offset, whence); };
  c.ftruncate = [](int fd, off_t length) { return ::ftruncate(fd, length); };
  c.copyFileRange = [](int from, off_t* fromOffset, int to, off_t* toOffset, std::size_t size) {
    return ::copy_file_range(from, fromOffset, to, toOffset, size, 0);
  };
  c.syncRange = [](int fd, off_t offset, off_t size, unsigned int flags) {
    return ::sync_file_range(fd, offset, size, flags);
  };
  c.clone = [](int to, int from) { return ::ioctl(to, FICLONE, from); };
  c.flistxattr = [](int fd, char* names, std::size_t size) { return ::flistxattr(fd, names, size); };
  c.fgetxattr = [](int fd, const char* name, void* value, std::size_t size) {
    return ::fgetxattr(fd, name, value, size);
  };
  c.fsetxattr = [](int fd, const char* name, const void* value, std::size_t size) {
    return ::fsetxattr(fd, name, value, size, 0);
  };
  return c;
}

FileSystemCalls& FileCalls() {
  // Built on the first call and handed out by reference, so a call replaced in it takes effect for
  // every later user of the table.
  static FileSystemCalls calls = RealFileCalls();
  return calls;
}

namespace {

// The files open here, each with its length as the open found it, kept
// until the file is written through this layer: a length asked for right
// after the open needs no second system call.
std::map<int, std::optional<std::int64_t>>& OpenFiles() {
  static std::map<int, std::optional<std::int64_t>> files;
  return files;
}

// For ENOENT the name is "File not found" and the detail ": " followed by the system's own text
// for the error.
void Fail(int error) { RecordFailure(ErrorNameFor(error), std::string(": ") + std::strerror(error)); }

}  // namespace

// Errors without a case of their own, among them the EBADF, EIO, EISDIR and ENXIO raised in this
// layer, are named "Device I/O error".
std::string ErrorNameFor(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return "File not found";
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return "Permission denied";
    case ENOSPC:
      return "Disk full";
    default:
      return "Device I/O error";
  }
}

namespace {

int Open(const std::string& name, FileMode mode, bool quietWhenMissing) {
  // O_NONBLOCK keeps a FIFO or a device with the file's name from blocking
  // the open; it changes nothing for the regular files accepted below.
  const int flags = (mode == FileMode::Read ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int fd = FileCalls().open(name.c_str(), flags, 0);
  if (fd < 0) {
    if (!(quietWhenMissing && errno == ENOENT)) Fail(errno);
    return kNoFile;
  }
  // Only regular files are files here: a directory, a FIFO or a device is not.
  struct stat st {};
  const int error = FileCalls().fstat(fd, &st) != 0 ? errno
                    : S_ISDIR(st.st_mode)            ? EISDIR
                    : !S_ISREG(st.st_mode)           ? ENXIO
                                                     : 0;
  if (error != 0) {
    FileCalls().close(fd);
    Fail(error);
    return kNoFile;
  }
  OpenFiles()[fd] = static_cast<std::int64_t>(st.st_size);
  return fd;
}

}  // namespace

int OpenFile(const std::string& name, FileMode mode) { return Open(name, mode, false); }

int OpenFileIfThere(const std::string& name, FileMode mode) { return Open(name, mode, true); }

void CloseFile(int& file) {
  if (file == kNoFile) return;
  // An entry left behind would make CloseAllFiles close this number again, when the system may
  // already have given it to another file.
  OpenFiles().erase(file);
  FileCalls().close(file);
  file = kNoFile;
}

void CloseAllFiles() {
  // The entries stay in place during the loop and are cleared afterwards, since erasing one inside
  // it would invalidate the iterator.
  for (const auto& [fd, length] : OpenFiles()) FileCalls().close(fd);
  OpenFiles().clear();
}

std::int64_t FileLength(int file) {
  struct stat st {};
  if (file == kNoFile) {
    Fail(EBADF);
    return -1;
  }
  // An entry without a length means the file was written since its open; fstat is then asked on
  // each call and its answer is not stored.
  if (const auto open = OpenFiles().find(file); open != OpenFiles().end() && open->second) return *open->second;
  if (FileCalls().fstat(file, &st) != 0) {
    Fail(errno);
    return -1;
  }
  return static_cast<std::int64_t>(st.st_size);
}

namespace {

// Calls transfer with the count of bytes already done until size is reached. For 100 bytes, a
// first call that moves 60 is followed by transfer(60) for the other 40. A size of 0 makes no call
// and is no failure. After a failure under the trap, the result is the count moved before it.
template <typename Transfer>
std::size_t TransferAll(std::size_t size, Transfer transfer) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = transfer(done);
    // A signal interrupted the call before it moved a byte, so the same stretch is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Fail(errno);
      return done;
    }
    // Without this case a call that keeps returning 0 would loop forever; a write that moves
    // nothing ends here too.
    if (n == 0) {
      Fail(EIO);  // the file ended early: a short read
      return done;
    }
    done += static_cast<std::size_t>(n);
  }
  return done;
}

}  // namespace

std::size_t ReadFileAt(int file, std::int64_t position, std::span<std::uint8_t> buffer) {
  if (file == kNoFile) {
    Fail(EBADF);
    return 0;
  }
  return TransferAll(buffer.size(), [&](std::size_t done) {
    // Buffer and file position advance together by done. pread takes its own offset, so reads
    // neither use nor move the descriptor's file position.
    return FileCalls().pread(file, buffer.data() + done, buffer.size() - done,
                             static_cast<off_t>(position + static_cast<std::int64_t>(done)));
  });
}

bool WriteFileAt(int file, std::int64_t position, std::span<const std::uint8_t> bytes) {
  if (file == kNoFile) {
    Fail(EBADF);
    return false;
  }
  // Dropped before the first byte goes out, so that a write that extends the file and then fails
  // cannot leave an outdated length behind.
  if (const auto open = OpenFiles().find(file); open != OpenFiles().end()) open->second.reset();
  std::size_t written = TransferAll(bytes.size(), [&](std::size_t done) {
    return FileCalls().pwrite(file, bytes.data() + done, bytes.size() - done,
                              static_cast<off_t>(position + static_cast<std::int64_t>(done)));
  });
  return written == bytes.size();
}

}  // namespace slidaroo
