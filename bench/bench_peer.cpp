// The benchmarks' peers, run in the same pseudo-terminal as the program:
//   bench_peer ncurses SCREENS   draws each screen of the file with ncurses
//   bench_peer repaint SCREENS   repaints every cell of each screen
//   bench_peer replay BYTES      writes recorded updates, one at each key (keys
//                                cut from the input as the program cuts them)
//   bench_peer busy-poll         polls the keyboard and the clock without pause
//   bench_peer tick-loop         wakes 18.2 times a second until a key comes
//   bench_peer sleep             only sleeps until a key comes
//   bench_peer blink SCREENS     draws the first screen, then only writes its
//                                blink edges, made once, until a key comes
// The first screen is drawn at start, the next one at each key; the key after
// the last screen ends the run.
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <ncursesw/curses.h>

#include <clocale>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/code_page_437.h"
#include "console/cell_look.h"
#include "console/tick_clock.h"
#include "terminal/key_decoder.h"
#include "terminal/screen_renderer.h"
#include "frame_file.h"

namespace {

using slidaroo::bench::Frame;

std::vector<Frame> ReadScreens(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return slidaroo::bench::DecodeFrames(std::string(std::istreambuf_iterator<char>(in), {}));
}

int DrawWithNcurses(const std::vector<Frame>& frames) {
  std::setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  start_color();
  // The colours as the program converts them: a table built once, the 16 PC
  // colours to their nearest of the 256, and one colour pair for each of the
  // 16 x 16 combinations, made when first used.
  short nearest[16];
  for (int i = 0; i < 16; ++i) nearest[i] = static_cast<short>(slidaroo::Nearest256(slidaroo::kPcPalette[i]));
  short pairs[16][16] = {};
  short nextPair = 1;
  auto pairOf = [&](int fg, int bg) {
    short& pair = pairs[fg & 15][bg & 15];
    if (pair == 0) {
      pair = nextPair++;
      init_pair(pair, nearest[fg & 15], nearest[bg & 15]);
    }
    return pair;
  };
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (i > 0) getch();
    const Frame& f = frames[i];
    for (int r = 0; r < slidaroo::kScreenRows; ++r)
      for (int c = 0; c < slidaroo::kScreenColumns; ++c) {
        const std::size_t at = slidaroo::VideoMemory::Offset(r, c);
        const auto look = slidaroo::LookOf(f.video[at], f.video[at + 1], slidaroo::ColourDepth::Palette256, true);
        const short pair = pairOf(look.pen.foreground, look.pen.background);
        const wchar_t glyph[2] = {static_cast<wchar_t>(slidaroo::kCodePage437[look.glyph]), 0};
        cchar_t cell;
        setcchar(&cell, glyph, A_NORMAL, pair, nullptr);
        mvadd_wch(r, c, &cell);
      }
    move(f.cursor.row - 1, std::min(f.cursor.column, slidaroo::kScreenColumns) - 1);
    refresh();
  }
  getch();
  endwin();
  return 0;
}

int WaitForKey() {
  char byte;
  return read(STDIN_FILENO, &byte, 1) == 1 ? 0 : 1;
}

void WriteAll(const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

struct RawMode {
  termios saved{};
  RawMode() {
    tcgetattr(STDIN_FILENO, &saved);
    termios raw = saved;
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  ~RawMode() { tcsetattr(STDIN_FILENO, TCSANOW, &saved); }
};

int RepaintEveryCell(const std::vector<Frame>& frames) {
  RawMode raw;
  slidaroo::ScreenRenderer renderer(slidaroo::ColourDepth::Palette256);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (i > 0 && WaitForKey() != 0) return 1;
    slidaroo::VideoMemory video;
    video.bytes = frames[i].video;
    video.touched.set();
    renderer.Invalidate();
    WriteAll(renderer.Update(video, frames[i].cursor, true));
  }
  WaitForKey();
  WriteAll("\x1b[0m");
  return 0;
}

// The wait of a program that has no way to sleep: ask for a key, read the
// clock, again, until a key comes.
int PollWithoutPause() {
  RawMode raw;
  for (;;) {
    pollfd key{STDIN_FILENO, POLLIN, 0};
    if (poll(&key, 1, 0) > 0) return 0;
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
  }
}

// Recorded updates: each a 4-byte length (little end first) and its bytes.
// The first goes out at start, each next one at a key, as one write. The
// input is cut into keys by the program's own decoder, so a key of several
// bytes (Home is ESC O H) is one key here as it is for the program.
int Replay(const char* path) {
  std::ifstream in(path, std::ios::binary);
  const std::string all(std::istreambuf_iterator<char>(in), {});
  std::vector<std::string> updates;
  for (std::size_t at = 0; at + 4 <= all.size();) {
    std::size_t n = 0;
    for (int k = 3; k >= 0; --k) n = n * 256 + static_cast<unsigned char>(all[at + static_cast<std::size_t>(k)]);
    updates.push_back(all.substr(at + 4, n));
    at += 4 + n;
  }
  RawMode raw;
  if (!updates.empty()) WriteAll(updates[0]);
  slidaroo::KeyDecoder decoder;
  // One key more than updates: the last one ends the run.
  for (std::size_t next = 1; next <= updates.size();) {
    char buffer[4096];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) return 1;
    const double now = slidaroo::MonotonicSeconds();
    decoder.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), now);
    while (next <= updates.size() && decoder.Next(now)) {
      if (next < updates.size()) WriteAll(updates[next]);
      ++next;
    }
  }
  return 0;
}

