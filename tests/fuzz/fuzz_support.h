// What the fuzz targets share: a failed property aborts with its reason (so
// libFuzzer keeps the input), a private working folder, a reader that hands out
// the fuzz input piece by piece, and a strict model of the terminal that checks
// every byte the renderer sends.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/cell_look.h"
#include "console/video_memory.h"

namespace slidaroo::fuzz {

[[noreturn]] void Fail(const char* file, int line, const std::string& what);

#define FUZZ_CHECK(condition, what)                                        \
  do {                                                                     \
    if (!(condition)) ::slidaroo::fuzz::Fail(__FILE__, __LINE__, (what)); \
  } while (false)

// Makes a fresh folder under the temporary directory the working directory of
// the process, once; it is removed when the fuzzer ends.
void EnterPrivateFolder();
// Names of the entries of the working directory, sorted ("." and ".." left out).
std::string ListWorkingDirectory();

void WriteWholeFile(const std::string& name, std::span<const std::uint8_t> bytes);
std::string ReadWholeFile(const std::string& name);

// Takes the fuzz input apart: fixed-size values from the front, the rest as data.
class InputReader {
 public:
  InputReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint16_t Word() { return static_cast<std::uint16_t>(Byte() | (Byte() << 8)); }
  std::span<const std::uint8_t> Rest() const { return {data_ + at_, size_ - at_}; }
  bool Empty() const { return at_ >= size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// The rest of the input as a byte stream, and the same stream cut into
// pieces: the next byte chooses up to 8 cut points from the 8 bytes after it,
// each that many bytes after the cut before (or at the stream's end).
struct CutStream {
  std::uint8_t chosen;  // the choice byte, which a target may read more from
  std::string_view whole;
  std::vector<std::string_view> pieces;
};
CutStream ReadCutStream(InputReader& input);

// A terminal that understands exactly the sequences the screen renderer sends
// (CUP, CHA, EL, ED, SGR, the auto-wrap mode) and UTF-8 glyphs of code page 437.
// Any other byte, a C0 or C1 control among them, fails the run.
class StrictTerminal {
 public:
  StrictTerminal(int rows, int columns);
  void Feed(std::string_view bytes);
  // The glyph drawn at (row, column), 0-based; U+FFFF where nothing was drawn.
  char32_t At(int row, int column) const;

 private:
  void Sequence(std::string_view parameters, char final);
  void Glyph(char32_t glyph);
  int rows_, columns_;
  std::basic_string<char32_t> cells_;
  int row_ = 0, column_ = 0;
};

// Renders the video memory at this depth, every cell as if newly stored, feeds
// the bytes to a StrictTerminal and checks that each cell shows the glyph the
// cell's look calls for.
void CheckRenderedScreen(const VideoMemory& video, Cursor cursor, ColourDepth depth, bool blinkVisible);

}  // namespace slidaroo::fuzz
