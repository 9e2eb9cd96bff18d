/*
 * Reads terminal text byte by byte and paints it into a screen image of character and attribute
 * pairs. ImportAnsiText builds an Importer and runs it once; Run calls Step until the text is used
 * up, and Step hands escapes to Escape and characters to Put. The read position, the cursor and
 * the current rendition are shared state: SGR sequences change the rendition, and Put stamps it on
 * the cells written afterwards. A problem found while parsing is thrown as a Fault, which Run
 * turns into the result's error.
 */
#include "ansi_import.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "console/code_page_437.h"
#include "console/cell_look.h"
#include "console/pc_palette.h"
#include "tool_messages.h"

namespace slidekit {

namespace {

using slidaroo::ImageOffset;
using slidaroo::kImageColumns;
using slidaroo::kImageRows;
using slidaroo::Rgb;

constexpr std::uint8_t kEsc = 0x1B;
constexpr int kTabStop = 8;
constexpr std::uint8_t kDefaultForeground = 7, kDefaultBackground = 0;

using slidaroo::ColourDistance;
using slidaroo::PcOfAnsi;

// Thrown by the parsing code and caught in Run, which adds the line number, so a message needs no
// position of its own.
struct Fault {
  std::string message;
};

struct Range {
  char32_t first, last;
};

// Characters a terminal draws two columns wide (East Asian wide and full-width
// forms, emoji): a capture writes them once, so each stands for two cells.
constexpr std::array<Range, 11> kWide{{
    {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F},
    {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD},
}};
// Characters that take no column of their own (combining marks, zero-width
// spaces and joiners, variation selectors): they add nothing to a cell.
constexpr std::array<Range, 5> kZeroWidth{{
    {0x0300, 0x036F}, {0x200B, 0x200F}, {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
}};

bool InRanges(char32_t c, std::span<const Range> ranges) {
  return std::any_of(ranges.begin(), ranges.end(), [c](const Range& r) { return c >= r.first && c <= r.last; });
}

// The nearest PC colour among the first `count` (8 for a background).
std::uint8_t NearestPc(Rgb colour, std::size_t count) {
  std::size_t best = 0;
  for (std::size_t c = 1; c < count; ++c)
    if (ColourDistance(colour, slidaroo::kPcPalette[c]) < ColourDistance(colour, slidaroo::kPcPalette[best])) best = c;
  return static_cast<std::uint8_t>(best);
}

// The rendition that SGR sequences set, and the attribute it gives a cell.
struct Rendition {
  std::uint8_t foreground = kDefaultForeground;  // 0-15
  std::uint8_t background = kDefaultBackground;  // 0-7, or 8-15 from 100-107 / bright colours
  bool bold = false, reverse = false, blink = false;

  // Bold is applied before the swap, so under reverse the brightness moves to the background,
  // where the three-bit mask drops it. The default rendition gives 0x07 and bold gives 0x0F; bold
  // with reverse swaps 15 and 0 and gives 0x70.
  std::uint8_t Attribute() const {
    std::uint8_t fg = foreground, bg = background;
    if (bold && fg < 8) fg = static_cast<std::uint8_t>(fg | 8);
    if (reverse) std::swap(fg, bg);
    return static_cast<std::uint8_t>(((bg & 7) << 4) | (fg & 15) | (blink ? 0x80 : 0));
  }
};

// Pre: the parameters of one "ESC [ ... m".
void ApplySgr(const std::vector<int>& params, Rendition& r) {
  // An empty list, as in ESC [ m, means a reset, the same as a single 0.
  const std::vector<int> p = params.empty() ? std::vector<int>{0} : params;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const int n = p[i];
    if (n == 0) r = Rendition{};
    else if (n == 1) r.bold = true;
    else if (n == 22) r.bold = false;
    else if (n == 5 || n == 6) r.blink = true;
    else if (n == 25) r.blink = false;
    else if (n == 7) r.reverse = true;
    else if (n == 27) r.reverse = false;
    else if (n >= 30 && n <= 37) r.foreground = PcOfAnsi(n - 30);
    else if (n >= 90 && n <= 97) r.foreground = static_cast<std::uint8_t>(PcOfAnsi(n - 90) + 8);
    else if (n == 39) r.foreground = kDefaultForeground;
    else if (n >= 40 && n <= 47) r.background = PcOfAnsi(n - 40);
    else if (n >= 100 && n <= 107) r.background = PcOfAnsi(n - 100);
    else if (n == 49) r.background = kDefaultBackground;
    else if (n == 38 || n == 48) {
      // 38;5;N or 38;2;R;G;B (and the same for the background)
      std::optional<Rgb> colour;
      // The index must skip the colour's own parameters; otherwise the 5 in 38;5;1 would go on to
      // set blink and the 1 bold. A palette index above 255 ends in the fault below.
      if (i + 2 < p.size() && p[i + 1] == 5 && p[i + 2] >= 0 && p[i + 2] <= 255) {
        colour = slidaroo::PaletteColour256(p[i + 2]);
        i += 2;
      } else if (i + 4 < p.size() && p[i + 1] == 2) {
        auto level = [&](std::size_t k) {
          if (p[k] < 0 || p[k] > 255) throw Fault{"a colour level outside 0-255"};
          return static_cast<std::uint8_t>(p[k]);
        };
        colour = Rgb{level(i + 2), level(i + 3), level(i + 4)};
        i += 4;
      } else {
        throw Fault{"an incomplete extended colour (38 or 48 wants 5;N or 2;R;G;B)"};
      }
      // The background searches just the first 8 colours because Attribute keeps three bits for
      // it.
      if (n == 38) r.foreground = NearestPc(*colour, 16);
      else r.background = NearestPc(*colour, 8);
    }
    // Other renditions (italic, underline, faint, ...) have no PC attribute.
  }
}

std::string Hex(std::uint8_t b) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[b >> 4], kDigits[b & 15]};
}

