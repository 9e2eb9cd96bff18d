/*
 * Reads whole inputs into memory and writes whole outputs with POSIX calls, throwing a ToolError
 * that gives the reason when one fails. ReadInput() takes whatever can be read to its end, pipes
 * included, while InputLength() accepts, besides "-", only regular files that can be opened.
 * WriteOutput() either creates a file that must not exist yet or, when forced, swaps a finished
 * one into place.
 */
#include "tool_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace slidekit {

namespace {

std::string Reason() { return std::strerror(errno); }

// Writes everything or reports why not.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A signal came before anything was written, so try again. A short write is no error either:
    // the loop goes on from `done`.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::vector<std::uint8_t> ReadInput(const std::string& path) {
  const bool standardInput = path == "-";
  const int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw ToolError{"cannot open " + path + ": " + Reason()};
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    if (!standardInput) ::close(fd);
    throw ToolError{path + " is a directory"};
  }
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Taken before close(), which may set errno itself.
      const std::string why = Reason();
      if (!standardInput) ::close(fd);
      throw ToolError{"cannot read " + (standardInput ? std::string("standard input") : path) + ": " + why};
    }
    if (n == 0) break;
    // Tested before the bytes are added, so the result never exceeds kMaxInputBytes; exactly that
    // many still pass.
    if (bytes.size() + static_cast<std::size_t>(n) > kMaxInputBytes) {
      if (!standardInput) ::close(fd);
      throw ToolError{(standardInput ? std::string("standard input") : path) + " is too large (over 16 MiB)"};
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  if (!standardInput) ::close(fd);
  return bytes;
}

std::int64_t InputLength(const std::string& path) {
  // Has to read standard input to its end, and so uses it up.
  if (path == "-") return static_cast<std::int64_t>(ReadInput(path).size());
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) throw ToolError{"cannot open " + path + ": " + Reason()};
  if (S_ISDIR(info.st_mode)) throw ToolError{path + " is a directory"};
  // A pipe or a device has no length, and reading one may never end.
  if (!S_ISREG(info.st_mode)) throw ToolError{path + " is not a regular file, so a show passes over it"};
  // The player opens the file too: one that cannot be read is no screen.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw ToolError{"cannot open " + path + ": " + Reason()};
  ::close(fd);
  return static_cast<std::int64_t>(info.st_size);
}

void WriteOutput(const std::string& path, std::span<const std::uint8_t> bytes, bool force) {
  if (path.empty()) throw ToolError{"no output file given (-o FILE)"};
  if (!force) {
    // O_EXCL: never replaces a file, not even one that appears meanwhile; a
    // symbolic link counts as existing too.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) throw ToolError{path + " exists already (use --force to replace it)"};
      throw ToolError{"cannot create " + path + ": " + Reason()};
    }
    const bool ok = WriteAll(fd, bytes);
    const std::string why = Reason();
    // close() comes first so that it runs even after a failed write, and its own failure counts
    // too. The file then removed is the one that O_EXCL made here.
    if (::close(fd) != 0 || !ok) {
      ::unlink(path.c_str());
      throw ToolError{"cannot write " + path + ": " + why};
    }
    return;
  }
  // Replacing: a complete new file beside the old one, renamed over it.
  std::string temporary = path + ".XXXXXX";
  // mkstemp() fills in the XXXXXX in place. Staying in the same directory keeps rename() within
  // one file system, as it requires.
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) throw ToolError{"cannot create a file beside " + path + ": " + Reason()};
  // The mask can only be read by setting it, so it is put back at once. mkstemp() gives mode 0600;
  // with a mask of 022 the file gets 0644 instead.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const bool ok = WriteAll(fd, bytes) && ::fchmod(fd, 0666 & ~mask) == 0;
  const std::string why = Reason();
  // rename() is reached only when the write and close() have both succeeded, so until then the old
  // file stays as it was.
  if (::close(fd) != 0 || !ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string reason = ok ? Reason() : why;
    ::unlink(temporary.c_str());
    throw ToolError{"cannot write " + path + ": " + reason};
  }
}

}  // namespace slidekit
