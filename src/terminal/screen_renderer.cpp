#include "terminal/screen_renderer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "console/code_page_437.h"
#include "terminal/colour_sequences.h"
#include "terminal/content_print.h"
#include "terminal/update_bytes.h"

namespace slidaroo {

namespace {

Pen TerminalDefaultPen() {
  Pen pen;
  pen.terminalDefault = true;
  return pen;
}

// A cell that a viewer would not tell from an empty one: a blank glyph on
// black, without effects.
bool ShowsNothing(const CellLook& look) {
  return IsBlankGlyph(look.glyph) && !look.pen.reverse && !look.pen.underline && (look.pen.terminalDefault || look.pen.background == 0);
}

std::string Number(int n) { return std::to_string(n); }

// CSI, a number and the final byte, as ECH, REP and CHA are written.
void AppendSequence(UpdateBytes& out, int n, char final) {
  out.Add("\x1b[");
  out.AddNumber(n);
  out.Add(final);
}

// A blank that an erase in this look's background draws exactly.
bool Erasable(const CellLook& look) {
  return IsBlankGlyph(look.glyph) && !look.pen.reverse && !look.pen.underline && !look.pen.terminalDefault;
}

// How many decimal digits a count of cells or a row or column number has.
int Digits(int n) { return n < 10 ? 1 : n < 100 ? 2 : n < 1000 ? 3 : static_cast<int>(std::to_string(n).size()); }

// The UTF-8 of every glyph, looked up once (the renderer asks for one a cell),
// as four bytes that are copied as one, and how many of them count.
struct GlyphCode {
  char bytes[4] = {};
  std::uint8_t size = 0;
};
const std::array<GlyphCode, 256> kGlyphCodes = [] {
  std::array<GlyphCode, 256> table{};
  for (std::size_t b = 0; b < 256; ++b) {
    const std::string_view utf8 = GlyphUtf8(static_cast<std::uint8_t>(b));
    table[b].size = static_cast<std::uint8_t>(utf8.size());
    for (std::size_t k = 0; k < utf8.size() && k < 4; ++k) table[b].bytes[k] = utf8[k];
  }
  return table;
}();

void AddGlyph(UpdateBytes& out, std::uint8_t glyph) { out.AddShort(kGlyphCodes[glyph].bytes, kGlyphCodes[glyph].size); }

std::size_t GlyphBytes(std::uint8_t glyph) { return kGlyphCodes[glyph].size; }

// The bytes of MoveTo's absolute move to a 0-based cell.
std::size_t MoveBytes(int row, int column) {
  std::size_t bytes = 3;  // CSI and the final H
  if (row != 0 || column != 0) bytes += static_cast<std::size_t>(Digits(row + 1));
  if (column != 0) bytes += 1 + static_cast<std::size_t>(Digits(column + 1));
  return bytes;
}

constexpr std::size_t kNever = ~std::size_t{0};

// A look's word: the glyph in bits 0-7, the pen's foreground in 8-15 and
// background in 16-23, bold, underline, reverse and the terminal's default
// colours in 24-27; then whether it is known at all (a front cell that is 0 is
// not), a blank that an erase in its background draws exactly (Erasable), and
// such a blank where colours show, which a viewer tells apart by its
// background alone.
constexpr std::uint32_t kKnown = std::uint32_t{1} << 28;
constexpr std::uint32_t kErasable = std::uint32_t{1} << 29;
constexpr std::uint32_t kBlankSight = std::uint32_t{1} << 30;
constexpr std::uint32_t kGlyphByte = 0xFF;
constexpr std::uint32_t kPenBytes = 0x0FFFFF00;  // the Pen, bits 8 to 27
constexpr std::uint32_t kBackgroundByte = std::uint32_t{0xFF} << 16;

std::uint32_t PackedLook(const CellLook& look) {
  const Pen& pen = look.pen;
  return std::uint32_t{look.glyph} | std::uint32_t{pen.foreground} << 8 | std::uint32_t{pen.background} << 16 |
         std::uint32_t{pen.bold} << 24 | std::uint32_t{pen.underline} << 25 | std::uint32_t{pen.reverse} << 26 |
         std::uint32_t{pen.terminalDefault} << 27;
}

CellLook LookOfWord(std::uint32_t word) {
  CellLook look;
  look.glyph = static_cast<std::uint8_t>(word & 0xFF);
  look.pen.foreground = static_cast<std::uint8_t>(word >> 8 & 0xFF);
  look.pen.background = static_cast<std::uint8_t>(word >> 16 & 0xFF);
  look.pen.bold = (word >> 24 & 1) != 0;
  look.pen.underline = (word >> 25 & 1) != 0;
  look.pen.reverse = (word >> 26 & 1) != 0;
  look.pen.terminalDefault = (word >> 27 & 1) != 0;
  return look;
}

// A pen's 20 bits as a look's word holds them (PackedLook without the glyph).
std::uint64_t PenKey(const Pen& pen) {
  return std::uint64_t{pen.foreground} | std::uint64_t{pen.background} << 8 | std::uint64_t{pen.bold} << 16 |
         std::uint64_t{pen.underline} << 17 | std::uint64_t{pen.reverse} << 18 | std::uint64_t{pen.terminalDefault} << 19;
}

// The bytes of AppendPenChange from `from` to `to`, made once for each pair
// met and copied from then on: a screen changes between a few pens over and
// over, and making the sequence costs far more than copying it.
std::string_view PenChangeBytes(const std::optional<Pen>& from, const Pen& to, ColourDepth depth) {
  struct Slot {
    std::uint64_t key = ~std::uint64_t{0};
    std::uint8_t size = 0;
    char bytes[55] = {};
  };
  thread_local std::array<Slot, 1024> slots;
  thread_local std::string made;
  const std::uint64_t key = (from ? PenKey(*from) | std::uint64_t{1} << 20 : 0) | PenKey(to) << 21 |
                            static_cast<std::uint64_t>(depth) << 42;
  Slot& slot = slots[static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> 54)];
  if (slot.key == key) return {slot.bytes, slot.size};
  made.clear();
  AppendPenChange(made, from, to, depth);
  if (made.size() > sizeof slot.bytes) return made;
  slot.key = key;
  slot.size = static_cast<std::uint8_t>(made.size());
  std::copy(made.begin(), made.end(), slot.bytes);
  return {slot.bytes, slot.size};
}

std::uint8_t GlyphOf(std::uint32_t word) { return static_cast<std::uint8_t>(word & kGlyphByte); }

// The pen and whether it is known: equal for two words exactly when the
// terminal needs no rendition change between them.
std::uint32_t PenPart(std::uint32_t word) { return word & (kPenBytes | kKnown); }

// What a viewer sees of a look: two looks look the same exactly when their
// sights are equal (the same look, or blanks on the same background, since a
// blank shows no foreground; on a monochrome display even a blank's
// brightness is kept exact). An unknown cell's sight is 0, like no look's.
std::uint32_t Sight(std::uint32_t word) {
  // Without a branch: the mask keeps every bit unless the blank bit is set.
  const std::uint32_t blank = 0 - ((word >> 30) & 1);
  return word & (~blank | (kKnown | kErasable | kBlankSight | kBackgroundByte));
}

// The look drawn for `look` with the rendition `pen` in force (a blank's
// word without its glyph): a blank whose only difference is its foreground
// keeps the rendition.
std::uint32_t KeptLook(std::uint32_t look, std::uint32_t pen) {
  if ((look & kBlankSight) && (pen & kBlankSight) && ((look ^ pen) & kBackgroundByte) == 0)
    return (look & ~kPenBytes) | (pen & kPenBytes);
  return look;
}

}  // namespace