class Importer {
 public:
  // Cells that the text never reaches stay blanks in the default rendition. The text is only
  // viewed, so its bytes must outlive Run.
  Importer(std::span<const std::uint8_t> text, TextEncoding encoding) : text_(text), encoding_(encoding) {
    for (std::size_t i = 0; i < result_.image.size(); i += 2) {
      result_.image[i] = ' ';
      result_.image[i + 1] = Rendition{}.Attribute();
    }
  }

  // Meant to be called once, since nothing resets the cursor or position. The first fault ends the
  // import, and the half-painted image is zeroed so that it cannot pass for a result.
  ImportResult Run() {
    try {
      while (pos_ < text_.size()) Step();
    } catch (const Fault& f) {
      result_.error = "line " + std::to_string(row_ + 1) + ": " + f.message;
      result_.image = {};
    }
    return result_;
  }

 private:
  void Step() {
    const std::uint8_t b = text_[pos_];
    // Escapes, line ends and tabs come before the encoding test, so they work alike in both
    // encodings. In code page 437 text each remaining byte is a glyph, even one such as 0x01 that
    // is refused in UTF-8 text.
    if (b == kEsc) return Escape();
    if (b == '\n') {
      ++pos_;
      ++row_;
      column_ = 0;
      return;
    }
    if (b == '\r') {
      ++pos_;
      column_ = 0;
      return;
    }
    if (b == '\t') {
      ++pos_;
      // From column 3 the next stop is (3 / 8 + 1) * 8 = 8, so five blanks are written; from
      // column 8 it is 16.
      const int next = (column_ / kTabStop + 1) * kTabStop;
      while (column_ < next) Put(' ');
      return;
    }
    if (encoding_ == TextEncoding::CodePage437) {
      ++pos_;
      return Put(b);
    }
    if (b < 0x20 || b == 0x7F) throw Fault{"the control byte 0x" + Hex(b) + " has no place in a screen"};
    const char32_t c = DecodeUtf8();
    if (c < 0x80) return Put(static_cast<std::uint8_t>(c));
    // Checked before the glyph lookup, so that these characters neither move the cursor nor count
    // as replaced.
    if (InRanges(c, kZeroWidth)) return;
    if (c == 0xA0) return Put(' ');  // a no-break space is a blank on screen
    if (const std::optional<std::uint8_t> byte = slidaroo::UnicodeToCodePage437(c)) return Put(*byte);
    ++result_.replaced;
    Put('?');
    if (InRanges(c, kWide)) Put(' ');
  }

