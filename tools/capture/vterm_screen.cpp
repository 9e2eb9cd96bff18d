#include "capture/vterm_screen.h"

#include <vterm.h>

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "console/cell_look.h"
#include "console/code_page_437.h"
#include "console/pc_palette.h"
#include "kit/near_glyphs.h"

namespace slidekit {

namespace {

using slidaroo::Rgb;

constexpr std::uint8_t kBlankAttribute = 0x07;
constexpr std::uint8_t kBlinkBit = 0x80;
constexpr std::uint32_t kWideRightHalf = 0xFFFFFFFF;  // libvterm's mark for the cell after a wide character

VTermColor RgbColour(Rgb c) {
  VTermColor v;
  vterm_color_rgb(&v, c.r, c.g, c.b);
  return v;
}

// The nearest PC colour among the first `count` (8 for a background).
std::uint8_t NearestPc(Rgb colour, std::size_t count) {
  std::size_t best = 0;
  for (std::size_t c = 1; c < count; ++c)
    if (slidaroo::ColourDistance(colour, slidaroo::kPcPalette[c]) <
        slidaroo::ColourDistance(colour, slidaroo::kPcPalette[best]))
      best = c;
  return static_cast<std::uint8_t>(best);
}

// The PC colour of a cell's colour, as the ANSI import takes the same colour
// from a colour sequence: the 16 ANSI colours by their PC counterparts (a
// bright background as its dark form), others to the nearest.
std::uint8_t PcColour(const VTermColor& colour, bool background) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour)) return 7;
  if (VTERM_COLOR_IS_DEFAULT_BG(&colour)) return 0;
  if (VTERM_COLOR_IS_INDEXED(&colour)) {
    const int index = colour.indexed.idx;
    if (index < 8) return slidaroo::PcOfAnsi(index);
    if (index < 16)
      return background ? slidaroo::PcOfAnsi(index - 8) : static_cast<std::uint8_t>(slidaroo::PcOfAnsi(index - 8) + 8);
    return NearestPc(slidaroo::PaletteColour256(index), background ? 8 : 16);
  }
  return NearestPc({colour.rgb.red, colour.rgb.green, colour.rgb.blue}, background ? 8 : 16);
}

constexpr unsigned char kEsc = 0x1B, kCan = 0x18, kSub = 0x1A;
constexpr int kMaxSeparators = 15;  // 16 parameters
constexpr int kMaxParameter = 65535;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::size_t kMaxHeld = 16384;
constexpr std::size_t kMostFed = 1024;  // of a piece, before the guard

}  // namespace

// The states follow libvterm's parser where it matters: an ESC starts an
// escape anywhere (inside a string too), and controls, intermediates and
// more ESCs may come before the '[' that makes it a control sequence. A
// sequence goes to libvterm in one piece once it is complete (libvterm takes
// some differently when they come cut), text and controls outside one at once.
// Text is read as UTF-8 here, each character whole once its last byte has
// come, and what is no character (a cut one, an overlong form, a surrogate, a
// C1 control) becomes U+FFFD, so that libvterm only ever gets whole
// characters, however the bytes were cut.
std::string VtermInputGuard::Clean(std::string_view bytes) {
  std::string out;
  Clean(bytes, out);
  return out;
}

namespace {

bool Printable(char byte) { return byte >= 0x20 && byte < 0x7F; }

// The length of the control sequence at the start of `bytes` when it is
// whole and libvterm takes it as it is (ESC '[', at most 16 parameters of at
// most 65535, no leader or intermediate, a final byte that is no repeat);
// else 0, and the bytes go through the guard's states one by one.
std::size_t PlainSequence(std::string_view bytes) {
  if (bytes.size() < 3 || bytes[0] != '\x1b' || bytes[1] != '[') return 0;
  int separators = 0, value = 0;
  for (std::size_t i = 2; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      if (value > kMaxParameter) return 0;
    } else if (c == ';' || c == ':') {
      if (++separators > kMaxSeparators) return 0;
      value = 0;
    } else {
      return c >= 0x40 && c < 0x7F && c != 'b' ? i + 1 : 0;
    }
  }
  return 0;  // not whole yet
}

}  // namespace

