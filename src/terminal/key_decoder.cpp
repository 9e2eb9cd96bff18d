#include "terminal/key_decoder.h"

#include <algorithm>
#include <charconv>

#include "console/code_page_437.h"
#include "terminal/key_sequences.h"

namespace slidaroo {

namespace {

// Longer than any key sequence; the rest of a longer one is skipped, not kept.
constexpr std::size_t kMaxSequenceBytes = 32;

constexpr unsigned char kEsc = 0x1B;
const std::string kEscKey(1, '\x1b');
const std::string kAltEscKey = AltKey(kEsc).value_or(kOrdinaryKey).Text();
const std::string kUnmappedCharacter = "?";

// A key given as text: one character, or byte 0 and a scan code.
std::optional<PcKey> ParseKey(std::string_view key) {
  if (key.size() == 1 && key[0] != '\0') return CharacterKey(key[0]);
  if (key.size() == 2 && key[0] == '\0') return ExtendedKey(static_cast<std::uint8_t>(key[1]));
  return std::nullopt;
}

// A byte that is a key by itself. Byte 0 (Ctrl-Space, Ctrl-@) becomes the
// PC's Ctrl-2, since a lone byte 0 would read as the start of an extended key.
std::string PlainKey(unsigned char byte) {
  switch (byte) {
    case 0x00: return ExtendedKey(3).Text();
    case 0x0A: return "\r";  // Enter, as a terminal may send it
    case 0x7F: return "\b";  // Backspace, as most terminals send it
    default: return std::string(1, static_cast<char>(byte));
  }
}

// The modifiers of an xterm modifier parameter; a value past the four bits
// keeps a bit set that no PC key has, so the key stays ordinary.
std::uint8_t XtermModifiers(int parameter) {
  if (parameter < 1 || parameter - 1 > 0xF) return kMeta;
  return static_cast<std::uint8_t>(parameter - 1);
}

// The numbers of a parameter string "n;m"; empty unless it is only digits
// and separators.
std::vector<int> ParseParameters(std::string_view text) {
  std::vector<int> numbers;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find(';', at), text.size());
    int value = 0;
    const auto [stop, error] = std::from_chars(text.data() + at, text.data() + end, value);
    if (end == at || error != std::errc{} || stop != text.data() + end) return {};
    numbers.push_back(value);
    at = end + 1;
  }
  return numbers;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

KeyDecoder::KeyDecoder(std::vector<KeySequence> terminalKeys) {
  // A key that is not one character or an extended key could not come out of
  // PollKey; such an entry is left out. The first entry of a sequence counts.
  for (auto& sequence : terminalKeys) {
    if (!sequence.bytes.empty() && ParseKey(sequence.key)) {
      terminalKeys_.emplace(std::move(sequence.bytes), std::move(sequence.key));
    }
  }
}

void KeyDecoder::Feed(std::string_view bytes, double now) {
  // Bytes after a silence do not continue what came before it.
  if (const auto decide = DecisionTime(); decide && now >= *decide) DecideAfterSilence();
  if (bytes.empty()) return;
  feedTime_ = now;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    while (!Step(byte)) {
    }
  }
  lastByteAt_ = now;
}

std::optional<std::string> KeyDecoder::Next(double now) {
  if (const auto decide = DecisionTime(); ready_.empty() && decide && now >= *decide) DecideAfterSilence();
  if (ready_.empty()) return std::nullopt;
  std::string key = std::move(ready_.front());
  ready_.pop_front();
  return key;
}

std::optional<double> KeyDecoder::DecisionTime() const {
  if (mode_ == Mode::kGround) return std::nullopt;
  return lastByteAt_ + (InAnswer() ? kAnswerQuietSeconds : kQuietSeconds);
}