ScreenRenderer::ScreenRenderer(ColourDepth depth, int rows, int columns, RendererFeatures features)
    : depth_(depth), features_(features), rows_(rows), columns_(columns) {
  // A look's glyph is the cell's character or a blank, by its attribute
  // alone: one look per attribute and phase tells both.
  for (int phase = 0; phase < 2; ++phase)
    for (int a = 0; a < 256; ++a) {
      const auto p = static_cast<std::size_t>(phase), i = static_cast<std::size_t>(a);
      const CellLook look = LookOf('A', static_cast<std::uint8_t>(a), depth_, phase == 1);
      blankWords_[p][i] = WordOf(CellLook{0x00, look.pen});
      glyphWords_[p][i] = WordOf(CellLook{0x00, look.pen}) & ~(kErasable | kBlankSight);
      attributeBlanks_[p][i] = look.glyph != 'A';
    }
  for (int a = 0; a < 256; ++a) {
    const auto i = static_cast<std::size_t>(a);
    // A blink changes the cell where the two phases' looks differ.
    const bool blinks = (a & 0x80) != 0;
    phasedAlways_[i] = blinks && (blankWords_[0][i] != blankWords_[1][i]);
    phasedUnlessSpace_[i] = blinks && attributeBlanks_[0][i] != attributeBlanks_[1][i];
  }
  userColoursWord_ = WordOf(CellLook{0x00, TerminalDefaultPen()});
}

