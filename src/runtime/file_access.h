// The program's file layer: open an existing file, its length, reads and writes
// at byte positions, close one or all. Every failure is reported through the
// error trap (RecordFailure), so callers follow the trap's convention.
//
// All system calls go through FileCalls(), which a test may replace to inject
// faults (an error number or a short transfer at any step).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace slidaroo {

struct FileSystemCalls {
  std::function<int(const char* path, int flags, mode_t mode)> open;
  std::function<ssize_t(int fd, void* buffer, std::size_t size)> read;
  std::function<ssize_t(int fd, void* buffer, std::size_t size, off_t offset)> pread;
  std::function<ssize_t(int fd, const void* buffer, std::size_t size, off_t offset)> pwrite;
  std::function<ssize_t(int fd, const void* buffer, std::size_t size)> write;
  std::function<int(int fd)> fsync;
  std::function<int(int fd, struct stat* status)> fstat;
  std::function<int(int fd, uid_t owner, gid_t group)> fchown;
  std::function<int(int fd, mode_t mode)> fchmod;
  std::function<int(int fd)> close;
  std::function<int(const char* from, const char* to)> rename;
  std::function<int(const char* path)> unlink;
  // The absolute path with every symbolic link resolved (0, or -1 and errno).
  std::function<int(const char* path, std::string& resolved)> realpath;
  // The status of the file a path names, a symbolic link followed.
  std::function<int(const char* path, struct stat* status)> stat;
  // The entry itself, a link not followed: the screen names' look-up.
  std::function<int(const char* path, struct stat* status)> lstat;
  std::function<int(int fd, int operation)> flock;
  // Whether this process may open the path in this mode (faccessat with
  // AT_EACCESS): a check that, unlike an open for writing, keeps no writer
  // that would make a concurrent start of the program fail as "text file busy".
  std::function<int(const char* path, int mode)> access;
  std::function<int(int fromDirectory, const char* from, int toDirectory, const char* to, int flags)> linkat;
  std::function<off_t(int fd, off_t offset, int whence)> lseek;
  std::function<int(int fd, off_t length)> ftruncate;
  std::function<ssize_t(int from, off_t* fromOffset, int to, off_t* toOffset, std::size_t size)> copyFileRange;
  // Starts or waits for the write-out of a stretch of the file to disk
  // (sync_file_range with these flags).
  std::function<int(int fd, off_t offset, off_t size, unsigned int flags)> syncRange;
  // Makes `to` share all of `from`'s blocks (the FICLONE request).
  std::function<int(int to, int from)> clone;
  std::function<ssize_t(int fd, char* names, std::size_t size)> flistxattr;
  std::function<ssize_t(int fd, const char* name, void* value, std::size_t size)> fgetxattr;
  std::function<int(int fd, const char* name, const void* value, std::size_t size)> fsetxattr;
};

// The calls in use; the real system calls unless a test replaced them.
FileSystemCalls& FileCalls();
// The real system calls.
FileSystemCalls RealFileCalls();

enum class FileMode { Read, ReadWrite };

inline constexpr int kNoFile = -1;

// Opens an existing file (never creates one). Returns kNoFile on failure.
int OpenFile(const std::string& name, FileMode mode);
// The same, except that a name with no entry at all (ENOENT) returns kNoFile
// with nothing recorded, so that the caller may look for the file under
// another name first; every other failure is recorded as OpenFile does.
int OpenFileIfThere(const std::string& name, FileMode mode);
void CloseFile(int& file);
// Closes every file the layer has open.
void CloseAllFiles();
// The length in bytes, or -1 on failure.
std::int64_t FileLength(int file);
// Reads buffer.size() bytes at a 0-based position; returns the bytes read.
// A short read is a failure.
std::size_t ReadFileAt(int file, std::int64_t position, std::span<std::uint8_t> buffer);
// Writes all bytes at a 0-based position; false (and a failure) when it could not.
bool WriteFileAt(int file, std::int64_t position, std::span<const std::uint8_t> bytes);

// The error name the trap reports for an errno value.
std::string ErrorNameFor(int error);

}  // namespace slidaroo
