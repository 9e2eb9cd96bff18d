/*
 * Ends a run by sending the text gathered in a ToolIo to the real descriptors, output before
 * errors so that a failed output can still be reported, and picks the colour depth for a terminal.
 */
#include "kit/tool_io.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "kit/tool_name.h"

namespace slidekit {

namespace {

// 0, or the errno of the write that failed.
int WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    // A write that takes nothing would otherwise repeat forever.
    if (n == 0) return EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

// `mono` overrides what the terminal can do; otherwise the richest depth flagged wins, with 16
// colours when none is.
slidaroo::ColourDepth TerminalDepth(const ToolIo& io, bool mono) {
  return mono            ? slidaroo::ColourDepth::Monochrome
         : io.truecolour ? slidaroo::ColourDepth::TrueColour
         : io.palette256 ? slidaroo::ColourDepth::Palette256
                         : slidaroo::ColourDepth::Ansi16;
}

int FinishToolRun(const ToolIo& io, int status, int outFd, int errFd) {
  // An error already recorded by an OutputFile is kept, and nothing more is written to standard
  // output.
  const int outError = io.outError != 0 ? io.outError : WriteAll(outFd, io.out);
  std::string err = io.err;
  if (outError != 0) {
    err += std::string(kToolName) + ": cannot write standard output: " + std::strerror(outError) + "\n";
    // An earlier failure keeps its own status: 0 becomes 1, but 2 stays 2.
    if (status == 0) status = 1;
  }
  WriteAll(errFd, err);  // nowhere left to report a failure of this one
  return status;
}

}  // namespace slidekit