ScreenRenderer::LookWord ScreenRenderer::WordOf(const CellLook& look) const {
  LookWord word = PackedLook(look) | kKnown;
  if (Erasable(look)) word |= depth_ == ColourDepth::Monochrome ? kErasable : kErasable | kBlankSight;
  return word;
}

void ScreenRenderer::SetPen(const std::optional<Pen>& pen) {
  drawn_.pen = pen;
  drawn_.penWord = pen ? WordOf(CellLook{0x20, *pen}) & ~kGlyphByte : 0;
}

void ScreenRenderer::Resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  repaint_ = true;
}

// CUP - ECMA-48 8.3.21; the shorter forms leave out parameters of 1.
void ScreenRenderer::MoveTo(UpdateBytes& out, int row, int column) {
  drawn_.at = std::pair{row, column};
  out.Add("\x1b[");
  if (row != 0 || column != 0) out.AddNumber(row + 1);
  if (column != 0) {
    out.Add(';');
    out.AddNumber(column + 1);
  }
  out.Add('H');
}

// What lies outside the top-left 80x25 of a larger terminal, blanked in the
// terminal's default colours.
void ScreenRenderer::ClearOutside(UpdateBytes& out) {
  if (columns_ <= kScreenColumns && rows_ <= kScreenRows) return;
  const Pen plain = TerminalDefaultPen();
  ChangePen(out, plain);
  if (columns_ > kScreenColumns)
    for (int r = 0; r < std::min(rows_, kScreenRows); ++r) {
      MoveTo(out, r, kScreenColumns);
      out.Add("\x1b[K");  // EL
    }
  if (rows_ > kScreenRows) {
    MoveTo(out, kScreenRows, 0);
    out.Add("\x1b[J");  // ED
  }
}

void ScreenRenderer::ChangePen(UpdateBytes& out, const Pen& pen) {
  out.Add(PenChangeBytes(drawn_.pen, pen, depth_));
  SetPen(pen);
}

// Inline: it runs once for most cells drawn.
[[gnu::always_inline]] inline void ScreenRenderer::Put(UpdateBytes& out, int row, int column, LookWord look) {
  if (PenPart(look) != PenPart(drawn_.penWord)) ChangePen(out, LookOfWord(look).pen);
  // Autowrap off around the bottom-right cell, so that no terminal scrolls.
  const bool corner = row == rows_ - 1 && column == columns_ - 1 && !features_.onlyMovesAndRenditions;
  if (corner) out.Add("\x1b[?7l");
  AddGlyph(out, GlyphOf(look));
  if (corner) out.Add("\x1b[?7h");
  drawn_.front[static_cast<std::size_t>(row * kScreenColumns + column)] = look;
  if (column + 1 < columns_)
    drawn_.at = std::pair{row, column + 1};
  else
    drawn_.at.reset();
}

void ScreenRenderer::TakeRowLooks(const VideoMemory& video, int row) {
  if (looksTaken_[static_cast<std::size_t>(row)]) return;
  looksTaken_.set(static_cast<std::size_t>(row));
  const auto phase = static_cast<std::size_t>(blinkVisible_ ? 1 : 0);
  const auto& blankWords = blankWords_[phase];
  const auto& glyphWords = glyphWords_[phase];
  const auto& blanks = attributeBlanks_[phase];
  const int columns = std::min(columns_, kScreenColumns);
  const std::uint8_t* cells = video.bytes.data() + VideoMemory::Offset(row, 0);
  LookWord* looks = looks_.data() + row * kScreenColumns;
  const auto start = static_cast<std::size_t>(row * kScreenColumns);
  // Cells in the user's own colours are rare: most rows have none.
  const std::size_t user = video.userColours.FirstSetFrom(start);
  const bool anyUser = user < start + kScreenColumns;
  // The look of a cell (LookOf, from the tables).
  auto lookOf = [&](int c) {
    const std::uint8_t character = cells[2 * c], attribute = cells[2 * c + 1];
    const std::uint8_t glyph = blanks[attribute] ? std::uint8_t{0x20} : character;
    looks[c] = (IsBlankGlyph(glyph) ? blankWords[attribute] : glyphWords[attribute]) | glyph;
  };
  unsigned phasedBits = 0;
  for (int c = 0; c < columns; ++c) {
    lookOf(c);
    // Without branches: the table entries are 0 or 1.
    const std::uint8_t character = cells[2 * c], attribute = cells[2 * c + 1];
    phasedBits |= phasedAlways_[attribute] | (phasedUnlessSpace_[attribute] & static_cast<unsigned>(character != 0x20));
  }
  for (int c = columns; c < kScreenColumns; ++c) lookOf(c);
  // One in the user's own colours is drawn in the terminal's default colours
  // (SGR 0), so a light terminal keeps its light background where the
  // program cleared in the colours it found.
  if (anyUser)
    for (int c = 0; c < kScreenColumns; ++c)
      if (video.userColours.test(start + static_cast<std::size_t>(c))) looks[c] = userColoursWord_ | GlyphOf(looks[c]);
  rowPhased_[static_cast<std::size_t>(row)] = phasedBits != 0;
}

