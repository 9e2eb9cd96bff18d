#include "import/ansi_import.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <span>
#include <utility>
#include <vector>

#include "console/code_page_437.h"
#include "console/cell_look.h"
#include "console/pc_palette.h"
#include "kit/near_glyphs.h"
#include "kit/tool_messages.h"
#include "import/sauce_record.h"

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
  bool underline = false;  // no PC colour shows it: dropped, with a warning

  std::uint8_t Attribute() const {
    std::uint8_t fg = foreground, bg = background;
    if (bold && fg < 8) fg = static_cast<std::uint8_t>(fg | 8);
    if (reverse) std::swap(fg, bg);
    return static_cast<std::uint8_t>(((bg & 7) << 4) | (fg & 15) | (blink ? 0x80 : 0));
  }
  // What erasing leaves: blanks in the colours alone, without bold, reverse or
  // blink, as a terminal erases.
  std::uint8_t ErasedAttribute() const { return static_cast<std::uint8_t>(((background & 7) << 4) | (foreground & 15)); }
};

// Pre: the parameters of one "ESC [ ... m".
void ApplySgr(const std::vector<int>& params, Rendition& r) {
  const std::vector<int> p = params.empty() ? std::vector<int>{0} : params;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const int n = p[i];
    if (n == 0) r = Rendition{};
    else if (n == 1) r.bold = true;
    else if (n == 22) r.bold = false;
    else if (n == 5 || n == 6) r.blink = true;
    else if (n == 25) r.blink = false;
    else if (n == 4 || n == 21) r.underline = true;
    else if (n == 24) r.underline = false;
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
      if (i + 2 < p.size() && p[i + 1] == 5 && p[i + 2] >= 0 && p[i + 2] < 16) {
        // The sixteen colours by number: as 30-37 and 90-97 (40-47 and
        // 100-107) write them, not by the shade the palette gives them.
        const int index = p[i + 2];
        i += 2;
        if (n == 38) r.foreground = static_cast<std::uint8_t>(PcOfAnsi(index & 7) + (index & 8));
        else r.background = PcOfAnsi(index & 7);
        continue;
      } else if (i + 2 < p.size() && p[i + 1] == 5 && p[i + 2] >= 0 && p[i + 2] <= 255) {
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

// Whether the bytes are well-formed UTF-8 throughout.
bool IsUtf8(std::span<const std::uint8_t> text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::uint8_t lead = text[i];
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      if ((text[i + k] & 0xC0) != 0x80) return false;
      c = (c << 6) | (text[i + k] & 0x3F);
    }
    static constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
    i += length;
  }
  return true;
}

class Importer {
 public:
  Importer(std::span<const std::uint8_t> text, const ImportOptions& options) : options_(options) {
    const SauceSplit split = SplitSauce(text);
    text_ = split.content;
    if (options_.art) {
      // Text art is drawn on an 80-column screen, which wraps; in code page
      // 437 bytes, as on the PC, unless it is UTF-8 throughout.
      if (options_.encoding == TextEncoding::Utf8 && !IsUtf8(text_)) options_.encoding = TextEncoding::CodePage437;
      wrap_ = true;
    }
    if (split.record) {
      // Art with a record was drawn on a screen of its width, which wraps.
      result_.sauce = true;
      result_.iceColours = split.record->iceColours;
      options_.encoding = TextEncoding::CodePage437;
      width_ = split.record->width > 0 ? split.record->width : kImageColumns;
      wrap_ = true;
      recordRows_ = split.record->lines;
    }
    // A byte-order mark that editors put at the start of a UTF-8 file marks
    // the encoding and is no character of the screen.
    static constexpr std::uint8_t kByteOrderMark[] = {0xEF, 0xBB, 0xBF};
    if (options_.encoding == TextEncoding::Utf8 && text_.size() >= 3 && std::equal(text_.begin(), text_.begin() + 3, kByteOrderMark))
      pos_ = 3;
    Grow(kImageRows - 1);
  }

  ImportResult Run() {
    try {
      while (pos_ < text_.size() && text_[pos_] != kEndOfFileByte) Step();
    } catch (const Fault& f) {
      result_.error = "line " + std::to_string(1 + std::count(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(
                                                                                  std::min(pos_, text_.size())), '\n')) +
                      ": " + f.message;
      result_.image = {};
      return result_;
    }
    if (options_.tall) {
      // As high as it was drawn, or as its record says when that is more.
      result_.rows = std::min(std::max(drawnRows_, recordRows_), kMaxArtRows);
      Grow(result_.rows - 1);
      canvas_.resize(static_cast<std::size_t>(result_.rows) * kRowBytes);
      result_.cells = std::move(canvas_);
      result_.image = ArtScreen(result_, 0);
    } else {
      result_.rows = kImageRows;
      std::copy_n(canvas_.begin(), result_.image.size(), result_.image.begin());
    }
    return result_;
  }

