// The back end for a real terminal on standard input and output: stream lines
// at the terminal's cursor, then the whole screen through the renderer; keys
// through the decoder; waits that block; signals, stops and resizes; and the
// terminal handed back at every end. Plain lines when standard output is not a
// terminal.
#include "terminal/terminal_backend.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "console/code_page_437.h"
#include "terminal/blink_edge_memo.h"
#include "terminal/colour_query.h"
#include "terminal/colour_sequences.h"
#include "console/console.h"
#include "terminal/cursor_position_report.h"
#include "terminal/key_decoder.h"
#include "terminal/screen_renderer.h"
#include "terminal/size_wait.h"
#include "terminal/terminal_capabilities.h"
#include "console/tick_clock.h"
#include "terminal/terminal_signals.h"
#include "terminal/tty_mode.h"
#include "terminal/update_memo.h"

namespace slidaroo {

namespace {

constexpr int kInput = STDIN_FILENO;
constexpr int kOutput = STDOUT_FILENO;
// End of input, or a read or write error on the terminal.
constexpr int kTerminalGoneStatus = 129;
// Plain lines that could not be written: the status of an error line.
constexpr int kOutputFailedStatus = 255;
// How long after a question its answer is still awaited: one that comes
// later than the run waited for it is read and dropped before the terminal is
// handed back, so that it never reaches the shell.
constexpr double kLateAnswerSeconds = 0.5;
// Esc while the terminal is too small: the status of a refusal.
constexpr int kTooSmallStatus = 255;
// How often a full-screen run in the background looks whether it has been
// brought to the foreground.
constexpr int kForegroundLookMs = 200;

Pen DefaultPen() {
  Pen pen;
  pen.terminalDefault = true;
  return pen;
}

// The longest a poll sleeps without looking at the clock again.
constexpr double kLongestSleepSeconds = 60.0;

// The input read to its end (or a poll that found it empty) this recently is
// taken as still empty when an update is about to go out: the screen's load
// in between takes a small part of this, and a key that comes within it is
// read by the next poll, at once. A look of its own would cost a poll a key.
constexpr double kInputSeenEmptySeconds = 0.005;

int MillisecondsUntil(double deadline, double now) {
  const double ms = std::ceil((deadline - now) * 1000.0);
  return static_cast<int>(std::clamp(ms, 0.0, kLongestSleepSeconds * 1000.0));
}

class TerminalBackend final : public ConsoleBackend {
 public:
  TerminalBackend()
      : caps_(ProbeTerminal(ReadTerminalEnvironment(), kInput, kOutput)),
        clock_(TickClock::StartNow()),
        decoder_(TerminfoLoaded() ? TerminfoKeySequences() : std::vector<KeySequence>{}) {
    if (caps_.drawing) signalsInstalled_ = signals_.Install();
  }

  ~TerminalBackend() override { HandBack(); }

  bool Monochrome() const override { return caps_.depth == ColourDepth::Monochrome; }
  bool StartsAsStream() const override { return true; }

  int StreamStartColumn() override {
    // A run in the background asks nothing: the question needs raw mode.
    if (!caps_.interactive || fullScreen_ || !InForeground()) return 1;
    const auto reported = AskCursorPosition();
    streamColumn_ = reported ? std::clamp(reported->column, 1, kScreenColumns + 1) : 1;
    return streamColumn_;
  }

  void StreamGlyph(std::uint8_t character, std::uint8_t attribute) override {
    ++streamColumn_;
    if (!caps_.drawing) {
      pending_ += GlyphUtf8(character);
      return;
    }
    CellLook look = LookOf(character, attribute, caps_.depth, true);
    // Text in the user's light grey on black shows in the terminal's own
    // colours, so that a line among shell output looks like the shell's.
    if (attribute == 0x07 || (caps_.depth == ColourDepth::Monochrome && look.pen == Pen{})) look.pen = DefaultPen();
    pending_ += PenChange(streamPen_, look.pen, caps_.depth);
    streamPen_ = look.pen;
    pending_ += GlyphUtf8(look.glyph);
  }

  void StreamLineEnd() override {
    streamColumn_ = 1;
    if (!caps_.drawing) {
      pending_ += '\n';
      return;
    }
    // Back to the default colours first, so that a scroll fills the new line
    // with the terminal's background.
    pending_ += PenChange(streamPen_, DefaultPen(), caps_.depth);
    streamPen_ = DefaultPen();
    pending_ += "\r\n";
  }