void VtermInputGuard::Clean(std::string_view bytes, std::string& out) {
  out.reserve(out.size() + bytes.size() + 3);
  const auto emit = [&](std::string_view unit, bool glyph) {
    if (state_ == State::Text) {
      const std::size_t sequence = held_.size();  // the unit ends a sequence of so many bytes
      if (sequence > 0) afterWide_ = false;
      out += held_;
      held_.clear();
      // libvterm reads a run of text in the character set designated when
      // it starts with an ASCII byte, and as UTF-8 (ASCII taken as it is)
      // when it starts past ASCII, and a run goes on to the end of the
      // write: ASCII after a character past ASCII would read by where the
      // bytes were cut. A NUL, which libvterm passes over, ends the run, so
      // that ASCII is always read in the set designated.
      const auto first = static_cast<unsigned char>(unit[0]);
      const bool ascii = unit.size() == 1 && first < 0x80;
      if (afterWide_ && ascii && first >= 0x20 && first != 0x7F) out += '\0';
      afterWide_ = !ascii;
      out += unit;
      // A character past ASCII may be a combining mark: it stays with the glyphs before it.
      // (One that ends a sequence waits with it, so that the sequence goes on whole.)
      if (!glyph) EndTrail();
      else if (unit.size() == 1) StartTrail(1);
      else if (sequence > 0) StartTrail(sequence + unit.size());
      else if (CombinesInLibvterm(unit)) ExtendTrail(unit.size());
      else StartTrail(unit.size());
    } else {
      held_ += unit;
      if (held_.size() >= kMaxHeld) {  // a string without end: what came of it goes on
        out += held_;
        held_.clear();
        significantAt_ = kNoDigit;  // what was found in it has gone on as it was
        modeMarkCount_ = 0;
        EndTrail();
        afterWide_ = false;
      }
    }
  };
  // A device control string reaches libvterm only as one of the status
  // requests it answers well (others made it format its answer from what is
  // not there): the rest of its body is dropped.
  const auto endBody = [&] {
    if (!body_) return;
    static constexpr std::string_view kRequests[] = {"$qm", "$q q", "$q\"q", "$qr", "$qs"};
    for (const std::string_view request : kRequests)
      if (bodyBytes_ == request) held_ += bodyBytes_;
    body_ = false;
    bodyBytes_.clear();
  };
  // A parameter of DEC private modes ends: where it is 47, the old alternate
  // screen, is kept, so that it may go on as 1047 (the same switch without
  // the cursor saved) once 'h' or 'l' has ended the sequence.
  const auto endParameter = [&] {
    if (decModes_ && value_ == 47 && significantAt_ != kNoDigit) modeMarks_[modeMarkCount_++] = {significantAt_, false};
    significantAt_ = kNoDigit;
  };
  // One byte below 0x80, or one character (c is then 0x80).
  const auto step = [&](unsigned char c, std::string_view unit) {
    const bool glyph = state_ == State::Text && c >= 0x20 && c != 0x7F;  // not the end of a sequence
    const bool inSequence = state_ == State::Parameters || state_ == State::Intermediates;
    if (body_ && c != kEsc && c != kCan && c != kSub && c != 0x07) {
      if (bodyBytes_.size() < 8) bodyBytes_ += unit;
      return;
    }
    endBody();
    if (c == kEsc) {
      // Ends a sequence, or a string (with '\\' after it), and begins another.
      stringEscape_ = state_ == State::String || (state_ == State::Escape && stringEscape_);
      state_ = State::Escape;
    } else if (c == kCan || c == kSub) {
      state_ = State::Text;
    } else if (c < 0x20 || c == 0x7F) {
      // Between the ESC that may end a string and what follows, libvterm read
      // a control past the end of the string: it is dropped.
      if (state_ == State::Escape && stringEscape_) return;
      if (c == 0x07 && state_ == State::String) state_ = State::Text;  // BEL ends a string
      // Other controls are carried out, or passed over, inside a sequence too.
    } else if (state_ == State::Escape) {
      if (c == '[') {
        state_ = State::Parameters;
        separators_ = value_ = 0;
        parameters_ = dropping_ = leader_ = decModes_ = false;
        significantAt_ = kNoDigit;
        modeMarkCount_ = 0;
      } else if (c == ']' || c == 'P') {
        state_ = State::String;
        body_ = c == 'P';
      } else if (c > 0x2F && c < 0x80) {  // libvterm passes over a character in an escape
        state_ = State::Text;
      }
    } else if (state_ == State::Parameters) {
      if (c >= '0' && c <= '9') {
        parameters_ = true;
        const int value = value_ * 10 + (c - '0');
        if (dropping_ || value > kMaxParameter) return;
        if (value_ == 0 && value != 0) significantAt_ = held_.size();  // where this digit goes
        value_ = value;
      } else if (c == ';' || c == ':') {
        parameters_ = true;
        if (!dropping_) endParameter();
        if (c == ':') decModes_ = false;  // a terminal sets no mode of a list with sub-parameters
        if (dropping_ || separators_ == kMaxSeparators) {
          dropping_ = true;
          return;
        }
        if (decModes_) modeMarks_[modeMarkCount_++] = {held_.size(), true};  // where this separator goes
        ++separators_;
        value_ = 0;
      } else if (c >= 0x3C && c <= 0x3F) {
        if (parameters_) state_ = State::Text;  // a leader after the parameters ends the sequence
        decModes_ = c == '?' && !leader_;   // libvterm takes no sequence of two leaders
        leader_ = true;
      } else if (c >= 0x20 && c <= 0x2F) {
        state_ = State::Intermediates;
      } else if (c == 'b' && !leader_) {
        // A repeat of the last glyph, written out here: libvterm's never ends
        // when that glyph has no width.
        held_.clear();
        state_ = State::Text;
        // The copies go on as the glyph itself would: ASCII after a
        // character past ASCII after a NUL, a character past ASCII (a
        // combining mark too) kept with the glyphs before it.
        // At most a row's width of them, as a terminal fills a row, so that
        // a few bytes never make the emulator's work a thousand times theirs.
        const int count = separators_ > 0 || lastGlyph_.empty() ? 0 : std::clamp(value_, 1, mostRepeats_);
        if (count == 0) return;
        const bool ascii = lastGlyph_.size() == 1;
        if (ascii && afterWide_) out += '\0';
        for (int i = 0; i < count; ++i) out += lastGlyph_;
        if (ascii || !CombinesInLibvterm(lastGlyph_)) StartTrail(lastGlyph_.size());
        else for (int i = 0; i < std::min(count, kCellCharacters); ++i) ExtendTrail(lastGlyph_.size());
        afterWide_ = !ascii;
        return;
      } else {
        state_ = State::Text;  // its final byte, or one that ends it
        // A list of modes that holds a 47 goes on as a sequence for each
        // mode, each separator made the end of one and the start of the
        // next, and each 47 as 1047 ("10" before its first digit past its
        // zeros): from the last mark back, so that the places before stay.
        if (decModes_ && (c == 'h' || c == 'l')) {
          if (!dropping_) endParameter();
          const auto marks = std::span(modeMarks_).first(modeMarkCount_);
          if (std::any_of(marks.begin(), marks.end(), [](const ModeMark& mark) { return !mark.separator; })) {
            const char between[] = {static_cast<char>(c), '\x1b', '[', '?'};
            while (modeMarkCount_ > 0) {
              const ModeMark mark = modeMarks_[--modeMarkCount_];
              if (mark.separator) held_.replace(mark.at, 1, between, sizeof between);
              else held_.insert(mark.at, "10");
            }
          }
        }
      }
    } else if (state_ == State::Intermediates) {
      if (c > 0x2F) state_ = State::Text;
    }
    if (glyph) lastGlyph_ = unit;
    // A character past ASCII that ends a control sequence is read by libvterm
    // as text after it (what is left of its bytes): the marks that follow it
    // stay with it as with a glyph.
    emit(unit, glyph || (c == 0x80 && inSequence && state_ == State::Text));
  };
  const auto character = [&] {
    const bool valid = !(character_.size() == 2 && codePoint_ < 0xA0) && !(character_.size() == 3 && codePoint_ < 0x800) &&
                       !(character_.size() == 4 && codePoint_ < 0x10000) && codePoint_ <= 0x10FFFF &&
                       !(codePoint_ >= 0xD800 && codePoint_ <= 0xDFFF);
    step(0x80, valid ? std::string_view(character_) : kReplacement);
    character_.clear();
    missing_ = 0;
  };
  for (std::size_t at = 0; at < bytes.size();) {
    // Between sequences, with nothing waiting, a run of printable ASCII and
    // a control sequence that needs nothing of the states go on at once, as
    // the states below would pass them.
    if (state_ == State::Text && missing_ == 0 && held_.empty() && !body_) {
      std::size_t end = at;
      while (end < bytes.size() && Printable(bytes[end])) ++end;
      if (end > at) {
        if (afterWide_) out += '\0';
        out.append(bytes.data() + at, end - at);
        lastGlyph_.assign(1, bytes[end - 1]);
        StartTrail(1);
        afterWide_ = false;
        at = end;
        continue;
      }
      if (const std::size_t length = PlainSequence(bytes.substr(at)); length > 0) {
        out.append(bytes.data() + at, length);
        EndTrail();
        afterWide_ = false;
        stringEscape_ = false;
        at += length;
        continue;
      }
    }
    const char byte = bytes[at++];
    const auto c = static_cast<unsigned char>(byte);
    if (missing_ > 0) {
      if (c >= 0x80 && c <= 0xBF) {
        character_ += static_cast<char>(c);
        codePoint_ = (codePoint_ << 6) | (c & 0x3F);
        if (--missing_ == 0) character();
        continue;
      }
      character_.clear();
      missing_ = 0;
      step(0x80, kReplacement);  // a character cut short
    }
    if (c < 0x80) {
      step(c, std::string_view(&byte, 1));
    } else if (c >= 0xC2 && c <= 0xF4) {
      character_.assign(1, static_cast<char>(c));
      missing_ = c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
      codePoint_ = c & (c < 0xE0 ? 0x1F : c < 0xF0 ? 0x0F : 0x07);
    } else {
      step(0x80, kReplacement);
    }
  }
}

