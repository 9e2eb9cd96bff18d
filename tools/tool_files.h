// The file side of the tool: reading an input whole, and writing an output
// without ever replacing an existing file unless told to.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace slidekit {

// A failure to report: one line, without the tool's name.
struct ToolError {
  std::string message;
};

// No screen, text capture or font comes near this; a larger input is refused
// rather than read into memory.
inline constexpr std::size_t kMaxInputBytes = 16 * 1024 * 1024;

// The bytes of a file, or of standard input for "-". Throws ToolError.
std::vector<std::uint8_t> ReadInput(const std::string& path);

// The length of a regular file without reading it (standard input, "-", is
// read through). Throws ToolError, also for a pipe or a device.
std::int64_t InputLength(const std::string& path);

// Writes a new file; an existing one is replaced only when `force` is set,
// and then atomically, so a failed write leaves the old file whole. Throws ToolError.
void WriteOutput(const std::string& path, std::span<const std::uint8_t> bytes, bool force);

}  // namespace slidekit