  bool StreamMovesCursor() const override { return caps_.drawing; }

  // CHA (ECMA-48 8.3.9): the column of the current line, which also ends a
  // wait after the last column.
  void StreamColumn(int column) override {
    streamColumn_ = column;
    pending_ += "\x1b[" + std::to_string(std::min(column, kScreenColumns)) + "G";
  }

  void Bell() override {
    if (caps_.drawing) pending_ += '\a';
  }

  void EnterScreenMode() override {
    if (!caps_.drawing || renderer_) return;
    EnterRawMode();
    pending_ += caps_.cursor.pcCursor;
    cursorShapeSet_ = !caps_.cursor.pcCursor.empty();
    ArmFaultRestore();
    const auto size = TerminalSizeNow();
    renderer_.emplace(ScreenRenderer(caps_.depth, size ? size->rows : kScreenRows,
                                     size ? size->columns : kScreenColumns,
                                     RendererFeatures{caps_.repeatGlyph, caps_.eraseInColour}));
  }

  void Attach(VideoMemory& video) override { attached_ = &video; }

  void Flush(Cursor cursor, bool screenMode) override {
    held_ = false;
    // Stores since the last update make the kept blink edges stale: asking
    // for the renderer forgets them.
    if (renderer_) renderer_->Renderer();
    std::string out = std::move(pending_);
    pending_.clear();
    if (screenMode && renderer_) {
      video_ = attached_;
      cursor_ = cursor;
      std::string update = Update(BlinkVisible());
      if (out.empty())
        out = std::move(update);
      else
        out += update;
    } else {
      attached_->touched.reset();
    }
    Write(out);
  }

  // While a key is already waiting (typed ahead, or come while the terminal
  // drained the last update), the update is held and merged with the next:
  // the touched marks stay, so the next update sends every cell changed.
  void FlushBeforePoll(Cursor cursor, bool screenMode) override {
    if (caps_.drawing && KeyWaiting()) {
      held_ = true;
      heldCursor_ = cursor;
      heldScreenMode_ = screenMode;
      return;
    }
    Flush(cursor, screenMode);
  }

  void SetClockNeed(double seconds) override { clockNeed_ = seconds; }

  std::string PollKey() override {
    EnterRawMode();
    DeliverEnd();
    // Keys decoded earlier come out first, one a poll, in order. Bytes and
    // signals that came since are found by the poll below, which returns at
    // once when either is waiting.
    double now = MonotonicSeconds();
    if (auto key = decoder_.Next(now)) return *key;

    // This poll would wait: the display is brought up to date first.
    SendHeldUpdate();

    // Nothing ready: sleep until the earliest of the tick at which the
    // waiting caller next needs the clock, a blink edge of a screen with
    // blinking cells, the decoder's deadline, a key byte or a signal.
    for (;;) {
      const double deadline = WakeTime(now);
      // In the background the keyboard is the shell's: not even looked at.
      pollfd fds[2] = {{background_ ? -1 : kInput, POLLIN, 0}, {signals_.WakeFd(), POLLIN, 0}};
      // A job brought to the foreground while it runs gets no signal: the
      // background looks again at least this often.
      const int wait = MillisecondsUntil(deadline, now);
      const int ready = poll(fds, signalsInstalled_ ? 2 : 1, background_ ? std::min(wait, kForegroundLookMs) : wait);
      if (background_ && InForeground()) TakeTerminalBack();

      // A poll that timed out found neither a key byte nor a signal. The
      // signals are looked at when their wake-up came (or one is noted
      // already), the input read at once when the poll found it readable.
      if (ready > 0 ? (fds[1].revents != 0 || signals_.Pending()) : ready != 0) HandleSignals();
      now = MonotonicSeconds();
      if (ready != 0) ReadInput(now, ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)));
      if (renderer_ && video_ && renderer_->HasBlinkingCells()) {
        if (const bool visible = BlinkVisible(); visible != shownBlinkPhase_) {
          shownBlinkPhase_ = visible;
          Write(renderer_->Edge(*video_, cursor_, visible));
        }
      }
      if (auto key = decoder_.Next(now)) return *key;
      // Woken by something other than the clock (a signal handled, bytes not
      // yet a key), or by the clock itself: the caller looks again. Only a
      // timeout that came a hair before its moment sleeps on.
      if (ready != 0 || now >= deadline) return {};
    }
  }

