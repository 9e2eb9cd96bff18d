// The headless back end of the tests: a key queue that a test fills, a manual
// clock that a test advances or that steps at each poll, a chosen display kind,
// and a record of every console operation in order (its own, beside the parts
// of the console: a run on it keeps the record when started with it). PollKey
// never blocks; with sleepUntilNeeded it sleeps in virtual time instead of
// returning every tick.
#pragma once

#include <deque>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console_backend.h"
#include "console/console_event.h"

namespace slidaroo {

class HeadlessBackend : public ConsoleBackend, public ConsoleRecord {
 public:
  struct Options {
    bool monochrome = false;
    bool stream = false;          // start as a stream of lines, as a terminal does
    int rows = 25, columns = 80;  // the display's size, for the full-screen check
    Cursor startCursor{1, 1};
    double clockStart = 36000.0;          // 10:00 in the morning
    // One clock tick a poll, but for a poll whose wait's deadline has passed
    // already: that one ends the wait without moving the clock.
    double clockStepPerPoll = 1.0 / 18.2;
    // Polls allowed before the run is taken to hang (the test then fails).
    // A pass slept through counts as a poll.
    long maxPolls = 50'000'000;
    // When no key is ready, a poll goes on stepping the clock, as the passes
    // of the wait would, until the clock passes the wait's clock need or a key
    // is due, and only then returns: a sleeping back end's wake-ups.
    bool sleepUntilNeeded = false;
    // EndRunIfAsked ends the run with this status (as a signal would) from its
    // call numbered endAtCheck (0-based) on; never when endAtCheck < 0.
    long endAtCheck = -1;
    int endStatus = 130;
    // A stream of plain lines, as when output is not a terminal: no cursor
    // moves within a line.
    bool plainStream = false;
  };

  HeadlessBackend() : HeadlessBackend(Options{}) {}
  explicit HeadlessBackend(Options options) : options_(options), clock_(options.clockStart) {}

  // A key that PollKey returns once the clock has reached `at` (at once by default).
  void PushKey(std::string key, double at = -std::numeric_limits<double>::infinity());
  void SetClock(double seconds) { clock_ = seconds; }
  void AdvanceClock(double seconds) { clock_ += seconds; }
  double Clock() const { return clock_; }
  // What the display shows at start (default: light grey blanks).
  void SetInitialVideo(const VideoMemory& video) { initialVideo_ = video; }
  // The adapter's video memory, from the start of the console on.
  const VideoMemory& Video() const { return *video_; }

  const std::vector<ConsoleEvent>& Events() const { return events_; }
  std::vector<ConsoleEvent> EventsOf(ConsoleOp op) const;
  int Bells() const { return bells_; }
  // Passes of the waits: each PollKey, and each pass slept through.
  long Polls() const { return polls_; }
  long EndChecks() const { return endChecks_; }
  // PollKey calls the program made (fewer than Polls when it slept).
  long Wakes() const { return wakes_; }
  std::size_t KeysLeft() const { return keys_.size(); }
  // The stream output so far as code page 437 bytes, "\n" for each line end.
  const std::string& StreamText() const { return stream_; }
  // The last line the run handed on to keep, and whether it was a failure.
  const std::optional<std::pair<std::string, bool>>& FinalLine() const { return finalLine_; }

  // The display.
  bool Monochrome() const override { return options_.monochrome; }
  bool StartsAsStream() const override { return options_.stream; }
  std::string CheckFullScreen(int rows, int columns) override;
  Cursor StartCursor() const override { return options_.startCursor; }
  void Attach(VideoMemory& video) override;
  void Flush(Cursor cursor, bool screenMode) override;
  void KeepFinalLine(std::string_view text, bool failure) override { finalLine_.emplace(std::string(text), failure); }

  // The stream.
  void StreamGlyph(std::uint8_t character, std::uint8_t attribute) override;
  void StreamLineEnd() override;
  bool StreamMovesCursor() const override { return !options_.plainStream; }
  void StreamColumn(int column) override;
  void Bell() override { ++bells_; }

  // The keys and the clock.
  void SetClockNeed(double seconds) override { clockNeed_ = seconds; }
  std::string PollKey() override;
  void EndRunIfAsked() override;
  double ClockSeconds() override { return clock_; }

  // The record.
  void Record(const ConsoleEvent& event) override { events_.push_back(event); }

 private:
  // The clock has passed the finite clock need of the wait that polls.
  bool ClockNeedMet() const;

  struct TimedKey {
    std::string key;
    double at;
  };
  Options options_;
  double clock_;
  std::deque<TimedKey> keys_;
  std::optional<VideoMemory> initialVideo_;
  VideoMemory* video_ = nullptr;
  std::vector<ConsoleEvent> events_;
  std::string stream_;
  std::size_t streamAt_ = 0;  // where the next glyph goes in stream_
  std::optional<std::pair<std::string, bool>> finalLine_;
  int bells_ = 0;
  long polls_ = 0;
  long endChecks_ = 0;
  long wakes_ = 0;
  double clockNeed_ = kEveryTick;
};

// Starts the console on the headless back end, its record kept. (A run that
// needs no record starts with StartConsole(backend, nullptr).)
void StartConsole(HeadlessBackend& backend);

}  // namespace slidaroo
