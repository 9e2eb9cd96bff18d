// The keys of the PC keyboard as the program reads them: a character, or
// byte 0 and a scan code; the PC's codes of the modified extended keys and of
// the Alt keys. Pure data and lookups, shared by the back ends that turn what
// their devices report into these keys.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace slidaroo {

// Modifier bits as terminals number them: an xterm modifier parameter m stands
// for the bits m - 1.
enum KeyModifier : std::uint8_t {
  kNoModifier = 0,
  kShift = 1,
  kAlt = 2,
  kCtrl = 4,
  kMeta = 8,
};

// A PC key: a character, or (character 0) byte 0 followed by a scan code.
struct PcKey {
  char character = 0;
  std::uint8_t scan = 0;

  std::string Text() const {
    return character != 0 ? std::string(1, character) : std::string{'\0', static_cast<char>(scan)};
  }
};

constexpr PcKey ExtendedKey(std::uint8_t scan) { return PcKey{0, scan}; }
constexpr PcKey CharacterKey(char character) { return PcKey{character, 0}; }

// PC scan codes of the unmodified extended keys.
inline constexpr std::uint8_t kScanF1 = 59;  // F2..F10 follow at 60..68
inline constexpr std::uint8_t kScanF11 = 133;
inline constexpr std::uint8_t kScanF12 = 134;
inline constexpr std::uint8_t kScanHome = 71;
inline constexpr std::uint8_t kScanUp = 72;
inline constexpr std::uint8_t kScanPgUp = 73;
inline constexpr std::uint8_t kScanLeft = 75;
inline constexpr std::uint8_t kScanRight = 77;
inline constexpr std::uint8_t kScanEnd = 79;
inline constexpr std::uint8_t kScanDown = 80;
inline constexpr std::uint8_t kScanPgDn = 81;
inline constexpr std::uint8_t kScanIns = 82;
inline constexpr std::uint8_t kScanDel = 83;
inline constexpr std::uint8_t kScanShiftTab = 15;

constexpr PcKey FunctionKey(int n) {
  return ExtendedKey(static_cast<std::uint8_t>(n <= 10 ? kScanF1 + n - 1 : kScanF11 + n - 11));
}

// The key for everything that is a key but has no PC form of its own: an
// unknown or broken sequence, a modified key the PC has no code for. Scan code
// 0xFF is one the PC keyboard never produces, so no action and no existing
// key can ever match it, and it keeps the one-or-two-byte shape of a key.
inline constexpr PcKey kOrdinaryKey = ExtendedKey(0xFF);

// The key with these modifiers held, as the PC reports it: the key itself
// without modifiers, the PC's own code for Shift, Ctrl or Alt with the keys
// that have one, and kOrdinaryKey for every other modified key, so that a
// modified key never does the unmodified key's action.
PcKey ApplyModifiers(PcKey key, std::uint8_t modifiers);

// The PC's Alt form of a key typed with Alt, which a terminal sends as Esc and
// the key's byte: Alt-letters, digits and punctuation by their keyboard
// position, Alt-Backspace, Alt-Enter, Alt-Tab, Alt-Esc. Empty for others.
std::optional<PcKey> AltKey(unsigned char byte);

}  // namespace slidaroo