 private:
  // The cursor never goes further than this, so that no count can overflow.
  static constexpr int kFar = 1 << 20;
  static constexpr std::size_t kRowBytes = 2 * kImageColumns;

  // The rows that text may take: a screen's, or tall art's.
  int RowLimit() const { return options_.tall ? kMaxArtRows : kImageRows; }
  // The first of the 25 rows that erasing in display covers: the screen's,
  // or in tall art the 25 down to the lowest it has drawn on, as a terminal
  // shows the last rows it has scrolled to.
  int ScreenTop() const { return options_.tall ? std::max(0, drawnRows_ - kImageRows) : 0; }
  int CanvasRows() const { return static_cast<int>(canvas_.size() / kRowBytes); }
  // Blank rows down to `row` (less than RowLimit()).
  void Grow(int row) {
    if (row < CanvasRows()) return;
    const std::size_t old = canvas_.size();
    canvas_.resize(static_cast<std::size_t>(row + 1) * kRowBytes);
    for (std::size_t i = old; i < canvas_.size(); i += 2) {
      canvas_[i] = ' ';
      canvas_[i + 1] = Rendition{}.Attribute();
    }
  }
  // Makes room for drawing on `row`, which the art then reaches down to.
  void DrawOn(int row) {
    Grow(row);
    drawnRows_ = std::max(drawnRows_, row + 1);
  }

  void Step() {
    const std::uint8_t b = text_[pos_];
    if (b < 0x80) lastDrawn_.reset();  // a mark accents only the character just before it
    if (b == kEsc) return Escape();
    if (b == '\n') {
      ++pos_;
      row_ = std::min(row_ + 1, kFar);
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
      const int next = std::min((Column() / kTabStop + 1) * kTabStop, wrap_ ? Width() : kFar);
      while (column_ < next) Put(' ');
      return;
    }
    if (options_.encoding == TextEncoding::CodePage437) {
      ++pos_;
      return Put(b);
    }
    if (b < 0x20 || b == 0x7F) throw Fault{"the control byte 0x" + Hex(b) + " has no place in a screen"};
    const char32_t c = DecodeUtf8();
    if (c < 0x80) return Put(static_cast<std::uint8_t>(c));
    if (InRanges(c, kZeroWidth)) {
      // A combining mark accents the letter just drawn when the page has
      // the accented letter.
      if (lastDrawn_)
        if (const std::optional<std::uint8_t> marked = GlyphWithMark(canvas_[*lastDrawn_], c)) canvas_[*lastDrawn_] = *marked;
      return;
    }
    if (c == 0xA0) return Put(' ');  // a no-break space is a blank on screen
    if (const std::optional<std::uint8_t> byte = GlyphFor(c)) return Put(*byte);
    ++result_.replaced;
    Put('?');
    if (InRanges(c, kWide)) Put(' ');
  }