// libvterm keeps at most 6 characters in a cell, a glyph and 5 marks: the
// trail is the last glyph and the marks after it, up to those 6 (the marks
// past them change no cell, wherever the bytes are cut).
void VtermInputGuard::StartTrail(std::size_t bytes) {
  trailUnits_ = 1;
  trailingGlyph_ = bytes;
}

void VtermInputGuard::ExtendTrail(std::size_t bytes) {
  if (trailUnits_ == 0 || trailUnits_ >= kCellCharacters) {
    EndTrail();
    trailUnits_ = kCellCharacters;  // marks go on at once until the next glyph
    return;
  }
  ++trailUnits_;
  trailingGlyph_ += bytes;
}

void VtermInputGuard::EndTrail() {
  trailUnits_ = 0;
  trailingGlyph_ = 0;
}

// libvterm's own table of marks is not exported: each character is asked of
// a small emulator once, written after a glyph, and the answer kept.
bool CombinesInLibvterm(std::string_view utf8) {
  char32_t c = static_cast<unsigned char>(utf8[0]) & (utf8.size() == 2 ? 0x1F : utf8.size() == 3 ? 0x0F : 0x07);
  for (std::size_t i = 1; i < utf8.size(); ++i) c = (c << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
  if (c == 0xFFFD || c > 0x10FFFF) return false;
  static std::vector<std::uint8_t> known(0x110000);  // 0 not asked, 1 a mark, 2 not
  std::uint8_t& answer = known[c];
  if (answer == 0) {
    static VTerm* const probe = [] {
      VTerm* vt = vterm_new(1, 8);
      vterm_set_utf8(vt, 1);
      vterm_screen_reset(vterm_obtain_screen(vt), 1);
      return vt;
    }();
    const std::string bytes = "\ra" + std::string(utf8);
    vterm_input_write(probe, bytes.data(), bytes.size());
    VTermScreenCell cell{};
    vterm_screen_get_cell(vterm_obtain_screen(probe), VTermPos{0, 0}, &cell);
    answer = cell.chars[1] == c ? 1 : 2;
  }
  return answer == 1;
}

VtermScreen::VtermScreen(int rows, int columns) : rows_(rows), columns_(columns) {
  vt_ = vterm_new(rows, columns);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  VTermState* state = vterm_obtain_state(vt_);
  static VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks c{};
    c.bell = [](void* user) {
      ++static_cast<VtermScreen*>(user)->bells_;
      return 1;
    };
    // Every change of a cell, of the cursor or of a mode counts, so that a
    // reader can tell that nothing changed since it last looked.
    c.damage = [](VTermRect, void* user) {
      ++static_cast<VtermScreen*>(user)->changes_;
      return 1;
    };
    c.movecursor = [](VTermPos, VTermPos, int, void* user) {
      ++static_cast<VtermScreen*>(user)->changes_;
      return 1;
    };
    c.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
      auto* self = static_cast<VtermScreen*>(user);
      ++self->changes_;
      if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean != 0;
      if (prop == VTERM_PROP_CURSORBLINK) self->cursorBlink_ = value->boolean != 0;
      if (prop == VTERM_PROP_CURSORSHAPE)
        self->cursorShape_ = value->number == VTERM_PROP_CURSORSHAPE_UNDERLINE ? CursorShape::Underline
                             : value->number == VTERM_PROP_CURSORSHAPE_BAR_LEFT ? CursorShape::Bar
                                                                                : CursorShape::Block;
      return 1;
    };
    return c;
  }();
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_output_set_callback(
      vt_, [](const char* s, size_t length, void* user) { static_cast<VtermScreen*>(user)->replies_.append(s, length); },
      this);
  // A program that switches to the alternate screen draws there, as in a
  // terminal, and leaves the main screen as it was.
  guard_.SetRowWidth(columns);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
  for (int ansi = 0; ansi < 16; ++ansi) {
    const int pc = slidaroo::PcOfAnsi(ansi % 8) + (ansi < 8 ? 0 : 8);
    VTermColor colour = RgbColour(slidaroo::kPcPalette[static_cast<std::size_t>(pc)]);
    vterm_state_set_palette_color(state, ansi, &colour);
  }
  VTermColor fg = RgbColour(slidaroo::kPcPalette[7]), bg = RgbColour(slidaroo::kPcPalette[0]);
  vterm_state_set_default_colors(state, &fg, &bg);
  vterm_state_set_bold_highbright(state, 0);
}

