#include "support/wayland_display.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace slidaroo::testing {

namespace {

constexpr char kSocket[] = "wayland-test";
constexpr char kOutputTitle[] = "Weston Compositor - screen0";
// libdecor's frame: a title bar this high above the window, its buttons
// this wide, the close button the last.
constexpr int kTitleBarHeight = 24;
constexpr int kButtonWidth = 32;
// Room on the X screen beside weston's output, for the pointer to come from.
constexpr int kPointerRoom = 40;
// The pointer's picture reaches this far before and after the point it
// stands for (left and above, right and below), with room to spare.
constexpr int kPointerBefore = 8, kPointerAfter = 34;

// What a program writes to standard output, run to its end (within a time
// limit) with this environment.
std::string OutputOf(std::vector<std::string> argv, std::vector<std::string> environment) {
  std::vector<char*> args, envp;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return {};
  const pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(fds[1], 1);
    dup2(null, 2);
    execvpe(args[0], args.data(), envp.data());
    _exit(127);
  }
  close(fds[1]);
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return out;
}

}  // namespace

WaylandDisplay::WaylandDisplay(int width, int height, Backend backend) : width_(width), height_(height) {
  // Room on the X screen beside weston's output, for the pointer to come
  // from (VirtualDisplay::PointAt).
  if (backend == Backend::kInX) x_.emplace(width + kPointerRoom, height + kPointerRoom);
  const std::string config = runtime_ / "weston.ini";
  // The output's background one colour and no panel: everything that is not
  // a window is that colour.
  char background[16];
  std::snprintf(background, sizeof background, "0xff%02x%02x%02x", kBackground.r, kBackground.g, kBackground.b);
  std::ofstream(config) << "[core]\nidle-time=0\n[shell]\npanel-position=none\nbackground-color=" << background
                        << "\n";
  compositor_ = fork();
  if (compositor_ < 0) throw std::runtime_error("fork failed");
  if (compositor_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);  // the compositor ends with the test, however the test ends
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    const std::string display = x_ ? "DISPLAY=" + x_->Name() : "DISPLAY=", runtime = "XDG_RUNTIME_DIR=" + runtime_.Path();
    const std::string w = "--width=" + std::to_string(width), h = "--height=" + std::to_string(height);
    const std::string socket = std::string("--socket=") + kSocket, ini = "--config=" + config;
    char* const envp[] = {const_cast<char*>(display.c_str()), const_cast<char*>(runtime.c_str()),
                          const_cast<char*>("PATH=/usr/bin:/bin"), const_cast<char*>("HOME=/tmp"), nullptr};
    // The pixels drawn on the processor, exactly; --debug lets weston-debug
    // read the scene graph.
    execle("/usr/bin/weston", "weston", x_ ? "--backend=x11-backend.so" : "--backend=headless-backend.so", "--use-pixman", "--debug", socket.c_str(),
           w.c_str(), h.c_str(), ini.c_str(), static_cast<char*>(nullptr), envp);
    _exit(127);
  }
  if (x_) output_ = x_->WaitForWindow(kOutputTitle);
  // Weston's keyboard is its X window's: given once, before any window of
  // its own opens, so that no move of the pointer takes it away (an X
  // server gives the keyboard to the window under the pointer until a
  // window is given it).
  if (output_ != 0) x_->Focus(output_);
  // Ready once the shell has drawn the background.
  const bool ready = (!x_ || output_ != 0) && WaitUntil(
                                         [&] {
                                           for (const View& view : Scene())
                                             if (view.description.starts_with("background for output")) return true;
                                           return false;
                                         },
                                         20);
  if (!ready) {
    Stop();
    throw std::runtime_error("weston did not start (is it installed? scripts/install-deps.sh --test)");
  }
}

WaylandDisplay::~WaylandDisplay() { Stop(); }

std::vector<std::string> WaylandDisplay::Environment() const {
  return {std::string("WAYLAND_DISPLAY=") + kSocket, "XDG_RUNTIME_DIR=" + runtime_.Path()};
}

void WaylandDisplay::Pause() {
  if (compositor_ > 0) kill(compositor_, SIGSTOP);
}

void WaylandDisplay::Resume() {
  if (compositor_ > 0) kill(compositor_, SIGCONT);
}

void WaylandDisplay::Stop() {
  Resume();
  if (compositor_ > 0) {
    kill(compositor_, SIGTERM);
    int status;
    waitpid(compositor_, &status, 0);
  }
  compositor_ = -1;
  if (x_) x_->Stop();
}

