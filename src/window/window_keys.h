// The keys of the window: what SDL reports for a key press or for typed text,
// as the keys of the PC keyboard, the same that the terminal gives for the
// same key. Pure tables and lookups, testable without a display.
#pragma once

#include <SDL_keycode.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace slidaroo {

// What a key press in the window means.
enum class PressMeaning {
  kNone,       // nothing by itself: a modifier alone, or a character that comes as text
  kKey,        // the PC key of `key`
  kInterrupt,  // Ctrl-C, which ends the run as it does in a terminal (SIGINT)
  kQuit,       // Ctrl-\ (SIGQUIT)
};

struct PressResult {
  PressMeaning meaning = PressMeaning::kNone;
  std::string key;  // one character, or byte 0 and the scan code
};

// The PC key of a press of `key` (an SDL key code) with these SDL modifier
// bits held. Characters typed without Ctrl or Alt are none: they come as text
// input. Extended keys (F1-F12, Home, End, PgUp, PgDn, the arrows, Ins, Del)
// give byte 0 and the PC scan code, with Shift, Ctrl and Alt the PC's own
// codes where it has them and otherwise the ordinary key that does nothing;
// Esc, Enter, Backspace and Tab their bytes; Ctrl with a letter its control
// byte; Alt with a letter, digit or punctuation the PC's Alt code (the left
// Alt key: the right one, AltGr on many keyboards, types text).
PressResult PcKeyOfPress(SDL_Keycode key, std::uint16_t modifiers);

// The keys of typed text (UTF-8): one character each, in code page 437; "?"
// for a character that the code page lacks or that is a control byte there.
std::vector<std::string> PcKeysOfText(std::string_view utf8);

}  // namespace slidaroo
