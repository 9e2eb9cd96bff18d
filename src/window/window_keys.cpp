#include "window/window_keys.h"

#include <array>

#include "console/code_page_437.h"
#include "console/pc_keys.h"

namespace slidaroo {

namespace {

// The extended keys: the SDL key code and the PC scan code. The keypad's keys
// count as their grey twins when Num Lock is off.
struct ExtendedCode {
  SDL_Keycode key;
  std::uint8_t scan;
  bool keypad = false;
};
constexpr std::array<ExtendedCode, 33> kExtendedKeys = {{
    {SDLK_F1, kScanF1},
    {SDLK_F2, kScanF1 + 1},
    {SDLK_F3, kScanF1 + 2},
    {SDLK_F4, kScanF1 + 3},
    {SDLK_F5, kScanF1 + 4},
    {SDLK_F6, kScanF1 + 5},
    {SDLK_F7, kScanF1 + 6},
    {SDLK_F8, kScanF1 + 7},
    {SDLK_F9, kScanF1 + 8},
    {SDLK_F10, kScanF1 + 9},
    {SDLK_F11, kScanF11},
    {SDLK_F12, kScanF12},
    {SDLK_HOME, kScanHome},
    {SDLK_UP, kScanUp},
    {SDLK_PAGEUP, kScanPgUp},
    {SDLK_LEFT, kScanLeft},
    {SDLK_RIGHT, kScanRight},
    {SDLK_END, kScanEnd},
    {SDLK_DOWN, kScanDown},
    {SDLK_PAGEDOWN, kScanPgDn},
    {SDLK_INSERT, kScanIns},
    {SDLK_DELETE, kScanDel},
    {SDLK_KP_7, kScanHome, true},
    {SDLK_KP_8, kScanUp, true},
    {SDLK_KP_9, kScanPgUp, true},
    {SDLK_KP_4, kScanLeft, true},
    {SDLK_KP_6, kScanRight, true},
    {SDLK_KP_1, kScanEnd, true},
    {SDLK_KP_2, kScanDown, true},
    {SDLK_KP_3, kScanPgDn, true},
    {SDLK_KP_0, kScanIns, true},
    {SDLK_KP_PERIOD, kScanDel, true},
    {SDLK_KP_5, 0, true},  // the keypad's centre: no key of its own without Num Lock
}};

// Keys that are one byte: Esc, Enter, Backspace and Tab.
struct ByteKey {
  SDL_Keycode key;
  unsigned char byte;
};
constexpr std::array<ByteKey, 5> kByteKeys = {{
    {SDLK_ESCAPE, 0x1B},
    {SDLK_RETURN, 0x0D},
    {SDLK_KP_ENTER, 0x0D},
    {SDLK_BACKSPACE, 0x08},
    {SDLK_TAB, 0x09},
}};

// The control byte of Ctrl with a key, as a terminal sends it; Ctrl-J is a
// line feed, which the terminal reads as Enter.
std::optional<unsigned char> ControlByte(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<unsigned char>(key - SDLK_a + 1);
  switch (key) {
    case SDLK_LEFTBRACKET: return 0x1B;
    case SDLK_BACKSLASH: return 0x1C;
    case SDLK_RIGHTBRACKET: return 0x1D;
    default: return std::nullopt;
  }
}

std::uint8_t PcModifiers(std::uint16_t modifiers) {
  std::uint8_t held = kNoModifier;
  if (modifiers & KMOD_SHIFT) held |= kShift;
  if (modifiers & KMOD_CTRL) held |= kCtrl;
  if (modifiers & KMOD_ALT) held |= kAlt;
  return held;
}

PressResult Key(PcKey key) { return {PressMeaning::kKey, key.Text()}; }
PressResult Key(unsigned char byte) {
  // Byte 0 alone would read as the start of an extended key: the PC's Ctrl-2.
  if (byte == 0) return Key(ExtendedKey(3));
  if (byte == 0x0A) return Key(CharacterKey('\r'));
  return {PressMeaning::kKey, std::string(1, static_cast<char>(byte))};
}

}  // namespace

PressResult PcKeyOfPress(SDL_Keycode key, std::uint16_t modifiers) {
  const std::uint8_t held = PcModifiers(modifiers);
  const bool numLock = (modifiers & KMOD_NUM) != 0;

  for (const ExtendedCode& code : kExtendedKeys) {
    if (code.key != key) continue;
    if (code.keypad && numLock) return {};  // a digit or the point, as text
    if (code.scan == 0) return {};
    return Key(ApplyModifiers(ExtendedKey(code.scan), held));
  }

  for (const ByteKey& byteKey : kByteKeys) {
    if (byteKey.key != key) continue;
    if (held & kAlt) return Key(AltKey(byteKey.byte).value_or(kOrdinaryKey));
    if (byteKey.byte == 0x09 && held == kShift) return Key(ExtendedKey(kScanShiftTab));
    if (byteKey.byte == 0x09 && (held & kCtrl)) return Key(kOrdinaryKey);
    return Key(byteKey.byte);
  }

  // Characters: typed as text unless Ctrl or Alt is held.
  if (key >= 0x20 && key < 0x7F) {
    if (held & kAlt) {
      // The right Alt key is AltGr on many keyboards, and Alt with Ctrl is
      // AltGr on others: both type text (@ [ { ...), not an Alt key.
      if ((held & kCtrl) || !(modifiers & KMOD_LALT)) return {};
      return Key(AltKey(static_cast<unsigned char>(key)).value_or(kOrdinaryKey));
    }
    if (held & kCtrl) {
      if (key == SDLK_c) return {PressMeaning::kInterrupt, {}};
      if (key == SDLK_BACKSLASH) return {PressMeaning::kQuit, {}};
      if (key == SDLK_SPACE || key == SDLK_2 || key == SDLK_AT) return Key(static_cast<unsigned char>(0));
      if (const auto byte = ControlByte(key)) return Key(*byte);
      return {};
    }
  }
  return {};
}

std::vector<std::string> PcKeysOfText(std::string_view utf8) {
  std::vector<std::string> keys;
  std::size_t at = 0;
  while (at < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    char32_t code = length == 1 ? lead : length == 0 ? 0 : lead & (0x7F >> length);
    bool valid = length > 0 && at + static_cast<std::size_t>(length) <= utf8.size();
    for (int k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[at + static_cast<std::size_t>(k)]);
      valid = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3F);
    }
    at += valid ? static_cast<std::size_t>(length) : 1;
    const auto byte = valid ? UnicodeToCodePage437(code) : std::nullopt;
    keys.push_back(byte && *byte >= 0x20 && *byte != 0x7F ? std::string(1, static_cast<char>(*byte)) : "?");
  }
  return keys;
}

}  // namespace slidaroo
