// The benchmarks' peers, run in the same pseudo-terminal as the program:
//   bench_peer ncurses SCREENS   draws each screen of the file with ncurses
//   bench_peer repaint SCREENS   repaints every cell of each screen
//   bench_peer busy-poll         polls the keyboard and the clock without pause
// The first screen is drawn at start, the next one at each key; the key after
// the last screen ends the run.
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <ncursesw/curses.h>

#include <clocale>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>

#include "console/code_page_437.h"
#include "console/cell_look.h"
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
  std::map<std::pair<int, int>, short> pairs;
  auto pairOf = [&](int fg, int bg) {
    auto [it, added] = pairs.try_emplace({fg, bg}, static_cast<short>(pairs.size() + 1));
    if (added) init_pair(it->second, static_cast<short>(fg), static_cast<short>(bg));
    return it->second;
  };
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (i > 0) getch();
    const Frame& f = frames[i];
    for (int r = 0; r < slidaroo::kScreenRows; ++r)
      for (int c = 0; c < slidaroo::kScreenColumns; ++c) {
        const std::size_t at = slidaroo::VideoMemory::Offset(r, c);
        const auto look = slidaroo::LookOf(f.video[at], f.video[at + 1], slidaroo::ColourDepth::Palette256, true);
        const short pair = pairOf(slidaroo::Nearest256(slidaroo::kPcPalette[look.pen.foreground]),
                                  slidaroo::Nearest256(slidaroo::kPcPalette[look.pen.background]));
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

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "busy-poll") return PollWithoutPause();
  if (argc == 3 && mode == "ncurses") return DrawWithNcurses(ReadScreens(argv[2]));
  if (argc == 3 && mode == "repaint") return RepaintEveryCell(ReadScreens(argv[2]));
  std::fprintf(stderr, "usage: bench_peer ncurses|repaint SCREENS | bench_peer busy-poll\n");
  return 2;
}