VtermScreen::~VtermScreen() { vterm_free(vt_); }

// A character cut between two reads comes whole, as a terminal shows it: the
// guard holds its start until its end has come. The last glyph of a piece
// waits for the next piece, or for the screen to be read: a combining mark
// that comes in the next write after a glyph in the last column is lost by
// libvterm, in the same write it is not.
void VtermScreen::Feed(std::string_view bytes) {
  // libvterm 0.1.4 takes room on the stack for the rest of a write at each
  // run of text in it (a write of 4 MB overflows the stack): the bytes go on
  // in pieces of a bounded size, which read the same as whole.
  for (std::size_t at = 0; at < bytes.size(); at += kMostFed) FeedPiece(bytes.substr(at, kMostFed));
}

// A piece goes to libvterm in one write, cleaned into a buffer that is kept
// from piece to piece.
void VtermScreen::FeedPiece(std::string_view bytes) {
  const std::size_t held = glyphHeld_.size();
  written_.assign(glyphHeld_);
  guard_.Clean(bytes, written_);
  if (written_.size() == held) return;
  const std::size_t keep = std::min(written_.size(), guard_.TrailingGlyph());
  glyphHeld_.assign(written_, written_.size() - keep, keep);
  vterm_input_write(vt_, written_.data(), written_.size() - keep);
  vterm_screen_flush_damage(screen_);
}

