// What the demo's tests share: a fresh folder to run in, a headless console
// started afresh, and screen files built from patterns.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/error_trap.h"
#include "runtime/file_access.h"
#include "console/console.h"
#include "console/headless_backend.h"
#include "playback/demo.h"
#include "playback/playback_state.h"
#include "playback/screen_image.h"
#include "support/pty_session.h"

namespace slidaroo::playback_testing {

using Bytes = std::vector<std::uint8_t>;
// The character and attribute of a cell (row, column), 0-based.
using CellPattern = std::function<std::pair<std::uint8_t, std::uint8_t>(int row, int column)>;

// Runs the test inside a fresh temporary folder, and back out afterwards.
class InFreshFolder {
 public:
  InFreshFolder() {
    char* previous = ::getcwd(nullptr, 0);
    previous_ = previous ? previous : "/";
    std::free(previous);
    if (::chdir(folder_.Path().c_str()) != 0) throw std::runtime_error("chdir failed");
  }
  ~InFreshFolder() { (void)::chdir(previous_.c_str()); }
  InFreshFolder(const InFreshFolder&) = delete;
  InFreshFolder& operator=(const InFreshFolder&) = delete;
  const std::string& Path() const { return folder_.Path(); }

 private:
  testing::TemporaryFolder folder_;
  std::string previous_;
};

inline void WriteBytes(const std::string& name, const Bytes& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + name);
}

// A raw capture: the 2000 cells row by row.
inline Bytes RawScreen(const CellPattern& cell) {
  Bytes bytes;
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      auto [ch, attr] = cell(r, c);
      bytes.push_back(ch);
      bytes.push_back(attr);
    }
  return bytes;
}

// A window file of this format: its two halves, each a 2-byte field, the
// cells of the rectangle and another 2-byte field. The fields hold `filler`.
inline Bytes WindowFile(const ScreenFormat& format, const CellPattern& colour, const CellPattern& mono,
                        std::uint8_t filler = 0xA5) {
  Bytes bytes;
  for (const CellPattern* half : {&colour, &mono}) {
    bytes.push_back(filler);
    bytes.push_back(static_cast<std::uint8_t>(filler ^ 0xFF));
    for (int r = format.window.topRow; r < format.window.topRow + format.window.rows; ++r)
      for (int c = format.window.leftColumn; c < format.window.leftColumn + format.window.columns; ++c) {
        auto [ch, attr] = (*half)(r, c);
        bytes.push_back(ch);
        bytes.push_back(attr);
      }
    bytes.push_back(static_cast<std::uint8_t>(filler + 1));
    bytes.push_back(filler);
  }
  return bytes;
}

// A screen whose every cell says which screen it belongs to: character `mark`,
// attribute depending on the cell.
inline CellPattern Marked(std::uint8_t mark) {
  return [mark](int r, int c) {
    return std::pair<std::uint8_t, std::uint8_t>{mark, static_cast<std::uint8_t>((r * 7 + c * 3 + mark) & 0xFF)};
  };
}

// Starts a headless console and every program-wide value afresh.
inline void StartAfresh(HeadlessBackend& backend) {
  StartConsole(backend);
  ResetErrorTrap();
  Playback = {};
  CloseAllFiles();
}

}  // namespace slidaroo::playback_testing
