#include "console/pc_keys.h"

#include <string_view>

namespace slidaroo {

namespace {

// The PC's own codes for the extended keys with Shift, Ctrl or Alt held;
// 0 where the PC has none.
struct ModifiedCodes {
  std::uint8_t scan, shift, ctrl, alt;
};
constexpr ModifiedCodes kModifiedCodes[] = {
    {59, 84, 94, 104},     // F1
    {60, 85, 95, 105},     // F2
    {61, 86, 96, 106},     // F3
    {62, 87, 97, 107},     // F4
    {63, 88, 98, 108},     // F5
    {64, 89, 99, 109},     // F6
    {65, 90, 100, 110},    // F7
    {66, 91, 101, 111},    // F8
    {67, 92, 102, 112},    // F9
    {68, 93, 103, 113},    // F10
    {133, 135, 137, 139},  // F11
    {134, 136, 138, 140},  // F12
    {71, 0, 119, 151},     // Home
    {72, 0, 141, 152},     // Up
    {73, 0, 132, 153},     // PgUp
    {75, 0, 115, 155},     // Left
    {77, 0, 116, 157},     // Right
    {79, 0, 117, 159},     // End
    {80, 0, 145, 160},     // Down
    {81, 0, 118, 161},     // PgDn
    {82, 0, 146, 162},     // Ins
    {83, 0, 147, 163},     // Del
};

// The PC numbers the keys of each keyboard row in order, and Alt with a key
// reports that number: Alt-Q 16, Alt-A 30, Alt-1 120.
struct AltRow {
  std::string_view keys;
  std::uint8_t firstScan;
};
constexpr AltRow kAltRows[] = {
    {"qwertyuiop[]", 16},
    {"asdfghjkl;'`", 30},
    {"\\zxcvbnm,./", 43},
    {"1234567890-=", 120},
};

// Alt with the keys that send a control byte.
struct AltControl {
  unsigned char byte;
  std::uint8_t scan;
};
constexpr AltControl kAltControls[] = {
    {0x1B, 1},    // Alt-Esc
    {0x08, 14},   // Alt-Backspace
    {0x7F, 14},   // Alt-Backspace, as most terminals send Backspace
    {0x0D, 28},   // Alt-Enter
    {0x0A, 28},   // Alt-Enter, as a terminal may send Enter
    {0x09, 165},  // Alt-Tab
};

}  // namespace

PcKey ApplyModifiers(PcKey key, std::uint8_t modifiers) {
  if (modifiers == kNoModifier) return key;
  if (key.character != 0) return kOrdinaryKey;
  for (const auto& codes : kModifiedCodes) {
    if (codes.scan != key.scan) continue;
    const std::uint8_t code = modifiers == kShift ? codes.shift
                              : modifiers == kCtrl ? codes.ctrl
                              : modifiers == kAlt  ? codes.alt
                                                   : 0;
    return code != 0 ? ExtendedKey(code) : kOrdinaryKey;
  }
  return kOrdinaryKey;
}

std::optional<PcKey> AltKey(unsigned char byte) {
  const unsigned char lower = byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
  for (const auto& row : kAltRows) {
    const auto at = row.keys.find(static_cast<char>(lower));
    if (at != std::string_view::npos) return ExtendedKey(static_cast<std::uint8_t>(row.firstScan + at));
  }
  for (const auto& control : kAltControls) {
    if (control.byte == byte) return ExtendedKey(control.scan);
  }
  return std::nullopt;
}

}  // namespace slidaroo
