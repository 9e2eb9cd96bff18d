/*
 * Supports the fuzz targets with a failure exit, a throwaway working folder, whole-file helpers, a
 * splitter that cuts input into pieces, and a model terminal. A broken check prints its message
 * and aborts, so no caller has to handle an error. The model terminal takes output bytes,
 * separates control sequences from UTF-8 characters, and applies each to a cursor and a grid of
 * glyphs that persist from one feed to the next. The rendered-screen check draws video memory
 * through a new renderer into such a terminal and compares the grid cell by cell.
 */
#include "fuzz_support.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "console/code_page_437.h"
#include "terminal/screen_renderer.h"

namespace slidaroo::fuzz {

void Fail(const char* file, int line, const std::string& what) {
  std::fprintf(stderr, "%s:%d: property failed: %s\n", file, line, what.c_str());
  std::fflush(stderr);
  // abort runs no atexit handlers, so the working folder of a failing run stays on disk.
  std::abort();
}

namespace {

std::string& PrivateFolder() {
  static std::string folder;
  return folder;
}

void RemovePrivateFolder() {
  // With an error code, a failed removal is not thrown as a filesystem error while the process is
  // exiting.
  std::error_code ignored;
  if (!PrivateFolder().empty()) std::filesystem::remove_all(PrivateFolder(), ignored);
}

}  // namespace

void EnterPrivateFolder() {
  if (!PrivateFolder().empty()) return;
  // mkdtemp overwrites the six X characters in place, so the string must be writable and holds the
  // real folder name afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "slidaroo-fuzz-XXXXXX").string();
  FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr, "cannot make a working folder");
  PrivateFolder() = pattern;
  FUZZ_CHECK(chdir(pattern.c_str()) == 0, "cannot enter the working folder");
  // Registered after the folder string was first used, so at exit this handler runs before that
  // string is destroyed.
  std::atexit(RemovePrivateFolder);
}

std::string ListWorkingDirectory() {
  // Directory order is unspecified; the set sorts the names so that equal contents give equal
  // text. An empty folder gives an empty string.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    names.insert(entry.path().filename().string());
  std::string list;
  for (const auto& name : names) list += name + " ";
  return list;
}

// Each cut byte is a distance from the previous cut, and the pieces joined together give the
// whole. With chosen 0x05, cut bytes 3, 9, 4 and the text "abcdefghij", bits 0 and 2 keep 3 and 4,
// giving "abc", "defg" and "hij". The views point into the input's bytes, which must outlive the
// result.
CutStream ReadCutStream(InputReader& input) {
  const std::uint8_t chosen = input.Byte();
  std::vector<std::size_t> cuts;
  for (int i = 0; i < 8; ++i) {
    // Read even when its bit is clear, so the text starts after the same nine bytes whatever was
    // chosen.
    const std::uint8_t at = input.Byte();
    if (chosen & (1 << i)) cuts.push_back(at);
  }
  const auto rest = input.Rest();
  CutStream stream{chosen, std::string_view(reinterpret_cast<const char*>(rest.data()), rest.size()), {}};
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    // A cut beyond the end is held at the end and yields an empty piece.
    cut = std::min(cut + from, stream.whole.size());
    stream.pieces.push_back(stream.whole.substr(from, cut - from));
    from = cut;
  }
  stream.pieces.push_back(stream.whole.substr(from));
  return stream;
}

void WriteWholeFile(const std::string& name, std::span<const std::uint8_t> bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  FUZZ_CHECK(out.good(), "cannot write " + name);
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string ReadWholeFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---- the strict terminal ---------------------------------------------------

namespace {

// A Unicode noncharacter, so a cell that was neither drawn nor erased matches no glyph.
constexpr char32_t kNothingDrawn = 0xFFFF;

std::set<char32_t> GlyphSet() {
  return std::set<char32_t>(kCodePage437.begin(), kCodePage437.end());
}

// An omitted number becomes 0: "5;;7" gives 5, 0, 7, while an empty string gives no numbers at
// all.
std::vector<int> Numbers(std::string_view parameters) {
  std::vector<int> numbers;
  if (parameters.empty()) return numbers;
  int value = 0;
  bool any = false;
  for (char c : parameters) {
    if (c == ';') {
      numbers.push_back(any ? value : 0);
      value = 0;
      any = false;
    } else {
      FUZZ_CHECK(c >= '0' && c <= '9', "a parameter byte the renderer never sends");
      // Tested before the multiplication, so the value stays at or below 99999 and cannot
      // overflow.
      FUZZ_CHECK(value < 10000, "an absurd parameter");
      value = value * 10 + (c - '0');
      any = true;
    }
  }
  numbers.push_back(any ? value : 0);
  return numbers;
}

}  // namespace

StrictTerminal::StrictTerminal(int rows, int columns)
    : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns), kNothingDrawn) {}

char32_t StrictTerminal::At(int row, int column) const {
  return cells_[static_cast<std::size_t>(row * columns_ + column)];
}