// A wait that wakes at every tick of the PC clock, as a plain loop would.
int WakeEveryTick() {
  RawMode raw;
  for (;;) {
    pollfd key{STDIN_FILENO, POLLIN, 0};
    if (poll(&key, 1, 55) > 0) return 0;
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
  }
}

// A wait that only sleeps: blocked in one read until a key.
int SleepUntilKey() {
  RawMode raw;
  return WaitForKey();
}

// The floor of a waiting screen with blinking cells: the bytes of each blink
// edge made once beforehand with the program's renderer (in the colours and
// with the repeat and erase that xterm-256color offers the program), then a
// loop that sleeps in one poll of the keyboard and of a second descriptor
// (where the program has its signals' wake-up) until the next blink edge, by
// the same clock, and writes that edge's bytes in one write. Nothing else.
int WriteBlinkEdges(const std::vector<Frame>& frames) {
  if (frames.empty()) return 2;
  RawMode raw;
  slidaroo::ScreenRenderer renderer(slidaroo::ColourDepth::Palette256, slidaroo::kScreenRows,
                                    slidaroo::kScreenColumns, slidaroo::RendererFeatures{true, true});
  slidaroo::VideoMemory video;
  video.bytes = frames[0].video;
  video.touched.set();
  WriteAll(renderer.Update(video, frames[0].cursor, true));
  // The first pair of edges may still change the rendition in force; the
  // second is the pair that repeats.
  std::string edges[2];
  for (int i = 1; i <= 4; ++i) {
    const bool visible = i % 2 == 0;
    edges[visible ? 1 : 0] = renderer.Update(video, frames[0].cursor, visible);
  }
  int wake[2];
  if (pipe(wake) != 0) return 2;
  const slidaroo::TickClock clock = slidaroo::TickClock::StartNow();
  bool shown = true;
  for (;;) {
    const double now = slidaroo::MonotonicSeconds();
    const double edge = clock.TickAt(clock.NextBlinkEdge(now));
    const int ms = static_cast<int>(std::clamp(std::ceil((edge - now) * 1000.0), 0.0, 60000.0));
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake[0], POLLIN, 0}};
    if (poll(fds, 2, ms) > 0) return 0;
    const bool visible = clock.BlinkVisible(slidaroo::MonotonicSeconds());
    if (visible == shown) continue;
    shown = visible;
    WriteAll(edges[visible ? 1 : 0]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "busy-poll") return PollWithoutPause();
  if (mode == "tick-loop") return WakeEveryTick();
  if (mode == "sleep") return SleepUntilKey();
  if (argc == 3 && mode == "replay") return Replay(argv[2]);
  if (argc == 3 && mode == "ncurses") return DrawWithNcurses(ReadScreens(argv[2]));
  if (argc == 3 && mode == "repaint") return RepaintEveryCell(ReadScreens(argv[2]));
  if (argc == 3 && mode == "blink") return WriteBlinkEdges(ReadScreens(argv[2]));
  std::fprintf(stderr, "usage: bench_peer ncurses|repaint|blink SCREENS | replay BYTES | busy-poll | tick-loop | sleep\n");
  return 2;
}