  // The UTF-8 character at pos_, which moves past it.
  char32_t DecodeUtf8() {
    const std::uint8_t lead = text_[pos_];
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // The smallest code point each length may carry. Anything below it is an overlong form, such
    // as C0 80 for 0, and is refused.
    static constexpr std::array<char32_t, 5> kLeast = {0, 0, 0x80, 0x800, 0x10000};
    auto broken = [&] { return Fault{"broken UTF-8 (for code page 437 bytes, use --cp437)"}; };
    if (length == 0 || pos_ + static_cast<std::size_t>(length) > text_.size()) throw broken();
    // The mask strips the length bits from the lead byte: for C3 A9 it leaves 3, and (3 << 6) |
    // 0x29 gives 0xE9.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const std::uint8_t next = text_[pos_ + static_cast<std::size_t>(k)];
      if ((next & 0xC0) != 0x80) throw broken();
      c = (c << 6) | (next & 0x3F);
    }
    if (c < kLeast[static_cast<std::size_t>(length)] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) throw broken();
    pos_ += static_cast<std::size_t>(length);
    return c;
  }

  // Pre: text_[pos_] is ESC.
  void Escape() {
    ++pos_;
    if (pos_ >= text_.size()) throw Fault{"the text ends inside an escape sequence"};
    const std::uint8_t kind = text_[pos_++];
    if (kind == ']') return SkipOsc();
    if (kind != '[') throw Fault{"the sequence ESC " + Printable(kind) + " is not a colour sequence"};
    // CSI: parameter bytes 0x30-0x3F, intermediate bytes 0x20-0x2F, one final byte 0x40-0x7E.
    const std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] >= 0x30 && text_[pos_] <= 0x3F) ++pos_;
    const std::size_t paramsEnd = pos_;
    while (pos_ < text_.size() && text_[pos_] >= 0x20 && text_[pos_] <= 0x2F) ++pos_;
    if (pos_ >= text_.size()) throw Fault{"the text ends inside an escape sequence"};
    const std::uint8_t final = text_[pos_++];
    if (final < 0x40 || final > 0x7E) throw Fault{"a broken escape sequence"};
    const std::string sequence(text_.begin() + static_cast<std::ptrdiff_t>(start),
                               text_.begin() + static_cast<std::ptrdiff_t>(pos_));
    // A sequence with intermediate bytes is refused below, so its parameters are not parsed and -1
    // takes their place. Params itself throws on a byte such as the ? in ESC [ ? 25 l.
    const std::vector<int> params =
        paramsEnd == pos_ - 1 ? Params(start, paramsEnd, sequence) : std::vector<int>{-1};
    // K is accepted only in its erase-to-the-end form; ESC [ 1 K and ESC [ 2 K are faults.
    const bool known = final == 'm' || final == 'C' || (final == 'K' && (params.empty() || params == std::vector<int>{0}));
    if (paramsEnd != pos_ - 1 || !known)
      throw Fault{"the sequence ESC [" + Shown(sequence) +
                  " is not a colour sequence (only ESC [ ... m, ESC [ n C and ESC [ K are)"};
    if (final == 'm') return ApplySgr(params, rendition_);
    if (final == 'K') return EraseToLineEnd();  // EL - ECMA-48 8.3.41, as grep --color writes it
    const int count = params.empty() || params[0] == 0 ? 1 : params[0];
    // keepCell moves the cursor without touching the cells it passes. The column test stops the
    // loop just past the edge, so a huge count costs little, and a visible character written there
    // still faults.
    for (int k = 0; k < count && column_ <= kImageColumns; ++k) Put(' ', /*keepCell=*/true);
  }

  // Blanks in the current rendition from the cursor to the end of the row; the cursor stays.
  void EraseToLineEnd() {
    // Rows below the screen have no cells, so an offset for them would fall outside the image.
    if (row_ >= kImageRows) return;
    for (int column = column_; column < kImageColumns; ++column) {
      const auto at = static_cast<std::size_t>(ImageOffset(row_, column));
      result_.image[at] = ' ';
      result_.image[at + 1] = rendition_.Attribute();
    }
  }

  // An empty field counts as 0: no bytes give an empty list, "1;31" gives 1 and 31, and "1;" gives
  // 1 and 0.
  std::vector<int> Params(std::size_t start, std::size_t end, const std::string& sequence) {
    std::vector<int> params;
    int value = 0;
    bool any = false;
    for (std::size_t k = start; k < end; ++k) {
      const std::uint8_t c = text_[k];
      if (c == ';' || c == ':') {
        params.push_back(value);
        value = 0;
        any = false;
      } else if (c >= '0' && c <= '9') {
        // The cap keeps the multiplication within int however many digits follow, and it is still
        // above every code and colour level that ApplySgr accepts.
        value = std::min(value * 10 + (c - '0'), 100000);
        any = true;
      } else {
        throw Fault{"the sequence ESC [" + Shown(sequence) + " is not a colour sequence"};
      }
    }
    if (any || !params.empty()) params.push_back(value);
    return params;
  }

  // An operating system command (a window title, a hyperlink): it ends at BEL or ESC \.
  void SkipOsc() {
    while (pos_ < text_.size()) {
      const std::uint8_t c = text_[pos_++];
      if (c == 0x07) return;
      // An ESC without a backslash after it is passed over as part of the string.
      if (c == kEsc && pos_ < text_.size() && text_[pos_] == '\\') {
        ++pos_;
        return;
      }
    }
    throw Fault{"the text ends inside an operating system command (ESC ])"};
  }

  static std::string Printable(std::uint8_t c) {
    return c >= 0x21 && c <= 0x7E ? std::string(1, static_cast<char>(c)) : "0x" + Hex(c);
  }

  // Writes a character at the cursor; past the screen only blanks may go.
  void Put(std::uint8_t character, bool keepCell = false) {
    // Being off the screen is no fault until a visible character lands there: a newline after row
    // 25 or blank padding past column 80 is harmless. The cursor does not wrap; the column just
    // keeps counting until a line end or carriage return.
    if (row_ >= kImageRows || column_ >= kImageColumns) {
      if (character != ' ') {
        if (row_ >= kImageRows) throw Fault{"text below row 25: a screen has 25 rows"};
        throw Fault{"text beyond column 80: a screen has 80 columns"};
      }
      ++column_;
      return;
    }
    const auto at = static_cast<std::size_t>(ImageOffset(row_, column_));
    if (!keepCell) {
      result_.image[at] = character;
      result_.image[at + 1] = rendition_.Attribute();
    }
    ++column_;
  }

  std::span<const std::uint8_t> text_;
  TextEncoding encoding_;
  ImportResult result_;
  Rendition rendition_;
  std::size_t pos_ = 0;
  int row_ = 0, column_ = 0;
};

}  // namespace

ImportResult ImportAnsiText(std::span<const std::uint8_t> text, TextEncoding encoding) {
  return Importer(text, encoding).Run();
}

}  // namespace slidekit