void VtermScreen::Flush() const {
  if (glyphHeld_.empty()) return;
  vterm_input_write(vt_, glyphHeld_.data(), glyphHeld_.size());
  vterm_screen_flush_damage(screen_);
  glyphHeld_.clear();
}

void VtermScreen::Resize(int rows, int columns) {
  Flush();
  rows_ = rows;
  columns_ = columns;
  ++changes_;
  guard_.SetRowWidth(columns);
  vterm_set_size(vt_, rows, columns);
}

std::string VtermScreen::TakeReplies() {
  std::string out;
  out.swap(replies_);
  return out;
}

std::uint64_t VtermScreen::Changes() const {
  Flush();
  return changes_;
}

int VtermScreen::CursorRow() const {
  Flush();
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row;
}

int VtermScreen::CursorColumn() const {
  Flush();
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col;
}

Image VtermScreen::Cells(int top, int left, int rows, int columns, int* replaced) const {
  Flush();
  Image image{};
  for (std::size_t i = 0; i < image.size(); i += 2) {
    image[i] = ' ';
    image[i + 1] = kBlankAttribute;
  }
  int unknown = 0;
  for (int row = 0; row < std::min(rows, slidaroo::kImageRows); ++row)
    for (int column = 0; column < std::min(columns, slidaroo::kImageColumns); ++column) {
      VTermScreenCell cell{};
      const VTermPos pos{top + row, left + column};
      if (pos.row < 0 || pos.row >= rows_ || pos.col < 0 || pos.col >= columns_ ||
          !vterm_screen_get_cell(screen_, pos, &cell))
        continue;
      std::uint8_t character = ' ';
      const std::uint32_t c = cell.chars[0];
      if (c >= 0x20 && c < 0x7F) {
        character = static_cast<std::uint8_t>(c);  // ASCII is its own glyph
      } else if (c != 0 && c != kWideRightHalf) {
        if (const std::optional<std::uint8_t> byte = GlyphFor(c); byte) {
          character = *byte;
        } else {
          character = '?';
          ++unknown;
        }
      }
      // A letter with a combining mark is the page's accented letter when it has one.
      if (c != 0 && cell.chars[1] != 0)
        if (const std::optional<std::uint8_t> marked = GlyphWithMark(character, cell.chars[1])) character = *marked;
      std::uint8_t fg = PcColour(cell.fg, false), bg = PcColour(cell.bg, true);
      // A cell never written, or erased, holds the colours alone: erasing
      // leaves no bold, reverse or blink, as tmux and the ANSI import erase.
      const bool erased = c == 0;
      if (!erased && cell.attrs.bold && fg < 8) fg = static_cast<std::uint8_t>(fg | 8);
      if (!erased && cell.attrs.reverse) std::swap(fg, bg);
      const bool blink = !erased && cell.attrs.blink;
      const auto at = static_cast<std::size_t>(slidaroo::ImageOffset(row, column));
      image[at] = character;
      image[at + 1] = static_cast<std::uint8_t>(((bg & 7) << 4) | (fg & 15) | (blink ? kBlinkBit : 0));
    }
  if (replaced != nullptr) *replaced = unknown;
  return image;
}

