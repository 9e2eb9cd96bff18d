#include "capture/screen_recorder.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "kit/screen_text.h"
#include "capture/child_process.h"
#include "kit/tool_name.h"
#include "kit/tool_files.h"
#include "kit/tool_messages.h"
#include "capture/record_mirror.h"
#include "capture/typed_keys.h"
#include "capture/vterm_screen.h"
#include "terminal/colour_query.h"
#include "terminal/terminal_capabilities.h"

namespace slidekit {

namespace {

using Clock = std::chrono::steady_clock;

// The terminal the program draws for: the one the emulator is.
constexpr const char* kProgramTerm = "xterm-256color";
// How long answers to the colour question still awaited are read at the
// end, so that none reaches the shell after the terminal is handed back.
constexpr double kLateAnswerSeconds = 0.5;
// After the program ended, how long what it wrote last may take to arrive.
constexpr auto kDrainAfterEnd = std::chrono::milliseconds(200);
// What waits to go to the program (the emulator's answers, the user's keys)
// while its terminal takes no more: past this, answers are dropped, and the
// keys are no longer read until there is room.
constexpr std::size_t kProgramQueueBound = 64 * 1024;
// Reads of the program's output before a press of the key saves the screen.
constexpr int kReadsBeforeSave = 16;

// "2", "0.5", "1.25": seconds as the user wrote them, without trailing zeros.
std::string FormatSeconds(double seconds) {
  std::string text = std::to_string(seconds);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.ends_with('.')) text.pop_back();
  return text;
}

Clock::duration Seconds(double s) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

void WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 100);
      continue;
    }
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// The recording's own signals, written into a pipe that the loop polls.
int signalPipe[2] = {-1, -1};

extern "C" void OnSignal(int signal) {
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(signal);
  (void)!::write(signalPipe[1], &byte, 1);
  errno = saved;
}

constexpr int kHandledSignals[] = {SIGWINCH, SIGCHLD, SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// Handlers for the recording, and the ones before it back at the end.
class SignalHandlers {
 public:
  SignalHandlers() {
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
      throw ToolError{std::string("cannot watch for signals: ") + std::strerror(errno)};
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kHandledSignals); ++i) ::sigaction(kHandledSignals[i], &action, &old_[i]);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &oldPipe_);
  }
  ~SignalHandlers() {
    for (std::size_t i = 0; i < std::size(kHandledSignals); ++i) ::sigaction(kHandledSignals[i], &old_[i], nullptr);
    ::sigaction(SIGPIPE, &oldPipe_, nullptr);
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
  }
  SignalHandlers(const SignalHandlers&) = delete;
  SignalHandlers& operator=(const SignalHandlers&) = delete;

 private:
  struct sigaction old_[std::size(kHandledSignals)] {};
  struct sigaction oldPipe_ {};
};

// A time as the key decoder takes it, in seconds, and back.
double DecoderSeconds(Clock::time_point at) { return std::chrono::duration<double>(at.time_since_epoch()).count(); }
Clock::time_point DecoderTime(double seconds) { return Clock::time_point(Seconds(seconds)); }

// The user's terminal in raw mode on the alternate screen, and back as it was.
// Its keypad sends its application sequences and a paste comes between the
// bracketed paste marks, so that each goes to the program in the mode the
// program set.
class UserTerminal {
 public:
  UserTerminal() {
    if (::tcgetattr(STDIN_FILENO, &saved_) != 0)
      throw ToolError{std::string("cannot read the terminal's mode: ") + std::strerror(errno)};
    termios raw = saved_;
    ::cfmakeraw(&raw);
    if (::tcsetattr(STDIN_FILENO, TCSADRAIN, &raw) != 0)
      throw ToolError{std::string("cannot set the terminal's mode: ") + std::strerror(errno)};
    WriteAll(STDOUT_FILENO, "\x1b[?1049h\x1b[0m\x1b[H\x1b[2J\x1b=\x1b[?2004h");
  }
  ~UserTerminal() {
    WriteAll(STDOUT_FILENO, "\x1b[?2004l\x1b>\x1b[0m\x1b[?25h\x1b[?1049l");
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_);
  }
  UserTerminal(const UserTerminal&) = delete;
  UserTerminal& operator=(const UserTerminal&) = delete;

 private:
  termios saved_{};
};

