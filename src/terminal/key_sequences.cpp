#include "terminal/key_sequences.h"

#include <array>
#include <vector>

#include "terminal/key_decoder.h"

// Last: terminfo's header defines every capability name as a macro.
#include <term.h>

namespace slidaroo {

namespace {

constexpr PcKey kF1 = FunctionKey(1), kF2 = FunctionKey(2), kF3 = FunctionKey(3),
                kF4 = FunctionKey(4), kF5 = FunctionKey(5), kF6 = FunctionKey(6),
                kF7 = FunctionKey(7), kF8 = FunctionKey(8), kF9 = FunctionKey(9),
                kF10 = FunctionKey(10), kF11 = FunctionKey(11), kF12 = FunctionKey(12);
constexpr PcKey kHome = ExtendedKey(kScanHome), kUp = ExtendedKey(kScanUp),
                kPgUp = ExtendedKey(kScanPgUp), kLeft = ExtendedKey(kScanLeft),
                kRight = ExtendedKey(kScanRight), kEnd = ExtendedKey(kScanEnd),
                kDown = ExtendedKey(kScanDown), kPgDn = ExtendedKey(kScanPgDn),
                kIns = ExtendedKey(kScanIns), kDel = ExtendedKey(kScanDel),
                kShiftTab = ExtendedKey(kScanShiftTab);

// A sequence that several terminals share is listed once, under the terminal
// it comes from; the comment names the others.
constexpr BuiltInKeySequence kSequences[] = {
    // xterm and the terminals that follow it (VTE, konsole, alacritty, kitty,
    // foot; screen and tmux pass these on), normal cursor mode.
    {"\x1b[A", kUp},                  // Up
    {"\x1b[B", kDown},                // Down
    {"\x1b[C", kRight},               // Right
    {"\x1b[D", kLeft},                // Left
    {"\x1b[H", kHome},                // Home
    {"\x1b[F", kEnd},                 // End
    // xterm, application cursor mode (also screen, tmux, rxvt, the Linux console).
    {"\x1bOA", kUp},                  // Up
    {"\x1bOB", kDown},                // Down
    {"\x1bOC", kRight},               // Right
    {"\x1bOD", kLeft},                // Left
    {"\x1bOH", kHome},                // Home
    {"\x1bOF", kEnd},                 // End
    // xterm function keys (also screen, tmux, vt220 for F1-F4 as PF1-PF4).
    {"\x1bOP", kF1},                  // F1
    {"\x1bOQ", kF2},                  // F2
    {"\x1bOR", kF3},                  // F3
    {"\x1bOS", kF4},                  // F4
    {"\x1b[15~", kF5},                // F5 (also rxvt)
    {"\x1b[17~", kF6},                // F6 (also vt220, rxvt, Linux console)
    {"\x1b[18~", kF7},                // F7
    {"\x1b[19~", kF8},                // F8
    {"\x1b[20~", kF9},                // F9
    {"\x1b[21~", kF10},               // F10
    {"\x1b[23~", kF11},               // F11 (rxvt, Linux console: also Shift-F1)
    {"\x1b[24~", kF12},               // F12 (rxvt, Linux console: also Shift-F2)
    // xterm's F1-F4 as they come with a modifier parameter, CSI 1;m P..S.
    {"\x1b[P", kF1},                  // F1
    {"\x1b[Q", kF2},                  // F2
    {"\x1b[R", kF3},                  // F3
    {"\x1b[S", kF4},                  // F4
    // xterm editing keys (also vt220, rxvt, Linux console, screen, tmux).
    {"\x1b[2~", kIns},                // Ins
    {"\x1b[3~", kDel},                // Del
    {"\x1b[5~", kPgUp},               // PgUp
    {"\x1b[6~", kPgDn},               // PgDn
    {"\x1b[Z", kShiftTab},            // Shift-Tab (back tab)
    // xterm application keypad (also rxvt, screen, tmux).
    {"\x1bOM", CharacterKey('\r')},   // keypad Enter
    {"\x1bOX", CharacterKey('=')},    // keypad =
    {"\x1bOj", CharacterKey('*')},    // keypad *
    {"\x1bOk", CharacterKey('+')},    // keypad +
    {"\x1bOl", CharacterKey(',')},    // keypad ,
    {"\x1bOm", CharacterKey('-')},    // keypad -
    {"\x1bOn", CharacterKey('.')},    // keypad .
    {"\x1bOo", CharacterKey('/')},    // keypad /
    {"\x1bOp", CharacterKey('0')},    // keypad 0
    {"\x1bOq", CharacterKey('1')},    // keypad 1
    {"\x1bOr", CharacterKey('2')},    // keypad 2
    {"\x1bOs", CharacterKey('3')},    // keypad 3
    {"\x1bOt", CharacterKey('4')},    // keypad 4
    {"\x1bOu", CharacterKey('5')},    // keypad 5
    {"\x1bOv", CharacterKey('6')},    // keypad 6
    {"\x1bOw", CharacterKey('7')},    // keypad 7
    {"\x1bOx", CharacterKey('8')},    // keypad 8
    {"\x1bOy", CharacterKey('9')},    // keypad 9

    // vt220 (also xterm's vt220 keyboard, screen, tmux, the Linux console).
    {"\x1b[1~", kHome},               // Find, the Home key
    {"\x1b[4~", kEnd},                // Select, the End key
    {"\x1b[11~", kF1},                // F1 (also rxvt, older xterm)
    {"\x1b[12~", kF2},                // F2
    {"\x1b[13~", kF3},                // F3
    {"\x1b[14~", kF4},                // F4

    // rxvt and urxvt. Shift adds the suffix $ and Ctrl ^ to the CSI n ~ keys,
    // and Alt sends Esc before the whole sequence: decoded as rules.
    {"\x1b[7~", kHome},               // Home
    {"\x1b[8~", kEnd},                // End
    {"\x1b[a", kUp, kShift},          // Shift-Up
    {"\x1b[b", kDown, kShift},        // Shift-Down
    {"\x1b[c", kRight, kShift},       // Shift-Right
    {"\x1b[d", kLeft, kShift},        // Shift-Left
    {"\x1bOa", kUp, kCtrl},           // Ctrl-Up
    {"\x1bOb", kDown, kCtrl},         // Ctrl-Down
    {"\x1bOc", kRight, kCtrl},        // Ctrl-Right
    {"\x1bOd", kLeft, kCtrl},         // Ctrl-Left
    {"\x1b[25~", kF3, kShift},        // Shift-F3 (also the Linux console)
    {"\x1b[26~", kF4, kShift},        // Shift-F4
    {"\x1b[28~", kF5, kShift},        // Shift-F5
    {"\x1b[29~", kF6, kShift},        // Shift-F6
    {"\x1b[31~", kF7, kShift},        // Shift-F7
    {"\x1b[32~", kF8, kShift},        // Shift-F8
    {"\x1b[33~", kF9, kShift},        // Shift-F9
    {"\x1b[34~", kF10, kShift},       // Shift-F10

    // The Linux console.
    {"\x1b[[A", kF1},                 // F1
    {"\x1b[[B", kF2},                 // F2
    {"\x1b[[C", kF3},                 // F3
    {"\x1b[[D", kF4},                 // F4
    {"\x1b[[E", kF5},                 // F5
};

constexpr bool EachSequenceOnce() {
  for (std::size_t i = 0; i < std::size(kSequences); ++i) {
    for (std::size_t j = i + 1; j < std::size(kSequences); ++j) {
      if (kSequences[i].bytes == kSequences[j].bytes) return false;
    }
  }
  return true;
}
static_assert(EachSequenceOnce(), "a key sequence is listed twice");

}  // namespace

std::span<const BuiltInKeySequence> BuiltInKeySequences() { return kSequences; }

const BuiltInKeySequence* FindBuiltInKeySequence(std::string_view bytes) {
  for (const auto& sequence : kSequences) {
    if (sequence.bytes == bytes) return &sequence;
  }
  return nullptr;
}

// Only the unmodified keys: what an entry's kf13 and above stand for differs
// from terminal to terminal (Shift-F1 in one, Shift-F3 in another), and the
// built-in rules decode the modified forms. Strings that do not start with Esc
// are left out, so that a terminal whose arrows send ^H or ^J keeps Backspace
// and Enter.
std::vector<KeySequence> TerminfoKeySequences() {
  struct Capability {
    const char* name;
    PcKey key;
  };
  static constexpr Capability kCapabilities[] = {
      {"kf1", kF1},     {"kf2", kF2},     {"kf3", kF3},       {"kf4", kF4},
      {"kf5", kF5},     {"kf6", kF6},     {"kf7", kF7},       {"kf8", kF8},
      {"kf9", kF9},     {"kf10", kF10},   {"kf11", kF11},     {"kf12", kF12},
      {"khome", kHome}, {"kend", kEnd},   {"kpp", kPgUp},     {"knp", kPgDn},
      {"kcuu1", kUp},   {"kcud1", kDown}, {"kcub1", kLeft},   {"kcuf1", kRight},
      {"kich1", kIns},  {"kdch1", kDel},  {"kcbt", kShiftTab},
  };
  std::vector<KeySequence> found;
  if (cur_term == nullptr) return found;
  for (const auto& capability : kCapabilities) {
    const char* text = tigetstr(capability.name);
    // tigetstr answers (char*)-1 for a name that is not a string capability.
    if (text == nullptr || text == reinterpret_cast<const char*>(std::intptr_t{-1})) continue;
    const std::string_view bytes(text);
    if (bytes.size() < 2 || bytes[0] != '\x1b') continue;
    found.push_back({std::string(bytes), capability.key.Text()});
  }
  return found;
}

}  // namespace slidaroo