VtermCell VtermScreen::Cell(int row, int column) const {
  Flush();
  VTermScreenCell c{};
  VtermCell out;
  if (!vterm_screen_get_cell(screen_, VTermPos{row, column}, &c)) return out;
  if (c.chars[0] == 0) {
    out.text = " ";
  } else {
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i]; ++i) slidaroo::AppendUtf8(out.text, c.chars[i]);
  }
  out.defaultForeground = VTERM_COLOR_IS_DEFAULT_FG(&c.fg);
  out.defaultBackground = VTERM_COLOR_IS_DEFAULT_BG(&c.bg);
  if (VTERM_COLOR_IS_INDEXED(&c.fg)) out.paletteForeground = c.fg.indexed.idx;
  if (VTERM_COLOR_IS_INDEXED(&c.bg)) out.paletteBackground = c.bg.indexed.idx;
  vterm_screen_convert_color_to_rgb(screen_, &c.fg);
  vterm_screen_convert_color_to_rgb(screen_, &c.bg);
  out.foreground = {c.fg.rgb.red, c.fg.rgb.green, c.fg.rgb.blue};
  out.background = {c.bg.rgb.red, c.bg.rgb.green, c.bg.rgb.blue};
  out.bold = c.attrs.bold;
  out.underline = c.attrs.underline != 0;
  out.blink = c.attrs.blink;
  out.reverse = c.attrs.reverse;
  return out;
}

