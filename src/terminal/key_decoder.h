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

 private:
  // What the bytes so far have started.
  enum class Mode { kGround, kEscape, kCsi, kLinuxFunction, kSs3, kUtf8 };

  bool Step(unsigned char byte);
  bool StepUtf8(unsigned char byte);
  void StartUtf8(unsigned char lead);
  void AppendToSequence(unsigned char byte);
  void FinishSequence(Mode kind);
  void AbandonSequence();
  void DecideAfterSilence();
  void Emit(const std::string& key);
  std::optional<std::string> LookUp(std::string_view bytes, std::uint8_t* modifiers) const;
  std::string Resolve(Mode kind) const;

  std::map<std::string, std::string, std::less<>> terminalKeys_;
  std::deque<std::string> ready_;
  Mode mode_ = Mode::kGround;
  bool escapePrefix_ = false;  // an Esc came before this key: Alt held
  std::string sequence_;       // the escape sequence so far, up to a cap
  bool overlong_ = false;      // the sequence ran past the cap
  char32_t codePoint_ = 0;
  int utf8Missing_ = 0;
  int utf8Length_ = 0;
  double lastByteAt_ = 0;
};

}  // namespace slidaroo