  double ClockSeconds() override { return clock_.Seconds(MonotonicSeconds()); }

  std::string CheckFullScreen(int rows, int columns) override {
    fullScreen_ = true;
    if (caps_.dumb) return DumbTerminalLine();
    if (!caps_.interactive) return NoTerminalLine();
    // A terminal whose kernel size is 0 x 0 (a serial line) is asked; one that
    // does not say either is taken to be large enough.
    if (!QueryTerminalSize(kOutput)) askedSize_ = AskTerminalSize();
    if (const auto size = TerminalSizeNow(); size && (size->rows < rows || size->columns < columns))
      WaitForSize(rows, columns);
    AskColours();
    return {};
  }

  // A signal that ends the program, noted by its handler while the program
  // did long work without polling, ends the run now.
  void EndRunIfAsked() override {
    DeliverEnd();
    if (signalsInstalled_)
      if (const int n = TerminalSignals::Terminating(); n != 0) EndRun(128 + n, true);
  }

  void Finish() override {
    if (signalsInstalled_) {
      if (const int n = signals_.Take().terminate; n != 0 && !endStatus_) {
        endStatus_ = 128 + n;
        interrupted_ = true;
      }
    }
    HandBack();
    // A signal or a lost terminal that no poll has reported yet ends the run
    // with its own status all the same.
    if (endStatus_ && !endDelivered_) {
      endDelivered_ = true;
      throw ProgramEnd{*endStatus_};
    }
    // Lines that could not be written (a full disk, a closed file) are a
    // failed run, said on standard error where that still can be written.
    if (outputGone_ && !caps_.drawing) {
      std::fprintf(stderr, "Slidaroo could not write its output: %s.\n", std::strerror(outputError_));
      std::fflush(stderr);
      throw ProgramEnd{kOutputFailedStatus};
    }
  }

 private:
  // ---- output --------------------------------------------------------------

  bool BlinkVisible() const { return clock_.BlinkVisible(MonotonicSeconds()); }

  // A key already decoded, or bytes already in the terminal's input queue
  // (read now, so that the decoder knows them).
  bool KeyWaiting() {
    if (decoder_.HasKey()) return true;
    if (inputSeenEmptyAt_ && MonotonicSeconds() - *inputSeenEmptyAt_ < kInputSeenEmptySeconds) return false;
    pollfd fd{kInput, POLLIN, 0};
    if (poll(&fd, 1, 0) <= 0 || !(fd.revents & POLLIN)) return false;
    ReadInput(MonotonicSeconds());
    return decoder_.HasKey();
  }

  void SendHeldUpdate() {
    if (held_) Flush(heldCursor_, heldScreenMode_);
  }

  // When a poll with nothing ready wakes: the first tick at which the caller's
  // clock need is met (the next tick for a plain poll), the next blink edge
  // while blinking cells show, and the decoder's deadline for a lone Esc.
  double WakeTime(double now) const {
    double wake = now + kLongestSleepSeconds;
    if (const auto tick = clock_.FirstTickPast(clockNeed_, now)) wake = std::min(wake, clock_.TickAt(*tick));
    if (renderer_ && video_ && renderer_->HasBlinkingCells())
      wake = std::min(wake, clock_.TickAt(clock_.NextBlinkEdge(now)));
    // A deadline already past would make every pass return at once.
    if (const auto decide = decoder_.DecisionTime(); decide && *decide > now) wake = std::min(wake, *decide);
    return wake;
  }

  std::string Update(bool blinkVisible) {
    shownBlinkPhase_ = blinkVisible;
    return updateMemo_.Update(renderer_->Renderer(), *video_, cursor_, blinkVisible);
  }

  // One write per update; a write cut short by a signal goes on. Once the
  // terminal refuses output, nothing more is sent and the run ends.
  void Write(const std::string& bytes) {
    // A full-screen run in the background draws nothing: the terminal is the
    // shell's until the run is brought back (and repaints in full).
    if (background_) return;
    std::size_t done = 0;
    while (done < bytes.size() && !outputGone_) {
      const ssize_t n = write(kOutput, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        outputGone_ = true;
        outputError_ = n < 0 ? errno : EIO;
        if (caps_.drawing && !endStatus_) endStatus_ = kTerminalGoneStatus;
      }
    }
  }

  // ---- input ---------------------------------------------------------------