std::string VtermScreen::RowText(int row) const {
  Flush();
  std::string text;
  for (int column = 0; column < columns_; ++column) text += Cell(row, column).text;
  return text;
}

bool VtermScreen::Contains(std::string_view utf8) const {
  for (int row = 0; row < rows_; ++row)
    if (RowText(row).find(utf8) != std::string::npos) return true;
  return false;
}

}  // namespace slidekit

// ---- The program's keyboard ----------------------------------------------
// libvterm encodes the keys from the modes the program set; what it writes
// comes out where its answers do, and is taken from there at once, apart
// from the answers still to be passed on.

namespace slidekit {

namespace {

VTermKey LibvtermKey(ProgramKey key, int function) {
  switch (key) {
    case ProgramKey::Enter: return VTERM_KEY_ENTER;
    case ProgramKey::Tab: return VTERM_KEY_TAB;
    case ProgramKey::Backspace: return VTERM_KEY_BACKSPACE;
    case ProgramKey::Escape: return VTERM_KEY_ESCAPE;
    case ProgramKey::Up: return VTERM_KEY_UP;
    case ProgramKey::Down: return VTERM_KEY_DOWN;
    case ProgramKey::Left: return VTERM_KEY_LEFT;
    case ProgramKey::Right: return VTERM_KEY_RIGHT;
    case ProgramKey::Home: return VTERM_KEY_HOME;
    case ProgramKey::End: return VTERM_KEY_END;
    case ProgramKey::PageUp: return VTERM_KEY_PAGEUP;
    case ProgramKey::PageDown: return VTERM_KEY_PAGEDOWN;
    case ProgramKey::Insert: return VTERM_KEY_INS;
    case ProgramKey::Delete: return VTERM_KEY_DEL;
    case ProgramKey::Function:
      return function >= 1 && function <= 255 ? static_cast<VTermKey>(VTERM_KEY_FUNCTION(function)) : VTERM_KEY_NONE;
    default: break;
  }
  // The keypad's keys stand in the same order in both.
  return static_cast<VTermKey>(VTERM_KEY_KP_0 + (static_cast<int>(key) - static_cast<int>(ProgramKey::Keypad0)));
}

}  // namespace

std::string VtermScreen::KeyBytes(ProgramKey key, unsigned modifiers, int function) {
  const VTermKey code = LibvtermKey(key, function);
  if (code == VTERM_KEY_NONE) return {};
  const std::size_t before = replies_.size();
  vterm_keyboard_key(vt_, code, static_cast<VTermModifier>(modifiers & VTERM_ALL_MODS_MASK));
  std::string out = replies_.substr(before);
  replies_.resize(before);
  // In the keypad's numeric mode libvterm sends its Enter as a line feed;
  // a terminal sends the Enter of the main keyboard.
  if (key == ProgramKey::KeypadEnter && out == "\n") return KeyBytes(ProgramKey::Enter, modifiers);
  return out;
}

std::string VtermScreen::PasteBytes(bool start) {
  const std::size_t before = replies_.size();
  if (start)
    vterm_keyboard_start_paste(vt_);
  else
    vterm_keyboard_end_paste(vt_);
  std::string out = replies_.substr(before);
  replies_.resize(before);
  return out;
}

}  // namespace slidekit