std::string ScreenRenderer::Update(VideoMemory& video, Cursor cursor, bool blinkVisible) {
  // Room for a few bytes a stored cell, so that a whole screen rarely grows it.
  const std::size_t room = repaint_ ? 8192 : 256 + 2 * video.touched.count();
  UpdateBytes out(room);
  blinkVisible_ = blinkVisible;
  looksTaken_.reset();
  const bool everything = repaint_;
  lastChoice_.reset();
  if (repaint_) {
    SetPen(std::nullopt);
    ChangePen(out, TerminalDefaultPen());
    out.Add("\x1b[H\x1b[2J");  // ED 2: the whole terminal
    drawn_.at = std::pair{0, 0};
    drawn_.front.fill(0);
    repaint_ = false;
    outsideCleared_ = true;
  }
  const bool wholeScreen = video.touched.all();
  written_ |= video.touched;
  if (!everything && (wholeScreen || (!outsideCleared_ && written_.all()))) {
    ClearOutside(out);
    outsideCleared_ = true;
  }

  // Most of the screen turning into blanks of one background: erasing the
  // whole terminal in that background first (ED 2 - ECMA-48 8.3.39) is tried
  // beside drawing without it, and the shorter kept.
  if (const auto blank = ErasePen(video, everything))
    DrawShorter(out, video, *blank, room);
  else
    DrawRows(out, video, everything, everything);
  video.touched.reset();

  // The terminal's cursor where the adapter's is; one waiting after column 80
  // stands at the start of the next row while there is one.
  const CursorCell at = ShownCursorCell(cursor, std::min(rows_, kScreenRows));
  const int row = std::clamp(at.row, 0, rows_ - 1);
  const int column = std::clamp(at.column, 0, columns_ - 1);
  if (!drawn_.at || *drawn_.at != std::pair{row, column}) MoveTo(out, row, column);
  return out.Take();
}

ScreenRenderer::State ScreenRenderer::Saved() const {
  State state;
  state.drawn = drawn_;
  state.written = written_;
  state.outsideCleared = outsideCleared_;
  state.rows = rows_;
  state.columns = columns_;
  return state;
}

bool ScreenRenderer::Holds(const State& state) const {
  return state.rows == rows_ && state.columns == columns_ && state.outsideCleared == outsideCleared_ &&
         state.written == written_ && state.drawn == drawn_;
}

std::uint64_t ScreenRenderer::StatePrint() const {
  std::uint64_t ignored;
  std::uint64_t print = ContentPrint(drawn_.front.data(), sizeof drawn_.front, ignored);
  print ^= std::uint64_t{drawn_.penWord} << 7 ^ static_cast<std::uint64_t>(drawn_.blinkRows.to_ulong()) << 17;
  if (drawn_.at) print ^= static_cast<std::uint64_t>(drawn_.at->first * 131 + drawn_.at->second + 1) << 43;
  return print ^ static_cast<std::uint64_t>(written_.count()) << 51;
}

void ScreenRenderer::Restore(const State& state, VideoMemory& video, bool blinkVisible) {
  drawn_ = state.drawn;
  written_ = state.written;
  outsideCleared_ = state.outsideCleared;
  blinkVisible_ = blinkVisible;
  // The looks kept are those of an earlier update: taken again when next used.
  looksTaken_.reset();
  lastChoice_.reset();
  video.touched.reset();
}