  // The UTF-8 character at pos_, which moves past it.
  char32_t DecodeUtf8() {
    const std::uint8_t lead = text_[pos_];
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    static constexpr std::array<char32_t, 5> kLeast = {0, 0, 0x80, 0x800, 0x10000};
    auto broken = [&] { return Fault{"broken UTF-8 (for code page 437 bytes, use --cp437)"}; };
    if (length == 0 || pos_ + static_cast<std::size_t>(length) > text_.size()) throw broken();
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
    if (kind == '7') return SaveCursor(/*withRendition=*/true);
    if (kind == '8') return RestoreCursor(/*withRendition=*/true);
    if (kind != '[')
      throw Fault{"the sequence ESC " + Printable(kind) + " is not one a screen can take" + std::string(kKnown)};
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
    const auto refuse = [&] {
      return Fault{"the sequence ESC [" + Shown(sequence) + " is not one a screen can take" + std::string(kKnown)};
    };
    if (paramsEnd != pos_ - 1) throw refuse();  // intermediate bytes: no sequence of ours
    const bool privateMode = paramsEnd > start && text_[start] == '?';
    const std::vector<int> params = Params(privateMode ? start + 1 : start, paramsEnd, refuse);
    if (privateMode) return PrivateMode(final, params, refuse);
    const int n = params.empty() || params[0] <= 0 ? 1 : params[0];  // a count or a 1-based place
    const int second = params.size() < 2 || params[1] <= 0 ? 1 : params[1];
    const int mode = params.empty() ? 0 : params[0];
    if (final == 't') return ArtColour(params, refuse);
    if (final != 'm' && params.size() > (final == 'H' || final == 'f' ? 2u : 1u)) throw refuse();
    switch (final) {
      case 'm': return ApplySgr(params, rendition_);
      case 'A': row_ = std::max(0, row_ - n); return;                                    // CUU
      case 'B': row_ = std::min(row_ + n, kFar); return;                                 // CUD
      case 'C': column_ = std::min(Column() + n, RightmostColumn()); return;             // CUF
      case 'D': column_ = std::max(0, Column() - n); return;                             // CUB
      case 'E': row_ = std::min(row_ + n, kFar), column_ = 0; return;                    // CNL
      case 'F': row_ = std::max(0, row_ - n), column_ = 0; return;                       // CPL
      case 'G': case '`': column_ = std::min(n - 1, RightmostColumn()); return;          // CHA, HPA
      case 'd': row_ = std::min(n - 1, kFar); return;                                    // VPA
      case 'H': case 'f':                                                                // CUP, HVP
        row_ = std::min(n - 1, kFar);
        column_ = std::min(second - 1, RightmostColumn());
        return;
      case 'J':                                                                          // ED
        if (mode < 0 || mode > 3) throw refuse();
        return EraseInDisplay(mode);
      case 'K':                                                                          // EL
        if (mode < 0 || mode > 2) throw refuse();
        return EraseInLine(mode);
      case 's':
        if (!params.empty()) throw refuse();
        return SaveCursor(/*withRendition=*/false);
      case 'u':
        if (!params.empty()) throw refuse();
        return RestoreCursor(/*withRendition=*/false);
      default:
        throw refuse();
    }
  }

  static constexpr std::string_view kKnown =
      " (colours, cursor moves, cursor save and restore, and erasing are)";

  // ESC [ ? 7 h / l turns wrapping at the line's end on and off; ESC [ ? 25 h
  // / l shows or hides the cursor, which a screen file does not keep; ESC [ ?
  // 33 h, as text-art viewers take it, says that blinking means a bright
  // background (iCE colours), as a SAUCE record's flag does.
  template <typename Refuse>
  void PrivateMode(std::uint8_t final, const std::vector<int>& params, const Refuse& refuse) {
    if ((final != 'h' && final != 'l') || params.empty()) throw refuse();
    for (const int p : params) {
      if (p == 7) wrap_ = final == 'h';
      else if (p == 33) result_.iceColours = result_.iceColours || final == 'h';
      else if (p != 25) throw refuse();
    }
  }

  // ESC [ 0 ; R ; G ; B t sets the background, ESC [ 1 ; R ; G ; B t the
  // foreground, to a 24-bit colour, as text-art editors write it.
  template <typename Refuse>
  void ArtColour(const std::vector<int>& params, const Refuse& refuse) {
    if (params.size() != 4 || (params[0] != 0 && params[0] != 1)) throw refuse();
    for (std::size_t k = 1; k < 4; ++k)
      if (params[k] < 0 || params[k] > 255) throw Fault{"a colour level outside 0-255"};
    const Rgb colour{static_cast<std::uint8_t>(params[1]), static_cast<std::uint8_t>(params[2]),
                     static_cast<std::uint8_t>(params[3])};
    if (params[0] == 1) rendition_.foreground = NearestPc(colour, 16);
    else rendition_.background = NearestPc(colour, 8);
  }

  // The line width that wrapping uses: the record's, else the screen's.
  int Width() const { return width_ > 0 ? width_ : kImageColumns; }
  // The furthest column the cursor can be moved to.
  int RightmostColumn() const { return wrap_ ? Width() - 1 : kFar; }
  // The cursor's column; just after the last column of a wrapping line, the
  // cursor still counts as on that last column, as in a terminal.
  int Column() const { return wrap_ ? std::min(column_, Width() - 1) : column_; }

  void SaveCursor(bool withRendition) {
    saved_ = {row_, column_, withRendition ? rendition_ : saved_.rendition};
  }
  void RestoreCursor(bool withRendition) {
    row_ = saved_.row;
    column_ = saved_.column;
    if (withRendition) rendition_ = saved_.rendition;
  }

  // Blanks in the current colours over the cells of row `row` from column
  // `from` up to but not including `to`, as far as they lie on the screen.
  void EraseCells(int row, int from, int to) {
    if (row < 0 || row >= RowLimit() || std::max(from, 0) >= std::min(to, kImageColumns)) return;
    DrawOn(row);
    for (int column = std::max(from, 0); column < std::min(to, kImageColumns); ++column) {
      const auto at = static_cast<std::size_t>(ImageOffset(row, column));
      canvas_[at] = ' ';
      canvas_[at + 1] = rendition_.ErasedAttribute();
    }
  }

