/*
 * Feeds program output to a libvterm terminal and answers questions about what it shows. Bytes go
 * through Feed into libvterm's parser, which calls back into the object while the write is still
 * running; these callbacks count bells, track the cursor's looks and gather the replies. Cells and
 * the cursor position are not kept here but asked of libvterm at each call, so they show the state
 * after the last Feed or Resize.
 */
#include "support/virtual_terminal.h"

#include <vterm.h>

#include "console/code_page_437.h"

namespace slidaroo::testing {

namespace {

// PC colour shown by each of the 16 ANSI palette entries.
constexpr int kPcColourOfAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

VTermColor RgbColour(Rgb c) {
  VTermColor v;
  vterm_color_rgb(&v, c.r, c.g, c.b);
  return v;
}


}  // namespace


VirtualTerminal::VirtualTerminal(int rows, int columns) : rows_(rows), columns_(columns) {
  vt_ = vterm_new(rows, columns);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  VTermState* state = vterm_obtain_state(vt_);
  // libvterm keeps the pointer to this table, not a copy, so the table is static and shared by the
  // terminals; the object itself travels as the user pointer. Entries left null are skipped.
  static VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks c{};
    c.bell = [](void* user) { return OnBell(user); };
    c.settermprop = [](VTermProp prop, VTermValue* val, void* user) {
      return OnTermProp(static_cast<int>(prop), val, user);
    };
    return c;
  }();
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_output_set_callback(
      vt_, [](const char* s, size_t len, void* user) { static_cast<VirtualTerminal*>(user)->replies_.append(s, len); },
      this);
  // The alternate screen, as terminals have it: a program that draws there
  // leaves the main screen as it was.
  vterm_screen_enable_altscreen(screen_, 1);
  // A hard reset reports the cursor's starting properties through the callbacks, so these are
  // registered first.
  vterm_screen_reset(screen_, 1);
  for (int i = 0; i < 16; ++i) {
    VTermColor colour = RgbColour(kPcPalette[static_cast<std::size_t>(kPcColourOfAnsi[i])]);
    vterm_state_set_palette_color(state, i, &colour);
  }
  VTermColor fg = RgbColour(kPcPalette[7]), bg = RgbColour(kPcPalette[0]);
  vterm_state_set_default_colors(state, &fg, &bg);
  // Bold must not turn entries 0-7 into 8-15, or a bold cell would report a colour the program
  // never chose.
  vterm_state_set_bold_highbright(state, 0);
}

VirtualTerminal::~VirtualTerminal() { vterm_free(vt_); }

int VirtualTerminal::OnBell(void* self) {
  ++static_cast<VirtualTerminal*>(self)->bells_;
  return 1;
}

int VirtualTerminal::OnTermProp(int prop, const void* value, void* self) {
  auto* t = static_cast<VirtualTerminal*>(self);
  const auto* v = static_cast<const VTermValue*>(value);
  if (prop == VTERM_PROP_CURSORVISIBLE) t->cursorVisible_ = v->boolean != 0;
  if (prop == VTERM_PROP_CURSORBLINK) t->cursorBlink_ = v->boolean != 0;
  if (prop == VTERM_PROP_CURSORSHAPE) {
    t->cursorShape_ = v->number == VTERM_PROP_CURSORSHAPE_UNDERLINE ? CursorShape::Underline
                      : v->number == VTERM_PROP_CURSORSHAPE_BAR_LEFT ? CursorShape::Bar
                                                                     : CursorShape::Block;
  }
  // Also for properties not tracked here: libvterm drops a change that the callback refuses with
  // 0.
  return 1;
}

// A character cut between two reads comes whole, as a terminal shows it:
// libvterm (0.1.4) turns one cut after other text of the same write into
// replacement characters.
void VirtualTerminal::Feed(std::string_view bytes) {
  // Lives to the end of the function, since bytes may view it during the write. With C3 held from
  // the last call and A9 coming now, it becomes C3 A9.
  std::string joined;
  if (!unfinished_.empty()) {
    joined = std::move(unfinished_) + std::string(bytes);
    bytes = joined;
  }
  const std::size_t held = UnfinishedUtf8Tail(bytes);
  unfinished_ = std::string(bytes.substr(bytes.size() - held));
  bytes.remove_suffix(held);
  vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

void VirtualTerminal::Resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vt_, rows, columns);
}

ScreenCell VirtualTerminal::Cell(int row, int column) const {
  VTermScreenCell c{};
  ScreenCell out;
  // Outside the screen the cell has empty text, not a blank, and no palette index.
  if (!vterm_screen_get_cell(screen_, VTermPos{row, column}, &c)) return out;
  if (c.chars[0] == 0) {
    out.text = " ";
  } else {
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i]; ++i) AppendUtf8(out.text, c.chars[i]);
  }
  // Read before the conversion to RGB below, which overwrites the colour's type and its default
  // marks.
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

std::string VirtualTerminal::RowText(int row) const {
  std::string text;
  for (int c = 0; c < columns_; ++c) text += Cell(row, c).text;
  return text;
}

bool VirtualTerminal::Contains(std::string_view utf8) const {
  // Rows are searched one by one, so text that wraps onto the next row is not found; cells never
  // written count as spaces.
  for (int r = 0; r < rows_; ++r)
    if (RowText(r).find(utf8) != std::string::npos) return true;
  return false;
}

int VirtualTerminal::CursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row;
}

int VirtualTerminal::CursorColumn() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col;
}

std::string VirtualTerminal::TakeReplies() {
  std::string out;
  out.swap(replies_);
  return out;
}

}  // namespace slidaroo::testing