void StrictTerminal::Glyph(char32_t glyph) {
  static const std::set<char32_t> glyphs = GlyphSet();
  FUZZ_CHECK(glyphs.count(glyph) == 1, "a character that is no code page 437 glyph reached the terminal");
  FUZZ_CHECK(row_ < rows_ && column_ < columns_, "a glyph drawn outside the terminal");
  cells_[static_cast<std::size_t>(row_ * columns_ + column_)] = glyph;
  // The cursor stays in the last column, as with autowrap off, so another glyph there overwrites
  // the same cell.
  if (column_ < columns_ - 1) ++column_;
}

void StrictTerminal::Sequence(std::string_view parameters, char final) {
  const bool privateMode = !parameters.empty() && parameters[0] == '?';
  if (privateMode) {
    FUZZ_CHECK(parameters == "?7" && (final == 'h' || final == 'l'), "a private mode the renderer never sets");
    return;
  }
  const std::vector<int> n = Numbers(parameters);
  // A missing or zero parameter counts as 1, and positions are 1-based: "5;10" with H goes to row
  // 4, column 9 of the grid.
  auto param = [&](std::size_t i) { return i < n.size() && n[i] != 0 ? n[i] : 1; };
  switch (final) {
    case 'H':  // CUP
      FUZZ_CHECK(n.size() <= 2, "CUP with more than two parameters");
      row_ = param(0) - 1;
      column_ = param(1) - 1;
      FUZZ_CHECK(row_ < rows_ && column_ < columns_, "CUP outside the terminal");
      return;
    case 'G':  // CHA
      FUZZ_CHECK(n.size() <= 1, "CHA with more than one parameter");
      column_ = param(0) - 1;
      FUZZ_CHECK(column_ < columns_, "CHA outside the terminal");
      return;
    case 'K':  // EL 0: to the end of the line
      FUZZ_CHECK(n.empty(), "EL with a parameter");
      for (int c = column_; c < columns_; ++c) cells_[static_cast<std::size_t>(row_ * columns_ + c)] = U' ';
      return;
    case 'J': {  // ED 0 or ED 2
      FUZZ_CHECK(n.empty() || (n.size() == 1 && n[0] == 2), "ED of a kind the renderer never sends");
      const std::size_t from = n.empty() ? static_cast<std::size_t>(row_ * columns_ + column_) : 0;
      std::fill(cells_.begin() + static_cast<std::ptrdiff_t>(from), cells_.end(), U' ');
      return;
    }
    case 'm':  // SGR
      // Colours are not kept, since the grid records glyphs only.
      for (int v : n)
        FUZZ_CHECK(v <= 255 || n.size() > 1, "an SGR value out of range");
      return;
    default:
      Fail(__FILE__, __LINE__, std::string("a control sequence the renderer never sends: ") + final);
  }
}

// A sequence or character must lie whole within one call; only the cursor and cells carry over.
void StrictTerminal::Feed(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x1B) {
      FUZZ_CHECK(i + 1 < bytes.size() && bytes[i + 1] == '[', "an escape that starts no CSI");
      std::size_t end = i + 2;
      while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x30 &&
             static_cast<unsigned char>(bytes[end]) <= 0x3F)
        ++end;
      FUZZ_CHECK(end < bytes.size(), "a CSI cut short");
      const char final = bytes[end];
      // An intermediate byte (0x20 to 0x2F) stops the scan above and is refused here.
      FUZZ_CHECK(final >= 0x40 && final <= 0x7E, "a CSI without a final byte");
      Sequence(bytes.substr(i + 2, end - i - 2), final);
      i = end + 1;
      continue;
    }
    FUZZ_CHECK(b >= 0x20 && b != 0x7F, "a C0 control byte or DEL reached the terminal");
    // One UTF-8 character, strictly formed.
    int length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    FUZZ_CHECK(length != 0 && i + static_cast<std::size_t>(length) <= bytes.size(), "broken UTF-8");
    // The mask keeps the lead byte's payload: E2 98 BA starts as 2, then becomes 0x98 and finally
    // 0x263A.
    char32_t c = length == 1 ? b : static_cast<char32_t>(b & (0x7F >> length));
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
      FUZZ_CHECK((next & 0xC0) == 0x80, "broken UTF-8");
      c = (c << 6) | (next & 0x3F);
    }
    // Smallest code point for each length; C0 80 decodes to 0, below 0x80, and is refused.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    FUZZ_CHECK(c >= kLeast[length], "overlong UTF-8");
    FUZZ_CHECK(c < 0x80 || c > 0x9F, "a C1 control reached the terminal");
    Glyph(c);
    i += static_cast<std::size_t>(length);
  }
}

void CheckRenderedScreen(const VideoMemory& video, Cursor cursor, ColourDepth depth, bool blinkVisible) {
  VideoMemory copy = video;
  // Marks every cell as changed, on a copy so that the caller's flags stay as they are.
  copy.touched.set();
  ScreenRenderer renderer(depth);
  StrictTerminal terminal(kScreenRows, kScreenColumns);
  terminal.Feed(renderer.Update(copy, cursor, blinkVisible));
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenColumns; ++c) {
      const CellLook look = LookOf(video.Character(r, c), video.Attribute(r, c), depth, blinkVisible);
      FUZZ_CHECK(terminal.At(r, c) == kCodePage437[look.glyph],
                 "cell " + std::to_string(r) + "," + std::to_string(c) + " shows another glyph than its own");
    }
  }
}

}  // namespace slidaroo::fuzz