std::string ScreenRenderer::ScrollUp(int count) {
  const int rows = std::min(rows_, kScreenRows);
  if (count < 1 || count >= rows) return {};
  UpdateBytes out;
  // The rows brought in are blanks of the current background: on a terminal
  // that erases in colour, the PC's own blank (light grey on black), known
  // from then on; else the terminal's default, not known.
  const LookWord blank = blankWords_[1][0x07] | 0x20;
  ChangePen(out, features_.eraseInColour ? LookOfWord(blank).pen : TerminalDefaultPen());
  out.Add("\x1b[1;");  // DECSTBM: the region is the rows drawn
  out.AddNumber(rows);
  out.Add('r');
  MoveTo(out, rows - 1, 0);
  for (int i = 0; i < count; ++i) out.Add('\n');  // a line feed at the region's foot scrolls it
  out.Add("\x1b[r");                              // the whole terminal again; the cursor goes home
  drawn_.at.reset();
  auto& front = drawn_.front;
  const auto shift = static_cast<std::ptrdiff_t>(count * kScreenColumns);
  const auto end = front.begin() + static_cast<std::ptrdiff_t>(rows * kScreenColumns);
  std::move(front.begin() + shift, end, front.begin());
  std::fill(end - shift, end, features_.eraseInColour ? blank : 0);
  drawn_.blinkRows >>= static_cast<std::size_t>(count);
  return out.Take();
}

std::optional<Pen> ScreenRenderer::ErasePen(const VideoMemory& video, bool everything) {
  if (!features_.eraseInColour || everything || !written_.all() || video.touched.count() < kScreenCells / 4)
    return std::nullopt;
  for (int r = 0; r < kScreenRows; ++r) TakeRowLooks(video, r);
  std::array<int, 8> blanks{};
  std::array<LookWord, 8> pens{};
  for (std::size_t i = 0; i < kScreenCells; ++i) {
    const LookWord look = looks_[i];
    if (!(look & kErasable) || Sight(drawn_.front[i]) == Sight(look)) continue;
    const auto background = static_cast<std::size_t>((look >> 16) & 7);
    ++blanks[background];
    pens[background] = look;
  }
  const auto most = static_cast<std::size_t>(std::max_element(blanks.begin(), blanks.end()) - blanks.begin());
  if (blanks[most] >= kScreenCells / 4) return LookOfWord(pens[most]).pen;
  return std::nullopt;
}

void ScreenRenderer::DrawShorter(UpdateBytes& out, const VideoMemory& video, const Pen& blank, std::size_t room) {
  // Both drawings start from the same drawn state; the second is made on a
  // copy of it. The drawing without the erase goes first, and no further
  // than a lower bound of the length with it: where it ends before, it is
  // the shorter (or as long) and the erase is never drawn. Else the erase is
  // drawn, no further than the first drawing's length where that is known.
  const LookWord erasedWord = WordOf(CellLook{0x20, blank});
  const Drawn start = drawn_;
  const std::size_t erasedLeast = PenChangeBytes(start.pen, blank, depth_).size() + 4 + ErasedLeastBytes(erasedWord);  // the rendition and ED 2
  UpdateBytes plain(room), erased(room);
  auto drawErased = [&](std::size_t limit) {
    ChangePen(erased, blank);
    erased.Add("\x1b[2J");
    drawn_.front.fill(erasedWord);
    ClearOutside(erased);
    if (erased.size() < limit) DrawRows(erased, video, false, true, limit);
  };
  if (drawBothAlways_) {
    DrawRows(plain, video, false, false);
    Drawn drawnPlain = std::exchange(drawn_, start);
    drawErased(std::string::npos);
    lastChoice_ = EraseChoice{plain.size(), erased.size(), erasedLeast};
    if (erased.size() >= plain.size()) drawn_ = std::move(drawnPlain);
    out.Add(erased.size() < plain.size() ? erased.View() : plain.View());
    return;
  }
  const bool plainWhole = DrawRows(plain, video, false, false, erasedLeast + 1);
  if (plain.size() <= erasedLeast) {
    out.Add(plain.View());
    return;
  }
  // The drawing without the erase is at least as long as it went.
  Drawn drawnPlain = std::exchange(drawn_, start);
  drawErased(plainWhole ? plain.size() : std::string::npos);
  if (erased.size() < plain.size()) {
    out.Add(erased.View());
    return;
  }
  if (plainWhole) {
    drawn_ = std::move(drawnPlain);
    out.Add(plain.View());
    return;
  }
  // Stopped short of the erase's length: drawn again, no further than it.
  Drawn drawnErased = std::exchange(drawn_, start);
  UpdateBytes again(room);
  DrawRows(again, video, false, false, erased.size() + 1);
  if (again.size() > erased.size()) {
    drawn_ = std::move(drawnErased);
    out.Add(erased.View());
  } else {
    out.Add(again.View());
  }
}

