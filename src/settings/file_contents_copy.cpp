#include "settings/file_contents_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/error_trap.h"
#include "runtime/file_access.h"

namespace slidaroo {

namespace {

// A block small enough that an interruption is seen within milliseconds.
constexpr off_t kKernelCopyBlock = 8 * 1024 * 1024;
constexpr std::size_t kBufferBlock = 1024 * 1024;

bool Fail(int error) {
  RecordFailure(ErrorNameFor(error), std::string(": ") + std::strerror(error));
  return false;
}

ssize_t Failed(int error) {
  Fail(error);
  return -1;
}

// The copy in the kernel is not there for these two files.
bool KernelCopyUnavailable(int error) {
  return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP ||
         error == EBADF;
}

class RangeCopier {
 public:
  RangeCopier(int from, int to, const std::function<bool()>& interrupted)
      : from_(from), to_(to), interrupted_(interrupted) {}

  // Copies bytes [start, end) of the source to the same place in the copy.
  bool Copy(off_t start, off_t end) {
    while (start < end) {
      if (interrupted_ && interrupted_()) return Fail(EINTR);
      const off_t size = std::min(end - start, kKernelCopyBlock);
      const ssize_t moved = kernelCopy_ ? KernelCopy(start, size) : BufferCopy(start, size);
      if (moved < 0) return false;
      if (moved == 0) continue;  // the kernel copy has just turned out unavailable
      WriteOut(start, moved);
      start += moved;
    }
    return true;
  }

 private:
  // Bytes moved; 0 when the kernel cannot copy here (the buffer copy takes
  // over); -1 after a failure.
  ssize_t KernelCopy(off_t start, off_t size) {
    for (;;) {
      off_t in = start, out = start;
      const ssize_t n = FileCalls().copyFileRange(from_, &in, to_, &out, static_cast<std::size_t>(size));
      if (n > 0) return n;
      if (n == 0) return Failed(EIO);  // the source ended early
      if (errno == EINTR) continue;
      if (KernelCopyUnavailable(errno)) {
        kernelCopy_ = false;
        return 0;
      }
      return Failed(errno);
    }
  }

  ssize_t BufferCopy(off_t start, off_t size) {
    buffer_.resize(kBufferBlock);
    const std::size_t want = std::min(buffer_.size(), static_cast<std::size_t>(size));
    ssize_t n;
    do n = FileCalls().pread(from_, buffer_.data(), want, start);
    while (n < 0 && errno == EINTR);
    if (n < 0) return Failed(errno);
    if (n == 0) return Failed(EIO);  // the source ended early
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = FileCalls().pwrite(to_, buffer_.data() + done, static_cast<std::size_t>(n - done), start + done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return Failed(w < 0 ? errno : EIO);
      done += w;
    }
    return n;
  }

  // Sends each block to disk as the copy goes, one block behind: the flush
  // at the end then has little left to write, and a signal between blocks
  // never waits for gigabytes to reach the disk. Best effort: the flush at
  // the end reports what failed.
  void WriteOut(off_t start, off_t size) {
    FileCalls().syncRange(to_, start, size, SYNC_FILE_RANGE_WRITE);
    if (writtenOutSize_ > 0)
      FileCalls().syncRange(to_, writtenOutStart_, writtenOutSize_,
                            SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
    writtenOutStart_ = start;
    writtenOutSize_ = size;
  }

  int from_, to_;
  const std::function<bool()>& interrupted_;
  off_t writtenOutStart_ = 0, writtenOutSize_ = 0;
  bool kernelCopy_ = true;
  std::vector<std::uint8_t> buffer_;
};

// Where the next stretch of data at or after `position` starts and ends,
// within `length`; {length, length} when only a hole follows. A file system
// that cannot tell data from holes gives the whole rest as data.
bool NextData(int from, off_t position, off_t length, off_t& start, off_t& end) {
  start = FileCalls().lseek(from, position, SEEK_DATA);
  if (start < 0) {
    if (errno == ENXIO) {  // nothing but a hole up to the end
      start = end = length;
      return true;
    }
    if (errno != EINVAL && errno != EOPNOTSUPP && errno != ENOTSUP) return Fail(errno);
    start = position;
    end = length;
    return true;
  }
  end = FileCalls().lseek(from, start, SEEK_HOLE);
  if (end < 0) return Fail(errno);
  start = std::min(start, length);
  end = end > start ? std::min(end, length) : length;
  return true;
}

bool SameLength(int file, off_t length) {
  struct stat now {};
  if (FileCalls().fstat(file, &now) != 0) return Fail(errno);
  return now.st_size == length || Fail(EIO);
}

}  // namespace

bool CopyFileContents(int from, int to, std::int64_t length, const std::function<bool()>& interrupted) {
  const auto size = static_cast<off_t>(length);
  // Shared blocks: the copy is made at once, holes and all.
  if (FileCalls().clone(to, from) == 0) return SameLength(to, size) && SameLength(from, size);

  // The copy's length first, all of it a hole; then the data over it.
  if (FileCalls().ftruncate(to, size) != 0) return Fail(errno);
  RangeCopier copier(from, to, interrupted);
  for (off_t position = 0; position < size;) {
    off_t start = 0, end = 0;
    if (!NextData(from, position, size, start, end)) return false;
    if (start >= size) break;
    if (!copier.Copy(start, end)) return false;
    position = end;
  }
  // A source that grew while it was copied is not what was searched.
  return SameLength(from, size);
}

}  // namespace slidaroo
