#include "capture/tmux_grab.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <sstream>
#include <vector>

#include "capture/child_process.h"
#include "console/code_page_437.h"
#include "kit/near_glyphs.h"
#include "kit/tool_files.h"
#include "kit/tool_messages.h"
#include "capture/vterm_screen.h"

namespace slidekit {

namespace {

using Clock = std::chrono::steady_clock;

// The longest a pane's drawing may take, and the quiet that ends it.
constexpr double kDrawLimitSeconds = 10.0;
constexpr int kQuietMilliseconds = 150;
// The terminal the client draws for: the one the emulator is.
constexpr const char* kClientTerm = "xterm-256color";

struct PaneGeometry {
  int width = 0, height = 0, left = 0, top = 0;
  int windowWidth = 0, windowHeight = 0;
  int statusLines = 0;
  bool statusAtTop = false;
  bool onView = true;  // the window is its session's current one, and not zoomed to another pane
  std::string sessionId;
  std::string paneId;
  std::string socketPath;
};

std::vector<std::string> TmuxCommand(const GrabRequest& request) {
  // -u: the client writes UTF-8, whatever the locale says.
  std::vector<std::string> command = {"tmux", "-u"};
  if (!request.socketName.empty()) command.insert(command.end(), {"-L", request.socketName});
  if (!request.socketPath.empty()) command.insert(command.end(), {"-S", request.socketPath});
  return command;
}

// One tmux command's answer. What tmux says on its standard error never
// reaches the user's terminal as it is: it may hold any bytes of a name the
// user gave (a socket name, a target), and the tool's own message says what
// went wrong, quoting tmux's first line escaped when there is one.
std::string RunTmux(const GrabRequest& request, std::vector<std::string> words, int& status,
                    std::string* said = nullptr) {
  std::vector<std::string> command = TmuxCommand(request);
  command.insert(command.end(), words.begin(), words.end());
  std::string errors;
  std::string answer = RunForOutput(command, {}, status, &errors);
  if (said != nullptr) {
    const std::size_t start = errors.find_first_not_of(" \t\r\n");
    *said = start == std::string::npos ? "" : errors.substr(start, errors.find_first_of("\r\n", start) - start);
  }
  return answer;
}

// ": tmux says \"...\"" for what tmux said, escaped; empty when it said nothing.
std::string TmuxSaid(const std::string& said) { return said.empty() ? "" : ": tmux says \"" + Shown(said) + "\""; }

// Whether the session is still there on the server of this socket.
bool SessionThere(const std::string& socketPath, const std::string& sessionId) {
  int status = 0;
  std::string errors;
  RunForOutput({"tmux", "-S", socketPath, "has-session", "-t", sessionId}, {{}, {"TMUX", "TMUX_PANE"}}, status, &errors);
  return status == 0;
}

std::string PaneName(const GrabRequest& request) {
  return request.target.empty() ? std::string("tmux's current pane") : "the tmux pane \"" + Shown(request.target) + "\"";
}

PaneGeometry FindPane(const GrabRequest& request) {
  std::vector<std::string> words = {"display-message", "-p"};
  if (!request.target.empty()) words.insert(words.end(), {"-t", request.target});
  words.push_back(
      "#{pane_width} #{pane_height} #{pane_left} #{pane_top} #{window_width} #{window_height} #{status} "
      "#{status-position} #{window_active} #{window_zoomed_flag} #{pane_active} #{session_id} #{pane_id} "
      "#{socket_path}");
  int status = 0;
  std::string said;
  const std::string answer = RunTmux(request, words, status, &said);
  std::istringstream in(answer);
  PaneGeometry g;
  std::string statusOption, position;
  int windowActive = 0, zoomed = 0, paneActive = 0;
  in >> g.width >> g.height >> g.left >> g.top >> g.windowWidth >> g.windowHeight >> statusOption >> position >>
      windowActive >> zoomed >> paneActive >> g.sessionId >> g.paneId;
  // The rest of the line, which may hold blanks: the server's socket, so that
  // the client finds the same server without TMUX.
  std::getline(in >> std::ws, g.socketPath);
  if (status != 0 || g.width <= 0 || g.height <= 0 || g.paneId.empty() || g.socketPath.empty())
    throw ToolError{"cannot find " + PaneName(request) +
                    (said.empty() ? " (is a tmux server running there?)" : TmuxSaid(said))};
  g.statusLines = statusOption == "off" ? 0 : statusOption == "on" ? 1 : std::atoi(statusOption.c_str());
  if (g.statusLines < 0 || g.statusLines > 5) g.statusLines = 1;
  g.statusAtTop = position == "top";
  g.onView = windowActive == 1 && (zoomed == 0 || paneActive == 1);
  return g;
}

// Text without its blanks: a wide character is one in tmux's text and a
// character and a blank in the cells, and blanks at a line's end are left out.
std::string Inked(std::string text) {
  std::erase(text, ' ');
  return text;
}

// The pane's text as tmux keeps it, in code page 437 bytes like the cells,
// one string a row, without blanks.
std::vector<std::string> PaneText(const GrabRequest& request, const PaneGeometry& g) {
  int status = 0;
  const std::string text = RunTmux(request, {"capture-pane", "-p", "-t", g.paneId}, status);
  std::vector<std::string> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) rows.push_back(Inked(PlaceText(line).bytes));
  return rows;
}

// Whether the cells' text is tmux's: the same, or where the pane goes on past
// the cells taken, its start.
bool TextMatches(const Image& image, const std::vector<std::string>& text, int rows, int columns, bool paneGoesOn) {
  for (int row = 0; row < rows; ++row) {
    std::string cells;
    for (int column = 0; column < columns; ++column)
      cells += static_cast<char>(image[static_cast<std::size_t>(slidaroo::ImageOffset(row, column))]);
    const std::string inked = Inked(cells);
    const std::string expected = static_cast<std::size_t>(row) < text.size() ? text[static_cast<std::size_t>(row)] : "";
    if (paneGoesOn ? expected.rfind(inked, 0) != 0 : inked != expected) return false;
  }
  return true;
}

void WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

GrabResult GrabTmuxPane(const GrabRequest& request) {
  const PaneGeometry g = FindPane(request);
  if ((g.width != slidaroo::kImageColumns || g.height != slidaroo::kImageRows) && !request.crop)
    throw ToolError{PaneName(request) + " is " + std::to_string(g.width) + " x " + std::to_string(g.height) +
                    ", and a screen is 80 x 25 (resize the pane, or --crop takes its top-left 80 x 25)"};
  if (!g.onView)
    throw ToolError{PaneName(request) + " is not on view in its session (select its window, or unzoom it, first)"};

  // A client of its own that neither types nor sizes anything, in a terminal
  // as large as the window and its status lines.
  std::vector<std::string> attach = {"tmux", "-u", "-S", g.socketPath, "attach-session", "-r", "-f",
                                     "ignore-size,read-only", "-t", g.sessionId};
  const int rows = g.windowHeight + g.statusLines, columns = g.windowWidth;
  EnvironmentChange change;
  change.set = {{"TERM", kClientTerm}};
  change.unset = {"TMUX", "TMUX_PANE"};
  const PtyChild client = StartInPty(attach, rows, columns, change);
  VtermScreen screen(rows, columns);
  const int top = g.top + (g.statusAtTop ? g.statusLines : 0);
  const int takeRows = std::min(g.height, slidaroo::kImageRows), takeColumns = std::min(g.width, slidaroo::kImageColumns);

  GrabResult result;
  const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                   std::chrono::duration<double>(kDrawLimitSeconds));
  bool drawn = false, matched = false, clientEnded = false;
  char buffer[65536];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{client.master, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, kQuietMilliseconds)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready > 0) {
      const ssize_t n = ::read(client.master, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {  // the client ended
        clientEnded = true;
        break;
      }
      screen.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
      WriteAll(client.master, screen.TakeReplies());
      drawn = true;
      continue;
    }
    if (!drawn) continue;
    // Quiet: the client has drawn what it had. Taken once the text agrees
    // with tmux's own; else the pane is still being drawn, or changing.
    result.image = screen.Cells(top, g.left, takeRows, takeColumns, &result.replaced);
    if (TextMatches(result.image, PaneText(request, g), takeRows, takeColumns, g.width > takeColumns)) {
      matched = true;
      break;
    }
  }
  ::kill(client.pid, SIGTERM);
  ::close(client.master);
  WaitForChild(client.pid);
  // A session killed while its pane was read ends the client too: said so,
  // whatever was drawn of it by then.
  if (!matched && (clientEnded || !drawn) && !SessionThere(g.socketPath, g.sessionId))
    throw ToolError{"the tmux session of " + PaneName(request) + " went away while its pane was read"};
  if (!drawn) throw ToolError{"tmux drew nothing of " + PaneName(request)};
  if (!matched && clientEnded)
    throw ToolError{"tmux's client ended before it showed " + PaneName(request) +
                    " (a read-only client that leaves sizes alone needs tmux 3.2 or later)"};
  if (!matched) {
    result.image = screen.Cells(top, g.left, takeRows, takeColumns, &result.replaced);
    result.settled = false;
  }
  return result;
}

}  // namespace slidekit
