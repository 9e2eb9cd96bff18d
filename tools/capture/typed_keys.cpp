#include "capture/typed_keys.h"

#include <array>

#include "console/pc_keys.h"
#include "terminal/key_sequences.h"

namespace slidekit {

namespace {

using slidaroo::PcKey;

// The decoder's answers kept until taken, as the decoder keeps its own.
constexpr std::size_t kAnswersKept = slidaroo::KeyDecoder::kMaxAnswersKept;

// The paste marks of the user's terminal, which the decoder has no name for.
constexpr std::string_view kPasteStart = "\x1b[200~", kPasteEnd = "\x1b[201~";

// A key beyond characters as the program's terminal names it.
struct Named {
  ProgramKey key = ProgramKey::Enter;
  unsigned modifiers = 0;
  int function = 0;
};

// The PC's extended keys that the program's terminal has, by scan code: each
// key alone and with the modifiers the PC has a code for (a modified key
// without one is no PC key, and goes on as typed).
const std::array<std::optional<Named>, 256>& ExtendedKeys() {
  static const std::array<std::optional<Named>, 256> table = [] {
    std::array<std::optional<Named>, 256> t{};
    struct Base {
      PcKey key;
      Named named;
    };
    std::vector<Base> bases = {
        {slidaroo::ExtendedKey(slidaroo::kScanUp), {ProgramKey::Up}},
        {slidaroo::ExtendedKey(slidaroo::kScanDown), {ProgramKey::Down}},
        {slidaroo::ExtendedKey(slidaroo::kScanLeft), {ProgramKey::Left}},
        {slidaroo::ExtendedKey(slidaroo::kScanRight), {ProgramKey::Right}},
        {slidaroo::ExtendedKey(slidaroo::kScanHome), {ProgramKey::Home}},
        {slidaroo::ExtendedKey(slidaroo::kScanEnd), {ProgramKey::End}},
        {slidaroo::ExtendedKey(slidaroo::kScanPgUp), {ProgramKey::PageUp}},
        {slidaroo::ExtendedKey(slidaroo::kScanPgDn), {ProgramKey::PageDown}},
        {slidaroo::ExtendedKey(slidaroo::kScanIns), {ProgramKey::Insert}},
        {slidaroo::ExtendedKey(slidaroo::kScanDel), {ProgramKey::Delete}},
    };
    for (int n = 1; n <= 12; ++n) bases.push_back({slidaroo::FunctionKey(n), {ProgramKey::Function, 0, n}});
    for (const Base& base : bases)
      for (const std::uint8_t modifiers : {slidaroo::kNoModifier, slidaroo::kShift, slidaroo::kCtrl, slidaroo::kAlt}) {
        const PcKey code = slidaroo::ApplyModifiers(base.key, modifiers);
        if (code.character != 0 || code.scan == slidaroo::kOrdinaryKey.scan) continue;
        Named named = base.named;
        named.modifiers = modifiers;
        t[code.scan] = named;
      }
    t[slidaroo::kScanShiftTab] = Named{ProgramKey::Tab, slidaroo::kShift};
    return t;
  }();
  return table;
}

// The keypad's key that the user's terminal sent in its application mode,
// which the decoder names by the character it stands for.
std::optional<ProgramKey> KeypadKey(std::string_view bytes) {
  if (!bytes.starts_with("\x1bO")) return std::nullopt;
  const slidaroo::BuiltInKeySequence* sequence = slidaroo::FindBuiltInKeySequence(bytes);
  if (sequence == nullptr || sequence->key.character == 0) return std::nullopt;
  const char c = sequence->key.character;
  if (c >= '0' && c <= '9') return static_cast<ProgramKey>(static_cast<int>(ProgramKey::Keypad0) + (c - '0'));
  switch (c) {
    case '*': return ProgramKey::KeypadMultiply;
    case '+': return ProgramKey::KeypadPlus;
    case ',': return ProgramKey::KeypadComma;
    case '-': return ProgramKey::KeypadMinus;
    case '.': return ProgramKey::KeypadPeriod;
    case '/': return ProgramKey::KeypadDivide;
    case '\r': return ProgramKey::KeypadEnter;
    case '=': return ProgramKey::KeypadEqual;
    default: return std::nullopt;
  }
}

// One key as the program's terminal sends it.
std::string Encode(VtermScreen& screen, const std::string& key, const std::string& bytes) {
  if (key.size() == 2 && key[0] == '\0') {
    if (bytes == kPasteStart) return screen.PasteBytes(true);
    if (bytes == kPasteEnd) return screen.PasteBytes(false);
    if (const auto& named = ExtendedKeys()[static_cast<unsigned char>(key[1])])
      return screen.KeyBytes(named->key, named->modifiers, named->function);
    return bytes;  // Alt with a character or a control, or a key the PC has no code for
  }
  if (const auto keypad = KeypadKey(bytes)) return screen.KeyBytes(*keypad);
  // The controls that a terminal's mode can change; the others are bytes.
  if (bytes == "\r") return screen.KeyBytes(ProgramKey::Enter);
  if (bytes == "\t") return screen.KeyBytes(ProgramKey::Tab);
  if (bytes == "\x7f") return screen.KeyBytes(ProgramKey::Backspace);
  if (bytes == "\x1b") return screen.KeyBytes(ProgramKey::Escape);
  return bytes;
}

}  // namespace

TypedKeys::TypedKeys(int saveKey, std::vector<slidaroo::KeySequence> terminalKeys)
    : decoder_(std::move(terminalKeys)), saveKey_(slidaroo::FunctionKey(saveKey).Text()) {}

void TypedKeys::Feed(std::string_view bytes, double now) {
  Decide(now);
  // Byte by byte, so that each key keeps the bytes it came from.
  for (const char byte : bytes) {
    decoder_.Feed(std::string_view(&byte, 1), now);
    Collect(byte, now);
  }
}

void TypedKeys::Decide(double now) {
  if (const auto decide = decoder_.DecisionTime(); decide && now >= *decide) Collect(std::nullopt, now);
}

// After one byte the decoder has made nothing yet (the byte goes on what is
// pending), or a key of the bytes pending with this one (it is back at its
// ground), or a key of the bytes pending without it (the byte began the next
// sequence), or an answer of them; two keys at once are the pending bytes and
// the byte. An answer takes its bytes with it: they never reach the program.
void TypedKeys::Collect(std::optional<char> byte, double now) {
  std::vector<std::string> keys;
  while (auto key = decoder_.Next(now)) keys.push_back(std::move(*key));
  bool answered = false;
  while (auto answer = decoder_.NextAnswer()) {
    if (answers_.size() >= kAnswersKept) answers_.pop_front();
    answers_.push_back(std::move(*answer));
    answered = true;
  }
  const bool atGround = !decoder_.DecisionTime();
  const std::string here = byte ? std::string(1, *byte) : std::string();
  if (answered) {
    // Only an Esc typed just before the answer comes with it.
    for (std::string& key : keys) keys_.push_back({std::move(key), "\x1b"});
    pending_ = atGround ? std::string() : here;
    return;
  }
  if (keys.empty()) {
    // Nothing decided: the byte is pending too, unless what was pending was
    // dropped (a broken answer).
    if (atGround)
      pending_.clear();
    else
      pending_ += here;
    return;
  }
  if (atGround && keys.size() == 1) {
    keys_.push_back({std::move(keys[0]), pending_ + here});
  } else {
    keys_.push_back({std::move(keys[0]), pending_});
    for (std::size_t i = 1; i < keys.size(); ++i)
      keys_.push_back({std::move(keys[i]), atGround && i + 1 == keys.size() ? here : std::string()});
  }
  pending_ = atGround ? std::string() : here;
}

std::string TypedKeys::TakeForProgram(VtermScreen& screen, int& presses) {
  std::string out;
  presses = 0;
  for (; !keys_.empty(); keys_.pop_front()) {
    const Key& key = keys_.front();
    if (key.key == saveKey_)
      ++presses;
    else
      out += Encode(screen, key.key, key.bytes);
  }
  return out;
}

std::optional<slidaroo::TerminalAnswer> TypedKeys::NextAnswer() {
  if (answers_.empty()) return std::nullopt;
  slidaroo::TerminalAnswer answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

}  // namespace slidekit