// Weston's own account of what it shows, layer by layer, view by view:
//   View 0 (role xdg_toplevel, PID 9290, surface ID 29, top-level window 'Slidaroo' of Demo.exe, 0x...):
//           position: (103, 86) -> (1383, 886)
std::vector<WaylandDisplay::View> WaylandDisplay::Scene() {
  if (compositor_ <= 0) return {};
  std::vector<std::string> environment = Environment();
  environment.push_back("PATH=/usr/bin:/bin");
  std::istringstream lines(OutputOf({"timeout", "5", "weston-debug", "scene-graph"}, environment));
  std::vector<View> views;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t start = line.find_first_not_of('\t');
    if (start == std::string::npos) continue;
    const std::string_view text = std::string_view(line).substr(start);
    if (text.starts_with("View ")) {
      View view;
      if (const std::size_t role = text.find("(role "); role != std::string_view::npos)
        view.role = std::string(text.substr(role + 6, text.find(',', role) - role - 6));
      if (const std::size_t id = text.find("surface ID "); id != std::string_view::npos) {
        view.surface = std::stoul(std::string(text.substr(id + 11)));
        const std::size_t rest = text.find(", ", id);
        if (rest != std::string_view::npos) view.description = std::string(text.substr(rest + 2));
      }
      views.push_back(view);
    } else if (text.starts_with("position: ") && !views.empty()) {
      int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      if (std::sscanf(std::string(text).c_str(), "position: (%d, %d) -> (%d, %d)", &x1, &y1, &x2, &y2) == 4)
        views.back().place = {x1, y1, x2 - x1, y2 - y1};
    }
  }
  return views;
}

std::optional<WaylandDisplay::View> WaylandDisplay::FindTopLevel(unsigned long surface) {
  for (const View& view : Scene())
    if (view.role == "xdg_toplevel" && view.surface == surface) return view;
  return std::nullopt;
}

unsigned long WaylandDisplay::WaitForWindow(const std::string& title, double seconds) {
  const std::string named = "top-level window '" + title + "'";
  std::optional<View> found;
  WaitUntil(
      [&] {
        for (const View& view : Scene())
          if (view.role == "xdg_toplevel" && view.description.starts_with(named) && view.place.width > 0) found = view;
        return found.has_value();
      },
      seconds);
  if (!found) return 0;
  if (x_) MovePointerOff(found->place);
  return found->surface;
}

// Beside the window's contents, left, right, above or below, wherever the
// pointer's picture fits on the output; a window that leaves no room (the
// full screen) hides the pointer itself.
void WaylandDisplay::MovePointerOff(const Geometry& window) {
  const auto output = x_->WindowGeometry(output_);
  if (!output) return;
  struct Spot {
    int x, y;
  };
  const int middleX = window.x + window.width / 2, middleY = window.y + window.height / 2;
  for (const Spot spot : {Spot{window.x - kPointerAfter, middleY}, Spot{window.x + window.width + kPointerBefore, middleY},
                          Spot{middleX, window.y - kPointerAfter}, Spot{middleX, window.y + window.height + kPointerBefore}})
    if (spot.x - kPointerBefore >= 0 && spot.x + kPointerAfter <= width_ && spot.y - kPointerBefore >= 0 &&
        spot.y + kPointerAfter <= height_) {
      x_->PointAt(output->x + spot.x, output->y + spot.y, false);
      return;
    }
}

std::optional<DisplayServer::Geometry> WaylandDisplay::WindowGeometry(unsigned long window) {
  const auto view = FindTopLevel(window);
  if (!view) return std::nullopt;
  return view->place;
}

Screenshot WaylandDisplay::CaptureScreen() { return Capture(0, 0, width_, height_); }

Screenshot WaylandDisplay::Capture(int x, int y, int width, int height) {
  if (!x_) throw std::runtime_error("a headless weston shows nothing");
  const auto output = x_->WindowGeometry(output_);
  if (!output) throw std::runtime_error("weston's output is gone");
  return x_->Capture(output->x + x, output->y + y, width, height);
}

bool WaylandDisplay::CloseWindow(unsigned long window) {
  const auto top = FindTopLevel(window);
  if (!top || !x_) return false;
  const auto output = x_->WindowGeometry(output_);
  for (const View& view : Scene()) {
    const Geometry& bar = view.place;
    if (view.role == "wl_subsurface" && bar.x == top->place.x && bar.width == top->place.width &&
        bar.y + bar.height == top->place.y && bar.height == kTitleBarHeight && output)
      return x_->PointAt(output->x + bar.x + bar.width - kButtonWidth / 2, output->y + bar.y + bar.height / 2, true);
  }
  return false;
}

bool WaylandDisplay::TypeKeys(unsigned long, const std::vector<std::string>& keys) {
  // Into weston's output: weston hands them to the window it has given the
  // keyboard, the one last shown.
  return x_ && x_->TypeKeys(output_, keys);
}

bool WaylandDisplay::Click(unsigned long window) {
  if (!x_) return false;
  const auto top = FindTopLevel(window);
  const auto output = x_->WindowGeometry(output_);
  if (!top || !output) return false;
  return x_->PointAt(output->x + top->place.x + top->place.width / 2, output->y + top->place.y + top->place.height / 2,
                     true);
}

}  // namespace slidaroo::testing