// Whether the program's output has more to read now.
bool OutputWaiting(int master) {
  pollfd p{master, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

bool TerminalSize(int& rows, int& columns) {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return false;
  rows = size.ws_row;
  columns = size.ws_col;
  return true;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The folder, made when it is not there yet.
void MakeFolder(const std::string& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0) {
    if (!S_ISDIR(info.st_mode)) throw ToolError{Shown(folder) + " is not a folder"};
    return;
  }
  if (errno == ENOENT && ::mkdir(folder.c_str(), 0777) == 0) return;
  // Another recorder may have made it meanwhile.
  const int error = errno;
  if (error == EEXIST && ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return;
  throw ToolError{"cannot make the folder " + Shown(folder) + ": " + std::strerror(error)};
}

}  // namespace

// Saves the screen as the first free sN.scp from `number` on, and moves
// `number` past it. The name is taken by making it, never by looking first:
// the file is written whole without a name and then linked to one (or, where
// the file system makes no unnamed file, created exclusively), so that when
// another recorder in the same folder took a number, this one takes the next.
std::string SaveNumbered(const std::string& folder, int& number, const Image& image) {
  constexpr int kTries = 1000;
  const auto pathOf = [&](int n) { return folder + "s" + std::to_string(n) + ".scp"; };
  const auto writeAll = [&](int fd) {
    for (std::size_t done = 0; done < image.size();) {
      const ssize_t n = ::write(fd, image.data() + done, image.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return n < 0 ? errno : EIO;
      done += static_cast<std::size_t>(n);
    }
    return ::fsync(fd) == 0 ? 0 : errno;
  };
  const auto flushFolder = [&] {
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  };
  const int unnamed = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (unnamed >= 0) {
    if (const int error = writeAll(unnamed); error != 0) {
      ::close(unnamed);
      throw ToolError{"cannot write " + Shown(pathOf(number)) + ": " + std::strerror(error)};
    }
    const std::string self = "/proc/self/fd/" + std::to_string(unnamed);
    for (int tries = 0; tries < kTries; ++tries, ++number) {
      const std::string path = pathOf(number);
      int error = ::linkat(unnamed, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
      if (error != 0 && error != EEXIST)  // without the privilege for that, through /proc
        error = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
      if (error == EEXIST) continue;
      ::close(unnamed);
      if (error != 0) throw ToolError{"cannot save " + Shown(path) + ": " + std::strerror(error)};
      ++number;
      flushFolder();
      return path;
    }
    ::close(unnamed);
  } else if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
    for (int tries = 0; tries < kTries; ++tries, ++number) {
      const std::string path = pathOf(number);
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
      if (fd < 0 && errno == EEXIST) continue;
      if (fd < 0) throw ToolError{"cannot save " + Shown(path) + ": " + std::strerror(errno)};
      int error = writeAll(fd);
      if (::close(fd) != 0 && error == 0) error = errno;
      if (error != 0) {
        ::unlink(path.c_str());
        throw ToolError{"cannot write " + Shown(path) + ": " + std::strerror(error)};
      }
      ++number;
      flushFolder();
      return path;
    }
  } else {
    throw ToolError{"cannot save in " + Shown(folder) + ": " + std::strerror(errno)};
  }
  throw ToolError{"no free name after " + pathOf(number)};
}

std::vector<std::string> KeySequences(const std::string& keyName) {
  const std::string name = Lower(keyName);
  // F1-F4: SS3 (xterm), CSI n ~ (vt220, rxvt), ESC [ [ A-D (the Linux console).
  static const char* const kLow[4][3] = {{"\x1bOP", "\x1b[11~", "\x1b[[A"},
                                         {"\x1bOQ", "\x1b[12~", "\x1b[[B"},
                                         {"\x1bOR", "\x1b[13~", "\x1b[[C"},
                                         {"\x1bOS", "\x1b[14~", "\x1b[[D"}};
  static const char* const kHigh[8] = {"\x1b[15~", "\x1b[17~", "\x1b[18~", "\x1b[19~",
                                       "\x1b[20~", "\x1b[21~", "\x1b[23~", "\x1b[24~"};
  if (name.size() < 2 || name.size() > 3 || name[0] != 'f') return {};
  int n = 0;
  for (std::size_t i = 1; i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return {};
    n = n * 10 + (name[i] - '0');
  }
  if (name[1] == '0' || n < 1 || n > 12) return {};
  if (n <= 4) return {kLow[n - 1][0], kLow[n - 1][1], kLow[n - 1][2]};
  std::vector<std::string> sequences = {kHigh[n - 5]};
  if (n == 5) sequences.push_back("\x1b[[E");
  return sequences;
}

int NextScreenNumber(const std::string& folder) {
  int next = 0;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = Lower(entry->d_name);
    if (name.size() < 6 || name.size() > 14 || name[0] != 's' || !name.ends_with(".scp")) continue;
    const std::string digits = name.substr(1, name.size() - 5);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    next = std::max(next, std::stoi(digits) + 1);
  }
  ::closedir(dir);
  return next;
}

RecordResult RecordScreens(const RecordRequest& request, [[maybe_unused]] ToolIo& io) {
  if (KeySequences(request.keyName).empty()) throw ToolError{"no such key " + Shown(request.keyName) + " (F1 to F12)"};
  if (::isatty(STDIN_FILENO) != 1 || ::isatty(STDOUT_FILENO) != 1)
    throw ToolError{"record shows the program in a terminal: standard input and output must be one"};
  int rows = 0, columns = 0;
  if (!TerminalSize(rows, columns)) throw ToolError{"cannot tell the terminal's size"};
  // A terminal of fewer rows records at once all the same, showing the rows
  // that fit: the user started the program to record it, and a window that
  // opened at 80 x 24 should not stand in the way.
  if (rows < 2 || columns < slidaroo::kImageColumns)
    throw ToolError{"needs a terminal of at least 80 columns and 2 rows; this one is " + std::to_string(columns) +
                    " x " + std::to_string(rows)};
  MakeFolder(request.folder);
  const std::string folder = request.folder.ends_with('/') ? request.folder : request.folder + "/";
  int number = NextScreenNumber(request.folder);

  // The hint stays on the terminal's main screen, to be read again afterwards.
  const std::string key = request.keyName;
  std::string hint = std::string(kToolName) + " record: " + key + " saves the screen as the next sN.scp in " +
                     Shown(request.folder);
  if (request.everySeconds > 0) hint += ", and one is saved every " + FormatSeconds(request.everySeconds) + " s";
  hint += "; the recording ends when " + Shown(request.command[0]) + " ends.";
  if (const MirrorLayout layout = LayoutOfMirror(rows); layout.Hides())
    hint += " This terminal shows rows 1-" + std::to_string(layout.screenRows) + " of the 25; all are saved.";
  // The line ends after the message is made safe; the terminal, still in its
  // own mode, starts the next line at its first column.
  WriteAll(STDOUT_FILENO, SafeMessageText(hint) + "\n");

  SignalHandlers handlers;
  EnvironmentChange change;
  change.set = {{"TERM", kProgramTerm}};
  change.unset = {"COLUMNS", "LINES"};
  const PtyChild child = StartInPty(request.command, slidaroo::kImageRows, slidaroo::kImageColumns, change);
  ::fcntl(child.master, F_SETFL, ::fcntl(child.master, F_GETFL) | O_NONBLOCK);

  RecordResult result;
  VtermScreen screen(slidaroo::kImageRows, slidaroo::kImageColumns);
  // The user's keys as the player reads them, with the terminal's own key
  // strings where its terminfo entry was loaded.
  TypedKeys keys(std::stoi(request.keyName.substr(1)),
                 slidaroo::TerminfoLoaded() ? slidaroo::TerminfoKeySequences() : std::vector<slidaroo::KeySequence>{});
  const auto ended = [&](int childStatus) {
    result.commandStatus = WIFEXITED(childStatus) ? WEXITSTATUS(childStatus) : 128 + WTERMSIG(childStatus);
    if (WIFSIGNALED(childStatus)) result.commandSignal = WTERMSIG(childStatus);
  };
  char buffer[65536];
  // Reads what the user's terminal sends until `done` holds or `end` has
  // come: keys typed meanwhile wait for the program, answers are handed to `take`.
  const auto readAnswers = [&](Clock::time_point end, const auto& take, const auto& done) {
    for (Clock::time_point now = Clock::now(); !done() && now < end; now = Clock::now()) {
      pollfd p{STDIN_FILENO, POLLIN, 0};
      const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count() + 1;
      const int ready = ::poll(&p, 1, static_cast<int>(wait));
      if (ready < 0 && errno != EINTR) return;
      if (ready > 0) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) return;
        keys.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), DecoderSeconds(Clock::now()));
      }
      while (const auto answer = keys.NextAnswer()) take(*answer);
    }
  };

  {
    UserTerminal terminal;
    // The colours the terminal shows, where its description may say less:
    // asked as the player asks them, after raw mode, for at most a tenth of a
    // second; keys typed meanwhile go to the program in their order.
    slidaroo::ColourDepth depth = request.depth;
    if (request.askColours) {
      WriteAll(STDOUT_FILENO, slidaroo::kColourQuestion);
      const Clock::time_point start = Clock::now();
      keys.Expect(slidaroo::AnswerKind::kDeviceAttributes, DecoderSeconds(start) + kLateAnswerSeconds);
      slidaroo::ColourAnswers answers;
      readAnswers(
          start + Seconds(slidaroo::kColourQuerySeconds),
          [&](const slidaroo::TerminalAnswer& answer) { answers.Take(answer); }, [&] { return answers.Fenced(); });
      depth = answers.Depth(depth);
    }
    RecordMirror mirror(depth, request.features, rows, columns);
    auto status = [&] {
      std::string line = key + " saves the screen. ";
      if (result.saved.empty()) line += "Nothing saved yet.";
      else line += std::to_string(result.saved.size()) + " saved, the last " + result.saved.back() + ".";
      if (!result.failures.empty()) line += " Not saved: " + result.failures.back();
      return line;
    };
    auto save = [&] {
      try {
        result.saved.push_back(SaveNumbered(folder, number, screen.Cells()));
        // Without room for the line below the screen, the bell says it was saved.
        if (mirror.Layout().statusRow < 0) WriteAll(STDOUT_FILENO, "\a");
      } catch (const ToolError& e) {
        result.failures.push_back(e.message);
      }
    };

    WriteAll(STDOUT_FILENO, mirror.Draw(screen, status()));
    const Clock::duration every = Seconds(request.everySeconds);
    Clock::time_point nextSave = Clock::now() + every;
    std::optional<Clock::time_point> endedAt;
    bool inputOpen = true, programOutput = true;
    // Written only when the program's terminal can take it, so that the
    // recording never waits for the program.
    std::string toProgram;
    const auto answer = [&](const std::string& replies) {
      if (toProgram.size() + replies.size() <= kProgramQueueBound) toProgram += replies;
    };
    // The keys decided so far, encoded in the modes the program has set by
    // now; each press of the save key saves the screen as it is now, with
    // what the program has written so far.
    const auto passKeys = [&] {
      int presses = 0;
      toProgram += keys.TakeForProgram(screen, presses);
      for (int k = 0; k < presses; ++k) {
        ssize_t m = 0;
        for (int reads = 0; reads < kReadsBeforeSave && (m = ::read(child.master, buffer, sizeof buffer)) > 0; ++reads)
          screen.Feed(std::string_view(buffer, static_cast<std::size_t>(m)));
        answer(screen.TakeReplies());
        save();
      }
      while (keys.NextAnswer()) {
      }  // the terminal's answers are nobody's keys
      return presses > 0;
    };
    bool drawPending = passKeys();  // the mirror is behind the screen
    while (programOutput) {
      const Clock::time_point now = Clock::now();
      if (endedAt && now - *endedAt >= kDrainAfterEnd) break;
      Clock::time_point wake = now + std::chrono::seconds(1);
      if (request.everySeconds > 0) wake = std::min(wake, nextSave);
      if (const auto d = keys.DecisionTime())
        wake = std::min(wake, DecoderTime(*d));
      if (endedAt) wake = std::min(wake, *endedAt + kDrainAfterEnd);
      if (const auto edge = mirror.NextBlinkEdge(now)) wake = std::min(wake, *edge);
      if (drawPending) wake = std::min(wake, mirror.NextFrameAt());
      const auto timeout = std::max<long long>(
          0, std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count() + 1);
      const short programEvents = static_cast<short>(POLLIN | (toProgram.empty() ? 0 : POLLOUT));
      const bool readKeys = inputOpen && toProgram.size() < kProgramQueueBound;
      pollfd fds[3] = {
          {child.master, programEvents, 0}, {readKeys ? STDIN_FILENO : -1, POLLIN, 0}, {signalPipe[0], POLLIN, 0}};
      const int ready = ::poll(fds, 3, static_cast<int>(timeout));
      if (ready < 0 && errno != EINTR) break;
      bool drawn = false;
      if (ready > 0 && (fds[0].revents & POLLOUT) != 0 && !toProgram.empty()) {
        const ssize_t n = ::write(child.master, toProgram.data(), toProgram.size());
        if (n > 0) toProgram.erase(0, static_cast<std::size_t>(n));
      }
      if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        const ssize_t n = ::read(child.master, buffer, sizeof buffer);
        if (n > 0) {
          screen.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
          answer(screen.TakeReplies());
          drawn = true;
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
          programOutput = false;  // every holder of the program's terminal has closed it
        }
      }
      if (ready > 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n > 0) {
          keys.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), DecoderSeconds(Clock::now()));
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
          inputOpen = false;  // the user's terminal is gone: the program hangs up too
          ::kill(-child.pid, SIGHUP);
        }
      }
      if (ready > 0 && (fds[2].revents & POLLIN) != 0) {
        unsigned char signals[64];
        const ssize_t n = ::read(signalPipe[0], signals, sizeof signals);
        for (ssize_t i = 0; i < n; ++i) {
          if (signals[i] == SIGWINCH) {
            if (int nowRows = 0, nowColumns = 0; TerminalSize(nowRows, nowColumns)) mirror.Resize(nowRows, nowColumns);
            drawn = true;
          } else if (signals[i] == SIGCHLD) {
            int childStatus = 0;
            if (!endedAt && ::waitpid(child.pid, &childStatus, WNOHANG) == child.pid) {
              endedAt = Clock::now();
              result.commandEnded = true;
              ended(childStatus);
            }
          } else if (!result.signal) {
            result.signal = signals[i];
            ::kill(-child.pid, SIGHUP);
            programOutput = false;
          }
        }
      }
      const Clock::time_point after = Clock::now();
      keys.Decide(DecoderSeconds(after));
      drawn = passKeys() || drawn;
      if (request.everySeconds > 0 && after >= nextSave) {
        save();
        drawn = true;
        while (nextSave <= after) nextSave += every;
      }
      // While the program's output keeps coming, the mirror is drawn at most
      // once a frame; once it pauses, at once.
      drawPending = drawPending || drawn || mirror.BlinkDue(after);
      if (drawPending && mirror.FrameDue(after, OutputWaiting(child.master))) {
        WriteAll(STDOUT_FILENO, mirror.Draw(screen, status()));
        drawPending = false;
      }
    }
    // Answers to the colour question still on their way are read before the
    // terminal is handed back: after that they would be the shell's input.
    if (inputOpen && !result.signal) {
      const auto awaited = [&] { return keys.Awaited(slidaroo::AnswerKind::kDeviceAttributes, DecoderSeconds(Clock::now())); };
      readAnswers(Clock::now() + Seconds(kLateAnswerSeconds), [](const slidaroo::TerminalAnswer&) {},
                  [&] { return awaited() == 0; });
    }
  }
  // The program ends with its terminal, as with a terminal window closed; one
  // that will not is stopped.
  ::close(child.master);
  if (!result.commandEnded) {
    ::kill(-child.pid, SIGHUP);
    int childStatus = 0;
    pid_t done = 0;
    // Ended by a signal, the recording ends within a second.
    const int waits = result.signal ? 40 : 200;
    for (int wait = 0; wait < waits && (done = ::waitpid(child.pid, &childStatus, WNOHANG)) == 0; ++wait) ::usleep(10000);
    if (done == 0) {
      ::kill(-child.pid, SIGKILL);
      ::waitpid(child.pid, &childStatus, 0);
    }
    ended(childStatus);
  }
  return result;
}

}  // namespace slidekit