  void EnterRawMode() {
    if (!caps_.interactive || rawEntered_ || background_) return;
    if (!InForeground()) {
      background_ = true;
      return;
    }
    rawEntered_ = tty_.EnterRaw(kInput);
    ArmFaultRestore();
  }

  // True unless another process group has the terminal: a run started with
  // "&" or continued with "bg".
  static bool InForeground() {
    const pid_t foreground = tcgetpgrp(kInput);
    return foreground < 0 || foreground == getpgrp();
  }

  // What a fault puts back while the terminal is raw.
  void ArmFaultRestore() {
    if (!tty_.Raw()) return;
    std::string bytes = "\x1b[0m\x1b[?25h";
    if (cursorShapeSet_) bytes += caps_.cursor.userCursor;
    TerminalSignals::ArmFaultRestore(kOutput, tty_.Saved(), bytes + "\r\n");
  }

  // Every byte that is there now, into the decoder; end of input or a read
  // error ends the run.
  // `readable`: a poll has just found the input readable, so the first read
  // needs no poll of its own.
  void ReadInput(double now, bool readable = false) {
    if (background_) return;
    for (;;) {
      if (!readable) {
        pollfd fd{kInput, POLLIN, 0};
        if (poll(&fd, 1, 0) <= 0) return;
        if (!(fd.revents & (POLLIN | POLLHUP | POLLERR))) return;
      }
      readable = false;
      char buffer[4096];
      const ssize_t n = read(kInput, buffer, sizeof buffer);
      if (n > 0) {
        decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), now);
        if (static_cast<std::size_t>(n) < sizeof buffer) {
          inputSeenEmptyAt_ = now;
          return;
        }
        continue;
      }
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
      EndRun(kTerminalGoneStatus, false);
    }
  }

  // Reads what the terminal sends until `done` holds or `end` (monotonic
  // seconds) has come; keys typed meanwhile stay in the decoder, answers are
  // handed to `take`.
  template <typename Take, typename Done>
  void ReadAnswers(double end, Take take, Done done) {
    for (double now = MonotonicSeconds(); !done() && now < end && !outputGone_; now = MonotonicSeconds()) {
      pollfd fd{kInput, POLLIN, 0};
      const int ready = poll(&fd, 1, MillisecondsUntil(end, now));
      if (ready < 0 && errno != EINTR) break;
      if (ready > 0) ReadInput(MonotonicSeconds());
      while (auto answer = decoder_.NextAnswer()) take(*answer);
    }
  }

  // Asks the terminal where its cursor stands; keys typed meanwhile are kept.
  std::optional<ReportedPosition> AskCursorPosition() {
    EnterRawMode();
    Write(std::string(pending_) + kCursorPositionQuery);
    pending_.clear();
    const double start = MonotonicSeconds();
    decoder_.Expect(AnswerKind::kCursorPosition, start + kLateAnswerSeconds);
    std::optional<ReportedPosition> reported;
    ReadAnswers(
        start + kCursorReportSeconds,
        [&](TerminalAnswer& answer) {
          if (answer.kind == AnswerKind::kCursorPosition && !reported) reported = TakeCursorReport(answer.bytes);
        },
        [&] { return reported.has_value(); });
    return reported;
  }

  // The kernel's size of the terminal, else what the terminal said at start.
  std::optional<TerminalSize> TerminalSizeNow() const {
    if (const auto size = QueryTerminalSize(kOutput)) return size;
    return askedSize_;
  }

  // The terminal's own size, where the kernel does not know it: the cursor
  // sent to the far corner (where it stops at the last row and column), its
  // position asked, and put back (at most kCursorReportSeconds).
  std::optional<TerminalSize> AskTerminalSize() {
    EnterRawMode();
    if (!tty_.Raw()) return std::nullopt;
    Write("\x1b" "7\x1b[999;999H");
    const auto corner = AskCursorPosition();
    Write("\x1b" "8");
    if (!corner || corner->row < 1 || corner->column < 1) return std::nullopt;
    return TerminalSize{corner->row, corner->column};
  }

  // The terminal is smaller than the run needs: one line says so, rewritten
  // on each resize, until the terminal is large enough (the run then starts
  // where the line stood) or Esc ends the run with status 255. A signal ends
  // it as always; Ctrl-Z stops it.
  void WaitForSize(int rows, int columns) {
    EnterRawMode();
    std::string shown;
    try {
      WaitForSizeWithLine(rows, columns, shown);
    } catch (const ProgramEnd&) {
      if (!shown.empty()) Write("\r\n");  // the line stays, the shell's prompt below it
      throw;
    }
    if (!shown.empty()) Write("\r\x1b[K");
  }

  void WaitForSizeWithLine(int rows, int columns, std::string& shown) {
    for (;;) {
      const auto size = TerminalSizeNow();
      if (!size || (size->rows >= rows && size->columns >= columns)) break;
      const std::string line = TooSmallLine(rows, columns, size->rows, size->columns, size->columns - 1);
      if (line != shown) {
        Write("\r\x1b[K" + line);
        shown = line;
      }
      double now = MonotonicSeconds();
      const auto decide = decoder_.DecisionTime();
      pollfd fds[2] = {{background_ ? -1 : kInput, POLLIN, 0}, {signals_.WakeFd(), POLLIN, 0}};
      const int wait = decide ? MillisecondsUntil(*decide, now) : 1000;
      const int ready = poll(fds, signalsInstalled_ ? 2 : 1, background_ ? std::min(wait, kForegroundLookMs) : wait);
      if (background_ && InForeground()) {
        TakeTerminalBack();
        shown.clear();
      }
      if (ready > 0 && signalsInstalled_ && (fds[1].revents & POLLIN)) {
        HandleSignals();
        shown.clear();  // a stop or a resize may have moved or cut the line
      }
      now = MonotonicSeconds();
      if (ready > 0) ReadInput(now);
      while (const auto key = decoder_.Next(now)) {
        if (*key == "\x1b") EndRun(kTooSmallStatus, false);  // other keys wait with the line
      }
    }
  }

  // At the start of a full-screen run: the colours the terminal can show,
  // where its description may say less (at most kColourQuerySeconds).
  void AskColours() {
    if (!caps_.askColours || !caps_.interactive) return;
    EnterRawMode();
    if (!tty_.Raw()) return;
    Write(std::string(kColourQuestion));
    const double start = MonotonicSeconds();
    decoder_.Expect(AnswerKind::kDeviceAttributes, start + kLateAnswerSeconds);
    ColourAnswers answers;
    ReadAnswers(
        start + kColourQuerySeconds, [&](const TerminalAnswer& answer) { answers.Take(answer); },
        [&] { return answers.Fenced(); });
    caps_.depth = answers.Depth(caps_.depth);
  }

  // Answers still awaited are read (and dropped) before the terminal is
  // handed back: after the hand-back they would be the shell's input.
  void DrainLateAnswers() {
    if (!rawEntered_ || !tty_.Raw() || outputGone_ || !InForeground()) return;
    const auto awaited = [&] {
      const double now = MonotonicSeconds();
      return decoder_.Awaited(AnswerKind::kCursorPosition, now) + decoder_.Awaited(AnswerKind::kDeviceAttributes, now);
    };
    if (awaited() == 0) return;
    const double end = MonotonicSeconds() + kLateAnswerSeconds;
    try {
      ReadAnswers(end, [](const TerminalAnswer&) {}, [&] { return awaited() == 0; });
    } catch (const ProgramEnd&) {
      // The terminal went away meanwhile: nothing is left to reach a shell.
    }
  }

  // ---- signals and the end -------------------------------------------------

  [[noreturn]] void EndRun(int status, bool interrupted) {
    endStatus_ = status;
    interrupted_ = interrupted;
    endDelivered_ = true;
    throw ProgramEnd{status};
  }

  void DeliverEnd() {
    if (endStatus_ && !endDelivered_) EndRun(*endStatus_, interrupted_);
  }

  void HandleSignals() {
    if (!signalsInstalled_) return;
    SignalsReceived got = signals_.Take();
    if (got.terminate != 0) EndRun(128 + got.terminate, true);
    if (got.stop) {
      Stop();
      // What came while stopped, the continue itself included.
      const SignalsReceived later = signals_.Take();
      if (later.terminate != 0) EndRun(128 + later.terminate, true);
      got.resized = got.resized || later.resized;
    }
    if (got.resized && renderer_) {
      if (const auto size = TerminalSizeNow()) renderer_->Renderer().Resize(size->rows, size->columns);
    }
    if (got.resumed || got.stop) {
      // Continued in the background ("bg"), the run goes on without the
      // terminal: no mode is set, nothing is drawn, no key is read, so that
      // it never stops for them and a signal still ends it. Brought to the
      // foreground ("fg" continues it again), it takes the terminal back.
      background_ = caps_.interactive && !InForeground();
      if (!background_) TakeTerminalBack();
    }
    if ((got.resized || got.resumed || got.stop) && renderer_ && video_) Write(Update(BlinkVisible()));
  }

  // In the foreground again: raw mode, the PC's cursor and a repaint in full.
  void TakeTerminalBack() {
    background_ = false;
    if (rawEntered_) tty_.ReenterRaw();
    else EnterRawMode();
    ArmFaultRestore();
    if (cursorShapeSet_) Write(caps_.cursor.pcCursor);
    streamPen_.reset();
    if (renderer_) {
      renderer_->Renderer().Invalidate();
      if (video_) Write(Update(BlinkVisible()));
    }
  }

  // Ctrl-Z: the terminal as the user had it while the program is stopped.
  void Stop() {
    if (background_) {  // the user has it already
      TerminalSignals::StopProcess();
      return;
    }
    std::string out = PenChange(streamPen_, DefaultPen(), caps_.depth);
    if (renderer_) out = renderer_->Renderer().EndBelowDrawing() + "\x1b[?25h";
    if (cursorShapeSet_) out += caps_.cursor.userCursor;
    {
      const HeldSignal ttou(SIGTTOU);
      Write(out);
      tty_.Restore();
    }
    TerminalSignals::StopProcess();
  }

  // The terminal back as it was: what was drawn stays, the cursor where the
  // run leaves it, colours reset, its own cursor shape, line mode with echo.
  // Runs once. SIGTTOU is held meanwhile: a run in the background is not
  // stopped by handing the terminal back.
  void HandBack() {
    if (handedBack_) return;
    handedBack_ = true;
    const HeldSignal ttou(SIGTTOU);
    std::string out = std::move(pending_);
    pending_.clear();
    if (caps_.drawing && !background_) {
      if (renderer_ && video_) {
        if (renderer_->HasBlinkingCells()) out += Update(true);  // blinking cells left visible
        out += interrupted_ ? renderer_->Renderer().EndBelowDrawing() : renderer_->Renderer().EndAtCursor(cursor_);
        out += "\x1b[?25h";
      } else if (streamPen_ || streamColumn_ > 1) {
        out += PenChange(streamPen_, DefaultPen(), caps_.depth);
        if (streamColumn_ > (interrupted_ ? 1 : kScreenColumns)) out += "\r\n";
      }
      if (cursorShapeSet_) out += caps_.cursor.userCursor;
    }
    Write(out);
    DrainLateAnswers();
    tty_.Restore();
    signals_.Uninstall();
    signalsInstalled_ = false;
  }

  TerminalCapabilities caps_;
  TickClock clock_;
  KeyDecoder decoder_;
  TtyMode tty_;
  TerminalSignals signals_;
  bool signalsInstalled_ = false;
  bool rawEntered_ = false;
  bool fullScreen_ = false;
  bool cursorShapeSet_ = false;
  bool background_ = false;  // a full-screen run while another job has the terminal
  std::optional<TerminalSize> askedSize_;  // the terminal's answer, where the kernel knows no size

  std::string pending_;          // stream output and bells not yet written
  std::optional<Pen> streamPen_;  // the rendition of the stream, when known
  int streamColumn_ = 1;
  // The renderer, within the memo of its blink edges.
  std::optional<BlinkEdgeMemo> renderer_;
  UpdateMemo updateMemo_;  // screen changes met again, for the renderer above
  VideoMemory* attached_ = nullptr;  // the adapter's, given at start
  VideoMemory* video_ = nullptr;     // the same, once an update has shown it
  Cursor cursor_;
  bool shownBlinkPhase_ = true;

  // An update held while keys wait, sent before a poll that would block.
  bool held_ = false;
  Cursor heldCursor_;
  bool heldScreenMode_ = false;
  // When the waiting caller next needs the clock (KeyInput::SetClockNeed).
  double clockNeed_ = kEveryTick;
  // When a read last took every byte the terminal had sent (at most as late).
  std::optional<double> inputSeenEmptyAt_;

  std::optional<int> endStatus_;
  bool endDelivered_ = false;
  bool interrupted_ = false;
  bool outputGone_ = false;
  int outputError_ = 0;
  bool handedBack_ = false;
};

}  // namespace

std::unique_ptr<ConsoleBackend> CreateTerminalBackend() { return std::make_unique<TerminalBackend>(); }

}  // namespace slidaroo