  // 0 from the cursor to the line's end, 1 from its start to the cursor, 2 all of it.
  void EraseInLine(int mode) {
    if (mode == 0) EraseCells(row_, Column(), kImageColumns);
    if (mode == 1) EraseCells(row_, 0, Column() + 1);
    if (mode == 2) EraseCells(row_, 0, kImageColumns);
  }

  // 0 from the cursor to the screen's end, 1 from its start to the cursor,
  // 2 all of it (and the cursor goes home, as a PC's console driver does it),
  // 3 the lines scrolled off, which a screen file has none of. In tall art,
  // the screen is the 25 rows from ScreenTop(), and home is its top row.
  void EraseInDisplay(int mode) {
    const int top = ScreenTop(), bottom = top + kImageRows;
    if (mode == 0) {
      EraseInLine(0);
      for (int row = std::max(row_ + 1, top); row < bottom; ++row) EraseCells(row, 0, kImageColumns);
    } else if (mode == 1) {
      for (int row = top; row < std::min(row_, bottom); ++row) EraseCells(row, 0, kImageColumns);
      EraseInLine(1);
    } else if (mode == 2) {
      for (int row = top; row < bottom; ++row) EraseCells(row, 0, kImageColumns);
      row_ = top;
      column_ = 0;
    }
  }

  template <typename Refuse>
  std::vector<int> Params(std::size_t start, std::size_t end, const Refuse& refuse) {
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
        value = std::min(value * 10 + (c - '0'), 100000);
        any = true;
      } else {
        throw refuse();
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

  // Writes a character at the cursor; past the screen only blanks may go,
  // unless the screen is cropped from a larger picture.
  void Put(std::uint8_t character) {
    if (wrap_ && column_ >= Width()) {
      row_ = std::min(row_ + 1, kFar);
      column_ = 0;
    }
    if (row_ >= RowLimit() || column_ >= kImageColumns) {
      if (character != ' ' && !options_.crop) {
        const std::string crop = " (--crop keeps the top-left 80 x 25)";
        if (options_.tall && row_ >= RowLimit())
          throw Fault{"text below row " + std::to_string(kMaxArtRows) + ": art has " + std::to_string(kMaxArtRows) +
                      " rows at most"};
        if (row_ >= kImageRows) throw Fault{"text below row 25: a screen has 25 rows" + crop};
        throw Fault{"text beyond column 80: a screen has 80 columns" + crop};
      }
      column_ = std::min(column_ + 1, kFar);
      return;
    }
    DrawOn(row_);
    const auto at = static_cast<std::size_t>(ImageOffset(row_, column_));
    canvas_[at] = character;
    canvas_[at + 1] = rendition_.Attribute();
    lastDrawn_ = at;
    if (rendition_.underline && character != ' ') result_.underlineDropped = true;
    ++column_;
  }

  struct SavedCursor {
    int row = 0, column = 0;
    Rendition rendition;
  };

  std::span<const std::uint8_t> text_;
  std::optional<std::size_t> lastDrawn_;  // the cell of the character just drawn
  ImportOptions options_;
  ImportResult result_;
  Rendition rendition_;
  SavedCursor saved_;
  std::size_t pos_ = 0;
  int row_ = 0, column_ = 0;
  int width_ = 0;       // the record's line width; 0 without one
  int recordRows_ = 0;  // the record's height; 0 without one
  int drawnRows_ = 0;   // rows down to the last one drawn or erased on
  std::vector<std::uint8_t> canvas_;  // the cells drawn, kRowBytes a row
  bool wrap_ = false;   // text that reaches the line's end goes on at the next line's start
};

}  // namespace

ImportResult ImportAnsiText(std::span<const std::uint8_t> text, const ImportOptions& options) {
  return Importer(text, options).Run();
}

Image ArtScreen(const ImportResult& art, int firstRow) {
  Image image{};
  for (std::size_t i = 0; i < image.size(); i += 2) {
    image[i] = ' ';
    image[i + 1] = Rendition{}.Attribute();
  }
  const std::size_t rowBytes = 2 * kImageColumns;
  const std::size_t from = static_cast<std::size_t>(std::max(firstRow, 0)) * rowBytes;
  if (from < art.cells.size())
    std::copy_n(art.cells.begin() + static_cast<std::ptrdiff_t>(from), std::min(image.size(), art.cells.size() - from),
                image.begin());
  return image;
}

ImportResult ImportAnsiText(std::span<const std::uint8_t> text, TextEncoding encoding) {
  return ImportAnsiText(text, ImportOptions{encoding, false});
}

}  // namespace slidekit
