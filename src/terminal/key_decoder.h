// Turns the bytes a terminal sends into the keys of the PC keyboard: one
// character, or byte 0 followed by the PC scan code for an extended key.
// A resumable state machine over tables of sequences: a sequence split over
// reads is one key, a lone Esc is Esc only after a quiet time.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace slidaroo {

// What a terminal sends back to a question rather than for a key: a
// cursor-position report (ESC [ row ; column R), device attributes
// (ESC [ ? ... c), another report with a private marker (ESC [ ? / > / < / =
// ... final), or a control string (ESC P ... ST, ESC ] ... BEL or ST). Kept
// apart from the keys: an answer, whole, split or broken off, is never a key.
enum class AnswerKind { kCursorPosition, kDeviceAttributes, kOtherReport, kControlString };

struct TerminalAnswer {
  AnswerKind kind = AnswerKind::kOtherReport;
  std::string bytes;  // the whole sequence, up to a cap (see kMaxAnswerBytes)
};

// One byte sequence a terminal sends for a key, and the PC key it stands for.
struct KeySequence {
  std::string bytes;
  std::string key;  // "\x1b", "\r", or std::string("\0;", 2) for F1, ...
};

// The key strings of the running terminal from terminfo (setupterm must have
// succeeded), as sequences; empty when there is no terminfo entry.
std::vector<KeySequence> TerminfoKeySequences();

class KeyDecoder {
 public:
  // How long an Esc must stand alone before it is the Esc key.
  static constexpr double kQuietSeconds = 0.05;
  // How long an answer that has begun (a control string with content, a
  // report with a private marker) may pause before it is dropped: a terminal
  // answers in one write, but a slow link may split it.
  static constexpr double kAnswerQuietSeconds = 0.5;
  // The bytes of an answer that are kept; the rest is read and dropped.
  static constexpr std::size_t kMaxAnswerBytes = 256;
  // The answers kept until taken; older ones are dropped first.
  static constexpr std::size_t kMaxAnswersKept = 16;

  // terminalKeys: the running terminal's own sequences, tried with the
  // built-in tables.
  explicit KeyDecoder(std::vector<KeySequence> terminalKeys = {});

  // Bytes read from the terminal at time `now` (seconds, monotonic).
  void Feed(std::string_view bytes, double now);

  // The next complete key, if one is ready at `now`, in arrival order.
  std::optional<std::string> Next(double now);

  // True when a complete key waits to be taken by Next.
  bool HasKey() const { return !ready_.empty(); }

  // When bytes wait that are not yet a key (a lone Esc, a partial sequence),
  // the time at which Next will decide them without more input.
  std::optional<double> DecisionTime() const;

  // The next answer of the terminal, in arrival order.
  std::optional<TerminalAnswer> NextAnswer();

  // A question was sent whose answer is awaited until `until` (seconds, as
  // `now`). While a cursor position is awaited, "ESC [ 1 ; m R" is that
  // answer (it is also Ctrl-F3 and its kin), and a report split over slow
  // reads is kept together; a report of another row is an answer in any case.
  // Only cursor positions and device attributes are counted.
  void Expect(AnswerKind kind, double until);
  // How many answers of this kind are awaited at `now` and have not come.
  int Awaited(AnswerKind kind, double now) const;

 private:
  // What the bytes so far have started.
  enum class Mode { kGround, kEscape, kCsi, kLinuxFunction, kSs3, kUtf8, kString, kStringEscape };

  bool Step(unsigned char byte);
  bool StepUtf8(unsigned char byte);
  void StartUtf8(unsigned char lead);
  void AppendToSequence(unsigned char byte);
  void FinishSequence(Mode kind);
  void AbandonSequence();
  void DecideAfterSilence();
  void Emit(const std::string& key);
  // The answer in sequence_ is complete: kept, never a key.
  void TakeAnswer(AnswerKind kind);
  // An answer follows an Esc typed just before it: that Esc is a key.
  void KeepPrefixEsc();
  // The decoder back at ground; what came of a sequence is dropped.
  void BackToGround();
  // The answer a complete CSI sequence in sequence_ is, if it is one.
  std::optional<AnswerKind> CsiAnswer() const;
  bool PrivateCsi() const;
  bool InAnswer() const;
  void EndStringBefore();
  std::optional<std::string> LookUp(std::string_view bytes, std::uint8_t* modifiers) const;
  std::string Resolve(Mode kind) const;

  std::map<std::string, std::string, std::less<>> terminalKeys_;
  std::deque<std::string> ready_;
  Mode mode_ = Mode::kGround;
  bool escapePrefix_ = false;  // an Esc came before this key: Alt held
  bool escapeEndedString_ = false;  // the Esc in sequence_ broke off a control string
  std::string sequence_;       // the escape sequence so far, up to a cap
  bool stringContent_ = false;  // a control string has content past its introducer
  std::deque<TerminalAnswer> answers_;
  struct Awaiting {
    int count = 0;
    double until = 0;
  };
  Awaiting awaitedCursor_, awaitedAttributes_;
  double feedTime_ = 0;  // the time of the bytes being stepped
  bool overlong_ = false;      // the sequence ran past the cap
  char32_t codePoint_ = 0;
  int utf8Missing_ = 0;
  int utf8Length_ = 0;
  double lastByteAt_ = 0;
};

}  // namespace slidaroo