std::size_t ScreenRenderer::ErasedLeastBytes(LookWord erasedWord) {
  const int rows = std::min(rows_, kScreenRows), columns = std::min(columns_, kScreenColumns);
  const LookWord erasedSight = Sight(erasedWord);
  const std::size_t erasedGlyph = GlyphBytes(GlyphOf(erasedWord));
  // The rendition in force, as a blank's word without its glyph. Every cell
  // to draw is drawn in the rendition KeepingPen gives it, in order, whatever
  // runs the drawing makes of them: the rendition changes are counted
  // exactly.
  LookWord pen = erasedWord & ~kGlyphByte;
  std::size_t bytes = 0;
  // The features, read once for every cell rather than through `this`.
  const bool onlyMoves = features_.onlyMovesAndRenditions, eraseInColour = features_.eraseInColour,
             repeat = features_.repeat;
  for (int r = 0; r < rows; ++r) {
    const LookWord* looks = looks_.data() + r * kScreenColumns;
    // The cells to draw of one sight that one run may cover (none between
    // them stops a run): a glyph each, or at least one run of them.
    std::size_t groupGlyphs = 0, groupRun = 0;
    LookWord groupSight = 0;
    int previous = -1;  // the last cell to draw so far in this row
    int stop = -1;      // the first cell after it that ends a run of its sight, or -1
    // The bottom-right cell is always put on its own, between autowrap off
    // and on again unless only moves and renditions are sent: the column
    // where that costs 10 bytes more, or none.
    const int corner = r == rows_ - 1 && !onlyMoves ? columns_ - 1 : -1;
    for (int c = 0; c < columns; ++c) {
      const LookWord look = looks[c];
      const LookWord sight = Sight(look);
      if (sight == erasedSight) {
        // Shown already, and of another sight than any cell to draw: a run
        // stops here.
        if (previous >= 0 && stop < 0) stop = c;
        continue;
      }
      if (previous < 0) {
        bytes += MoveBytes(r, c);  // every row's drawing starts with an absolute move
      } else if (stop >= 0) {
        // A run cannot reach this cell: the cursor skips to it from `stop`
        // or before, by CHA (or an absolute move), or by writing the erased
        // cells between again where they show in the rendition in force and
        // that is shorter.
        const std::size_t move =
            onlyMoves ? MoveBytes(r, c) : 3 + static_cast<std::size_t>(Digits(c + 1));
        bytes += PenPart(erasedWord) == PenPart(pen) ? std::min(move, static_cast<std::size_t>(c - stop) * erasedGlyph) : move;
      }
      if (previous < 0 || stop >= 0 || sight != groupSight) {
        bytes += std::min(groupGlyphs, groupRun);
        groupGlyphs = 0;
        groupSight = sight;
        // One run: an erase of at least "CSI n X", or a glyph and a repeat
        // of at least "CSI n b".
        groupRun = eraseInColour && (look & kErasable) ? 4 : kNever;
      }
      const std::size_t glyph = GlyphBytes(GlyphOf(look));
      groupGlyphs += glyph;
      if (repeat) groupRun = std::min(groupRun, glyph + 4);
      if (c == corner) bytes += 10;
      const LookWord drawn = KeptLook(look, pen);
      if (PenPart(drawn) != PenPart(pen)) {
        const Pen to = LookOfWord(drawn).pen;
        bytes += PenChangeBytes(LookOfWord(pen).pen, to, depth_).size();
        pen = WordOf(CellLook{0x20, to}) & ~kGlyphByte;
      }
      previous = c;
      stop = -1;
    }
    bytes += std::min(groupGlyphs, groupRun);
  }
  return bytes;
}

bool ScreenRenderer::DrawRows(UpdateBytes& out, const VideoMemory& video, bool everything, bool scanAll,
                              std::size_t limit) {
  const int rows = std::min(rows_, kScreenRows), columns = std::min(columns_, kScreenColumns);
  int r = 0;
  for (; r < rows && out.size() < limit; ++r) {
    const auto row = static_cast<std::size_t>(r), start = row * kScreenColumns;
    // A row without stores and without blinking cells shows what it showed:
    // a blink edge costs only the rows that blink. The first stored cell is
    // found a word at a time: at a blink edge nothing is stored and every
    // row is passed over.
    if (!scanAll && !drawn_.blinkRows[row] && video.touched.FirstSetFrom(start) >= start + static_cast<std::size_t>(columns))
      continue;
    TakeRowLooks(video, r);
    drawn_.blinkRows[row] = rowPhased_[row];
    DrawRow(out, r, CellsToDraw(video, r, everything));
  }
  return r == rows;
}