std::optional<TerminalAnswer> KeyDecoder::NextAnswer() {
  if (answers_.empty()) return std::nullopt;
  TerminalAnswer answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

void KeyDecoder::Expect(AnswerKind kind, double until) {
  Awaiting* awaiting = kind == AnswerKind::kCursorPosition     ? &awaitedCursor_
                       : kind == AnswerKind::kDeviceAttributes ? &awaitedAttributes_
                                                               : nullptr;
  if (!awaiting) return;
  if (awaiting->until <= feedTime_) awaiting->count = 0;  // what was awaited before has expired
  ++awaiting->count;
  awaiting->until = std::max(awaiting->until, until);
}

int KeyDecoder::Awaited(AnswerKind kind, double now) const {
  const Awaiting& awaiting = kind == AnswerKind::kCursorPosition ? awaitedCursor_ : awaitedAttributes_;
  if (kind != AnswerKind::kCursorPosition && kind != AnswerKind::kDeviceAttributes) return 0;
  return now < awaiting.until ? awaiting.count : 0;
}

bool KeyDecoder::PrivateCsi() const {
  return mode_ == Mode::kCsi && sequence_.size() >= 3 && sequence_[2] >= 0x3C && sequence_[2] <= 0x3F;
}

// Bytes that have begun an answer wait longer before they are decided: a
// control string with content, a report with a private marker, and while a
// cursor position is awaited, a report of digits and separators.
bool KeyDecoder::InAnswer() const {
  if (mode_ == Mode::kString || mode_ == Mode::kStringEscape) return stringContent_;
  if (mode_ != Mode::kCsi) return false;
  if (PrivateCsi()) return true;
  if (awaitedCursor_.count == 0 || awaitedCursor_.until <= lastByteAt_) return false;
  return sequence_.size() > 2 && sequence_.find_first_not_of("0123456789;", 2) == std::string::npos;
}

std::optional<AnswerKind> KeyDecoder::CsiAnswer() const {
  // Pre: sequence_ holds a complete CSI sequence.
  if (PrivateCsi()) {
    return sequence_[2] == '?' && sequence_.back() == 'c' ? AnswerKind::kDeviceAttributes : AnswerKind::kOtherReport;
  }
  if (overlong_ || sequence_.back() != 'R') return std::nullopt;
  const auto parameters = ParseParameters(std::string_view(sequence_).substr(2, sequence_.size() - 3));
  if (parameters.size() != 2) return std::nullopt;
  const bool awaited = awaitedCursor_.count > 0 && feedTime_ < awaitedCursor_.until;
  if (parameters[0] != 1 || awaited) return AnswerKind::kCursorPosition;
  return std::nullopt;
}

// An answer begins with its own Esc, and no key is Alt with an answer: an Esc
// just before it (Esc Esc [ ? ... c) was typed alone, and is the Esc key.
// Only an Esc that broke off a control string came from the terminal.
void KeyDecoder::KeepPrefixEsc() {
  if (escapePrefix_ && !escapeEndedString_) ready_.push_back(kEscKey);
  escapePrefix_ = false;
}

void KeyDecoder::TakeAnswer(AnswerKind kind) {
  KeepPrefixEsc();
  if (answers_.size() >= kMaxAnswersKept) answers_.pop_front();
  answers_.push_back({kind, sequence_});
  Awaiting* awaiting = kind == AnswerKind::kCursorPosition     ? &awaitedCursor_
                       : kind == AnswerKind::kDeviceAttributes ? &awaitedAttributes_
                                                               : nullptr;
  if (awaiting && awaiting->count > 0) --awaiting->count;
  BackToGround();
}

void KeyDecoder::BackToGround() {
  mode_ = Mode::kGround;
  escapePrefix_ = false;
  escapeEndedString_ = false;
  sequence_.clear();
  overlong_ = false;
  stringContent_ = false;
  utf8Missing_ = 0;
}

// One byte in the current mode. False when the byte ended what came before
// without belonging to it: the mode is back to ground and the byte must be
// taken again.
bool KeyDecoder::Step(unsigned char byte) {
  switch (mode_) {
    case Mode::kGround:
      if (byte == kEsc) {
        mode_ = Mode::kEscape;
        sequence_.assign(1, '\x1b');
      } else if (byte >= 0x80) {
        StartUtf8(byte);
      } else {
        Emit(PlainKey(byte));
      }
      return true;

    case Mode::kEscape:
      if (byte == '[' || byte == 'O') {
        AppendToSequence(byte);
        mode_ = byte == '[' ? Mode::kCsi : Mode::kSs3;
        return true;
      }
      if (escapePrefix_ && (byte == 'P' || byte == ']')) {
        // Esc, then a control string begins: no key is Alt with a string,
        // so the first Esc stood alone; the second starts the string.
        KeepPrefixEsc();
        escapeEndedString_ = false;
        sequence_.assign(1, '\x1b');
        return false;
      }
      if (escapePrefix_) {
        // Esc Esc and then not a sequence: Alt-Esc; the byte starts anew.
        Emit(kAltEscKey);
        return false;
      }
      if (byte == kEsc) {
        // The first Esc may be Alt before a sequence (rxvt's Alt-Up is
        // Esc Esc [ A); what follows decides.
        escapePrefix_ = true;
        return true;
      }
      if (byte >= 0x80) {
        escapePrefix_ = true;
        StartUtf8(byte);
        return true;
      }
      if (byte == 'P' || byte == ']') {
        // A device control string or an operating system command: what a
        // terminal answers with. Alone, it was Alt with that key.
        AppendToSequence(byte);
        mode_ = Mode::kString;
        stringContent_ = false;
        return true;
      }
      AppendToSequence(byte);
      FinishSequence(Mode::kEscape);
      return true;

    case Mode::kCsi:
      // Pre: sequence_ holds Esc [ and what followed of the sequence.
      if (sequence_.size() == 2 && !overlong_ && byte == '[') {
        AppendToSequence(byte);
        mode_ = Mode::kLinuxFunction;
        return true;
      }
      if (byte >= 0x40 && byte <= 0x7E) {
        AppendToSequence(byte);
        if (const auto answer = CsiAnswer()) {
          TakeAnswer(*answer);
          return true;
        }
        FinishSequence(Mode::kCsi);
        return true;
      }
      if (byte == '$' && !PrivateCsi()) {
        // rxvt's Shift suffix ends the sequence, though it is an intermediate
        // byte by the standard.
        AppendToSequence(byte);
        FinishSequence(Mode::kCsi);
        return true;
      }
      if (byte >= 0x20 && byte <= 0x3F) {
        AppendToSequence(byte);
        return true;
      }
      if (PrivateCsi()) {
        KeepPrefixEsc();
        BackToGround();  // a report broken off is dropped, not a key
        return false;
      }
      AbandonSequence();
      return false;

    case Mode::kLinuxFunction:
      if (byte >= 0x40 && byte <= 0x7E) {
        AppendToSequence(byte);
        FinishSequence(Mode::kLinuxFunction);
        return true;
      }
      AbandonSequence();
      return false;

    case Mode::kSs3:
      // Some terminals put a modifier between Esc O and the final byte.
      if (byte >= 0x30 && byte <= 0x3F) {
        AppendToSequence(byte);
        return true;
      }
      if (byte >= 0x40 && byte <= 0x7E) {
        AppendToSequence(byte);
        FinishSequence(Mode::kSs3);
        return true;
      }
      AbandonSequence();
      return false;

    case Mode::kUtf8:
      return StepUtf8(byte);

    case Mode::kString:
      // Pre: sequence_ holds Esc and the introducer, then the content so far.
      if (byte == 0x07) {  // BEL ends an operating system command
        AppendToSequence(byte);
        TakeAnswer(AnswerKind::kControlString);
        return true;
      }
      if (byte == kEsc) {
        mode_ = Mode::kStringEscape;
        return true;
      }
      if (byte >= 0x20 && byte <= 0x7E) {
        stringContent_ = true;
        AppendToSequence(byte);
        return true;
      }
      EndStringBefore();
      return false;

    case Mode::kStringEscape:
      if (byte == '\\') {  // ST, the string terminator
        AppendToSequence(kEsc);
        AppendToSequence(byte);
        TakeAnswer(AnswerKind::kControlString);
        return true;
      }
      // The Esc did not end the string: it starts anew, with this byte. It
      // came with the string, so it is never a lone Esc before an answer.
      EndStringBefore();
      mode_ = Mode::kEscape;
      sequence_.assign(1, '\x1b');
      escapeEndedString_ = true;
      return false;
  }
  return true;
}

// A control string broken off by a byte that no string holds: with content it
// was an answer and is dropped; without, the introducer was Alt with its key.
void KeyDecoder::EndStringBefore() {
  if (stringContent_) {
    KeepPrefixEsc();
    BackToGround();
  } else {
    Emit(AltKey(static_cast<unsigned char>(sequence_[1])).value_or(kOrdinaryKey).Text());
  }
}

void KeyDecoder::StartUtf8(unsigned char lead) {
  struct Lead {
    unsigned char first, last, payloadMask;
    int length;
  };
  static constexpr Lead kLeads[] = {
      {0xC2, 0xDF, 0x1F, 2},
      {0xE0, 0xEF, 0x0F, 3},
      {0xF0, 0xF4, 0x07, 4},
  };
  for (const auto& form : kLeads) {
    if (lead >= form.first && lead <= form.last) {
      mode_ = Mode::kUtf8;
      codePoint_ = lead & form.payloadMask;
      utf8Length_ = form.length;
      utf8Missing_ = form.length - 1;
      return;
    }
  }
  // A byte that cannot start a character is one key of its own.
  Emit(escapePrefix_ ? kOrdinaryKey.Text() : kUnmappedCharacter);
}

bool KeyDecoder::StepUtf8(unsigned char byte) {
  if ((byte & 0xC0) != 0x80) {
    // The character broke off: what came of it is one key.
    Emit(escapePrefix_ ? kOrdinaryKey.Text() : kUnmappedCharacter);
    return false;
  }
  codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
  if (--utf8Missing_ > 0) return true;
  const bool valid = (utf8Length_ == 2) ||
                     (utf8Length_ == 3 && codePoint_ >= 0x800 && (codePoint_ < 0xD800 || codePoint_ > 0xDFFF)) ||
                     (utf8Length_ == 4 && codePoint_ >= 0x10000 && codePoint_ <= 0x10FFFF);
  if (escapePrefix_) {
    Emit(kOrdinaryKey.Text());  // Alt with a character the PC has no Alt code for
    return true;
  }
  // A typed character whose byte is a control byte (the pictographs, such as
  // the arrow that is byte 27) must not act as Esc, Enter or Tab.
  const auto byteOf = valid ? UnicodeToCodePage437(codePoint_) : std::nullopt;
  if (byteOf && *byteOf >= 0x20 && *byteOf != 0x7F) {
    Emit(std::string(1, static_cast<char>(*byteOf)));
  } else {
    Emit(kUnmappedCharacter);
  }
  return true;
}

void KeyDecoder::AppendToSequence(unsigned char byte) {
  const bool answer = mode_ == Mode::kString || mode_ == Mode::kStringEscape || PrivateCsi();
  if (sequence_.size() < (answer ? kMaxAnswerBytes : kMaxSequenceBytes)) {
    sequence_ += static_cast<char>(byte);
  } else {
    overlong_ = true;
  }
}

void KeyDecoder::FinishSequence(Mode kind) { Emit(Resolve(kind)); }

// A sequence that stops before its final byte. Esc [ or Esc O alone were Alt
// with that key; anything longer is one ordinary key, never Esc and never
// several keys.
void KeyDecoder::AbandonSequence() {
  std::optional<PcKey> alt;
  if (!escapePrefix_ && !overlong_ && sequence_.size() == 2) {
    alt = AltKey(static_cast<unsigned char>(sequence_[1]));
  }
  Emit(alt.value_or(kOrdinaryKey).Text());
}

void KeyDecoder::DecideAfterSilence() {
  switch (mode_) {
    case Mode::kGround:
      return;
    case Mode::kEscape:
      Emit(escapePrefix_ ? kAltEscKey : kEscKey);
      return;
    case Mode::kCsi:
      if (InAnswer()) {
        KeepPrefixEsc();
        BackToGround();
        return;
      }
      AbandonSequence();
      return;
    case Mode::kLinuxFunction:
    case Mode::kSs3:
      AbandonSequence();
      return;
    case Mode::kString:
      EndStringBefore();
      return;
    case Mode::kStringEscape:
      EndStringBefore();
      Emit(kEscKey);  // the Esc that followed stood alone
      return;
    case Mode::kUtf8:
      Emit(escapePrefix_ ? kOrdinaryKey.Text() : kUnmappedCharacter);
      return;
  }
}

// Every key leaves through here, and the decoder is back at ground after it.
void KeyDecoder::Emit(const std::string& key) {
  ready_.push_back(key);
  BackToGround();
}

// The running terminal's own sequence first: where it differs from a built-in
// one, it is what this terminal means.
std::optional<std::string> KeyDecoder::LookUp(std::string_view bytes, std::uint8_t* modifiers) const {
  if (const auto it = terminalKeys_.find(bytes); it != terminalKeys_.end()) {
    *modifiers = kNoModifier;
    return it->second;
  }
  if (const auto* sequence = FindBuiltInKeySequence(bytes)) {
    *modifiers = sequence->modifiers;
    return sequence->key.Text();
  }
  return std::nullopt;
}

// The key of a complete sequence in sequence_ (Esc and at least one byte).
std::string KeyDecoder::Resolve(Mode kind) const {
  if (overlong_) return kOrdinaryKey.Text();
  const std::uint8_t held = escapePrefix_ ? kAlt : kNoModifier;
  const auto withModifiers = [&](const std::string& key, std::uint8_t modifiers) {
    if ((modifiers | held) == kNoModifier) return key;
    const auto pcKey = ParseKey(key);
    return (pcKey ? ApplyModifiers(*pcKey, modifiers | held) : kOrdinaryKey).Text();
  };

  std::uint8_t modifiers = kNoModifier;
  if (const auto key = LookUp(sequence_, &modifiers)) return withModifiers(*key, modifiers);

  if (kind == Mode::kEscape) {
    // Pre: Esc and one byte below 0x80 other than Esc, [ and O.
    return AltKey(static_cast<unsigned char>(sequence_[1])).value_or(kOrdinaryKey).Text();
  }
  if (kind == Mode::kLinuxFunction) return kOrdinaryKey.Text();

  // A modified form: the unmodified sequence it is built on, and what is held.
  const std::string_view introducer = std::string_view(sequence_).substr(0, 2);
  const char last = sequence_.back();
  const auto parameters = ParseParameters(std::string_view(sequence_).substr(2, sequence_.size() - 3));
  std::string base;
  std::uint8_t formModifiers = kNoModifier;
  if (kind == Mode::kCsi && last == '~' && parameters.size() == 2) {
    base = "\x1b[" + std::to_string(parameters[0]) + "~";  // xterm: CSI n ; m ~
    formModifiers = XtermModifiers(parameters[1]);
  } else if (kind == Mode::kCsi && (last == '$' || last == '^' || last == '@') && parameters.size() == 1) {
    base = "\x1b[" + std::to_string(parameters[0]) + "~";  // rxvt: CSI n $, ^, @
    formModifiers = static_cast<std::uint8_t>(last == '$' ? kShift : last == '^' ? kCtrl : kCtrl | kShift);
  } else if (IsLetter(last) && parameters.size() == 2 && parameters[0] == 1) {
    base = std::string(introducer) + last;  // xterm: CSI 1 ; m A, and SS3 alike
    formModifiers = XtermModifiers(parameters[1]);
  } else if (kind == Mode::kSs3 && IsLetter(last) && parameters.size() == 1) {
    base = std::string(introducer) + last;  // older terminals: SS3 m P
    formModifiers = XtermModifiers(parameters[0]);
  } else {
    return kOrdinaryKey.Text();
  }
  if (const auto key = LookUp(base, &modifiers)) {
    return withModifiers(*key, static_cast<std::uint8_t>(modifiers | formModifiers));
  }
  return kOrdinaryKey.Text();
}

}  // namespace slidaroo
