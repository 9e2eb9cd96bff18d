// One screen as a run shows it, and the file of screens that the driver hands
// to the peer program: the 4000 bytes of video memory, then the cursor's row
// and column (1-based), one byte each.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/video_memory.h"

namespace slidaroo::bench {

struct Frame {
  std::array<std::uint8_t, kVideoBytes> video{};
  Cursor cursor;
};

inline constexpr std::size_t kFrameRecordBytes = kVideoBytes + 2;

inline std::string EncodeFrames(const std::vector<Frame>& frames) {
  std::string out;
  for (const auto& f : frames) {
    out.append(f.video.begin(), f.video.end());
    out += static_cast<char>(f.cursor.row);
    out += static_cast<char>(f.cursor.column);
  }
  return out;
}

inline std::vector<Frame> DecodeFrames(const std::string& bytes) {
  if (bytes.size() % kFrameRecordBytes != 0) throw std::runtime_error("not a file of screens");
  std::vector<Frame> frames(bytes.size() / kFrameRecordBytes);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data()) + i * kFrameRecordBytes;
    std::copy(p, p + kVideoBytes, frames[i].video.begin());
    frames[i].cursor = {p[kVideoBytes], p[kVideoBytes + 1]};
  }
  return frames;
}

}  // namespace slidaroo::bench