ScreenRenderer::RowBits ScreenRenderer::CellsToDraw(const VideoMemory& video, int row, bool everything) const {
  const auto columns = static_cast<std::size_t>(std::min(columns_, kScreenColumns));
  RowBits needed;
  if (everything) {
    for (std::size_t c = 0; c < columns; ++c) needed.set(c);
    return needed;
  }
  // A cell shown is drawn again where its sight differs; an unknown one
  // where it was stored into.
  const auto start = static_cast<std::size_t>(row * kScreenColumns);
  const LookWord* looks = looks_.data() + start;
  const LookWord* shown = drawn_.front.data() + start;
  // A word of bits at a time, kept in a register.
  std::array<std::uint64_t, 2> words{};
  for (std::size_t k = 0; k < 2; ++k) {
    std::uint64_t bits = 0;
    for (std::size_t c = 64 * k, end = std::min(columns, 64 * k + 64); c < end; ++c) {
      // A cell that shows exactly its look (most of a screen that stays)
      // is passed at once: a look is never 0, as an unknown cell is.
      const LookWord cell = shown[c], look = looks[c];
      if (cell == look) continue;
      const bool need = (cell & kKnown) ? Sight(cell) != Sight(look) : video.touched.test(start + c);
      bits |= std::uint64_t{need} << (c - 64 * k);
    }
    words[k] = bits;
  }
  return RowBits::FromWords(words);
}

void ScreenRenderer::DrawRow(UpdateBytes& out, int row, const RowBits& needed) {
  const int columns = std::min(columns_, kScreenColumns);
  Run run;
  int next = -1;  // the column the terminal's cursor stands at in this row
  for (int c = static_cast<int>(needed.FirstSetFrom(0)); c < columns;
       c = static_cast<int>(needed.FirstSetFrom(static_cast<std::size_t>(c + 1)))) {
    const LookWord look = KeepingPen(looks_[static_cast<std::size_t>(row * kScreenColumns + c)]);
    if (next < 0)
      MoveTo(out, row, c);  // every row's update starts with an absolute move
    else if (c != next)
      Skip(out, row, next, c);
    const auto [cells, cursor] = DrawFrom(out, row, c, look, needed, run);
    next = cursor;
    c += cells - 1;
  }
}

void ScreenRenderer::Skip(UpdateBytes& out, int row, int from, int to) {
  // A short gap of cells already shown in the current rendition costs fewer
  // bytes written again than skipped.
  const LookWord* shown = drawn_.front.data() + row * kScreenColumns;
  const bool absolute = features_.onlyMovesAndRenditions;
  const std::size_t skip = absolute ? 4 + static_cast<std::size_t>(Digits(row + 1) + Digits(to + 1))
                                    : 3 + static_cast<std::size_t>(Digits(to + 1));  // CHA - ECMA-48 8.3.9
  std::size_t again = 0;
  for (int g = from; g < to && again < skip; ++g) {
    if (!(shown[g] & kKnown) || PenPart(shown[g]) != PenPart(drawn_.penWord)) {
      again = skip;
      break;
    }
    again += GlyphBytes(GlyphOf(shown[g]));
  }
  if (again < skip) {
    for (int g = from; g < to; ++g) AddGlyph(out, GlyphOf(shown[g]));
  } else if (absolute) {
    MoveTo(out, row, to);
  } else {
    AppendSequence(out, to + 1, 'G');
    drawn_.at = std::pair{row, to};
  }
}

ScreenRenderer::LookWord ScreenRenderer::KeepingPen(LookWord look) const { return KeptLook(look, drawn_.penWord); }

int ScreenRenderer::RunLength(int row, int column, LookWord look, const RowBits& needed, Run& run) const {
  const LookWord sight = Sight(look);
  if (column >= run.end || sight != run.sight) {
    // Cells of the same sight that need drawing or already show it may be
    // drawn again; the bottom-right cell is left to Put, which keeps the
    // terminal from scrolling.
    const int columns = std::min(columns_, kScreenColumns);
    const int last = row == rows_ - 1 ? std::min(columns, columns_ - 1) : columns;
    const LookWord* looks = looks_.data() + row * kScreenColumns;
    const LookWord* shown = drawn_.front.data() + row * kScreenColumns;
    int k = column + 1;
    while (k < last && Sight(looks[k]) == sight && ((shown[k] & kKnown) || needed.test(static_cast<std::size_t>(k)))) ++k;
    run = {k, sight};
  }
  int n = run.end - column;
  // Terminals built on libvterm take a repeat that stops just before the
  // last column as reaching it, and wrap the next glyph: such a run ends one
  // sooner.
  if (features_.repeat && n > 1 && column + n == columns_ - 1) --n;
  return n;
}

