// The file side of the tool: reading an input whole, and writing an output
// without ever replacing an existing file unless told to, and never anything
// but a regular file. Every system call goes through the program's file layer
// (slidaroo::FileCalls()), so that tests can make any of them fail.
#pragma once

#include <signal.h>
#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/tool_io.h"

namespace slidekit {

// Holds back the signals that end or stop the tool (SIGINT, SIGQUIT, SIGTERM,
// SIGHUP, SIGTSTP) while files are being written, so that Ctrl-C leaves the
// old files and no part of new ones; they are delivered as soon as the holder
// is gone (after the writing is over or cleaned up).
class HoldSignals {
 public:
  HoldSignals();
  ~HoldSignals();
  HoldSignals(const HoldSignals&) = delete;
  HoldSignals& operator=(const HoldSignals&) = delete;

 private:
  sigset_t previous_;
};

// A failure to report: one line, without the tool's name. Any input it quotes
// is quoted through Shown() (tool_messages.h).
struct ToolError {
  std::string message;
};

// No screen, text capture or font comes near this; a larger input is refused
// rather than read into memory.
inline constexpr std::size_t kMaxInputBytes = 16 * 1024 * 1024;

// The bytes of a regular file, or of standard input for "-". A directory, a
// FIFO, a device or a socket is refused without reading it (nor waiting for a
// FIFO's writer). Throws ToolError.
std::vector<std::uint8_t> ReadInput(const std::string& path);

// The length of a regular file without reading it (standard input, "-", is
// read through). Throws ToolError, also for a pipe or a device.
std::int64_t InputLength(const std::string& path);

// Writes an output file. "-" is standard output (io.out), refused when that is
// a terminal. A new file is written complete and flushed before it takes its
// name, which must be free; an existing one is replaced only when `force` is
// set, only when it is a regular file (a symbolic link is followed to one),
// and then atomically: a complete new file beside it, with its mode (and owner
// and group where permitted), flushed and renamed over it, so that the old
// file is whole until the new one is. Where the file system allows, the new
// file has no name while it is written, so a run killed half way leaves
// nothing. Throws ToolError; the old file is then as it was and nothing is
// left beside it.
void WriteOutput(const std::string& path, std::span<const std::uint8_t> bytes, bool force, ToolIo& io);
// The same for an output of text (a web page, a recording).
void WriteOutput(const std::string& path, std::string_view text, bool force, ToolIo& io);

// No limit on the size of an output.
inline constexpr std::uint64_t kNoSizeLimit = UINT64_MAX;

// An output written as it is made, in the way WriteOutput writes one: the
// bytes go to the new file (unnamed where the file system allows) as they
// come, through a small buffer, and the file takes its name only in Finish().
// Destroyed without Finish() (a failure, a limit reached), it leaves nothing:
// no new file, the old one as it was, standard output as it was. Signals are
// held only while a name is given, or for the whole write when the new file
// must have a name while it is written. Throws ToolError.
class OutputFile {
 public:
  // Refuses at once an output that WriteOutput would refuse. An output that
  // grows past `maxBytes` stops the write with a ToolError that says
  // `limitName` (the option that sets the limit).
  OutputFile(const std::string& path, bool force, ToolIo& io, std::uint64_t maxBytes = kNoSizeLimit,
             std::string_view limitName = {});
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(std::span<const std::uint8_t> bytes);
  void Write(std::string_view text);
  // A file, not standard output: what is written can be written over and
  // read back.
  bool Seekable() const { return !standardOutput_; }
  // Pre: Seekable(), offset <= Size(). Writes at `offset`, over what is there
  // and on past the end, for a file format whose writer comes back to fill in
  // sizes and an index; the limit holds as for Write.
  void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);
  // Pre: Seekable(). Reads back what was written from `offset` into `bytes`,
  // as far as there is any; returns how many bytes were read.
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes);
  // Flushes the file and gives it its name (or replaces the old file).
  void Finish();
  std::uint64_t Size() const { return size_; }

 private:
  void Flush();
  void Discard();
  void CheckGrowth(std::uint64_t by) const;
  // fd_ of standard output gathered in ToolIo::out, and of one whose write failed.
  static constexpr int kGathered = -1, kNoOutput = -2;

  std::string path_, target_, temporary_;
  ToolIo& io_;
  std::uint64_t maxBytes_;
  std::string limitName_;
  bool standardOutput_ = false, replacing_ = false, unnamed_ = false, finished_ = false;
  std::size_t outStart_ = 0;
  int fd_ = -1;
  struct stat original_ {};
  std::vector<std::uint8_t> buffer_;
  std::uint64_t size_ = 0;
  std::unique_ptr<HoldSignals> hold_;
};

// "200M", "64K", "1G", "5000" (bytes; K, M and G in 1024s) as bytes, or
// nothing when it is no such size.
std::optional<std::uint64_t> ReadByteSize(std::string_view text);
// A size as the above writes it: "200M", "1500K", "17".
std::string ByteSizeText(std::uint64_t bytes);

}  // namespace slidekit