std::pair<int, int> ScreenRenderer::DrawFrom(UpdateBytes& out, int row, int column, LookWord look,
                                             const RowBits& needed, Run& run) {
  // A run of one look: the glyph and a repeat, or an erase, where the
  // terminal has them and they are shorter. Only then does its length matter.
  const bool erasable = features_.eraseInColour && (look & kErasable);
  if (!features_.repeat && !erasable) {
    Put(out, row, column, look);
    return {1, column + 1};
  }
  // Most cells of text end their run at once: where the next cell cannot
  // continue it, the run is this cell alone (as RunLength finds it, without
  // its call).
  const LookWord sight = Sight(look);
  if (column >= run.end || sight != run.sight) {
    const int k = column + 1;
    const int last = row == rows_ - 1 ? std::min(kScreenColumns, columns_ - 1) : std::min(columns_, kScreenColumns);
    const auto at = static_cast<std::size_t>(row * kScreenColumns + k);
    if (k >= last || Sight(looks_[at]) != sight || !((drawn_.front[at] & kKnown) || needed.test(static_cast<std::size_t>(k)))) {
      // One glyph costs no more than a repeat or an erase of one cell.
      run = {k, sight};
      Put(out, row, column, look);
      return {1, column + 1};
    }
  }
  const int n = RunLength(row, column, look, needed, run);
  const int glyphBytes = static_cast<int>(GlyphBytes(GlyphOf(look)));
  const int plain = n * glyphBytes;
  // A repeat costs at least its glyph and four bytes, an erase at least four:
  // where the glyphs cost no more, neither is reckoned.
  const int repeat = features_.repeat && plain > glyphBytes + 4 ? glyphBytes + 3 + Digits(n - 1) : plain;
  int erase = plain + 1;
  if (erasable && plain > 4)
    erase = 3 + Digits(n) + (needed.AnySetFrom(static_cast<std::size_t>(column + n)) ? 3 + Digits(column + n + 1) : 0);
  LookWord* shown = drawn_.front.data() + row * kScreenColumns;
  if (erase < std::min(plain, repeat)) {
    ChangePen(out, LookOfWord(look).pen);
    AppendSequence(out, n, 'X');  // ECH - ECMA-48 8.3.38; the cursor stays
    std::fill(shown + column, shown + column + n, look);
    drawn_.at = std::pair{row, column};
    return {n, column};
  }
  if (repeat < plain) {
    Put(out, row, column, look);
    AppendSequence(out, n - 1, 'b');  // REP - ECMA-48 8.3.103
    std::fill(shown + column + 1, shown + column + n, look);
    if (column + n < columns_)
      drawn_.at = std::pair{row, column + n};
    else
      drawn_.at.reset();
    return {n, column + n};
  }
  Put(out, row, column, look);
  return {1, column + 1};
}

std::string ScreenRenderer::PlaceAt(int row, int column) const {
  std::string s = "\x1b[0m";
  if (row <= rows_) {
    const int c = std::min(column, columns_);
    s += "\x1b[" + Number(row) + ";" + Number(c) + "H";
  } else {
    s += "\x1b[" + Number(rows_) + ";1H\r\n";  // the one scroll
  }
  return s;
}

std::string ScreenRenderer::EndAtCursor(Cursor cursor) const {
  if (cursor.column > kScreenColumns) return PlaceAt(cursor.row + 1, 1);
  return PlaceAt(cursor.row, cursor.column);
}

std::string ScreenRenderer::EndBelowDrawing() const {
  int lowest = 0;  // 1-based; 0 when nothing shows
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenColumns; ++c) {
      const LookWord cell = drawn_.front[static_cast<std::size_t>(r * kScreenColumns + c)];
      if ((cell & kKnown) && !ShowsNothing(LookOfWord(cell))) lowest = r + 1;
    }
  return PlaceAt(std::min(lowest, rows_) + 1, 1);
}

}  // namespace slidaroo
