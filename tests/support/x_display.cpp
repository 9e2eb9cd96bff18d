/*
 * Runs a private Xvfb server and programs with windows on it, and lets a test find, capture and
 * operate those windows. VirtualDisplay queries, captures, resizes and closes over its own Xlib
 * connection, while keys, focus and pointer moves go through xdotool processes started by
 * RunToEnd. WindowProgram starts the program under test with its output going to files, and keeps
 * its exit status once it is reaped. Waiting for a window or an exit is polling through WaitUntil.
 * The window calls need the open connection, so they belong before Stop.
 */
#include "support/x_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace slidaroo::testing {

namespace {

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

Display* AsDisplay(void* d) { return static_cast<Display*>(d); }

// Runs a program to its end with this environment; its exit status.
int RunToEnd(std::vector<std::string> argv, const std::vector<std::string>& environment) {
  // exec wants pointers to writable characters, so the environment is copied; the pointers below
  // point into these strings, which must not change until the fork.
  std::vector<std::string> env = environment;
  std::vector<char*> args, envp;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    // Standard error is left alone, so what the program complains about appears in the test's own
    // output.
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    execvpe(args[0], args.data(), envp.data());
    // 127 tells that the program could not be started, as in a shell. The callers here take every
    // status but 0 as failure, which also covers the one timeout gives when the time is up.
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The title of a window, when it has one: WM_NAME, else the UTF-8 title
// that some programs (weston) set alone.
std::optional<std::string> Title(Display* d, Window w) {
  char* name = nullptr;
  if (XFetchName(d, w, &name) != 0 && name != nullptr) {
    std::string title(name);
    XFree(name);
    return title;
  }
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* value = nullptr;
  // The length is counted in units of 32 bits, so 1024 reads up to 4096 bytes of the title.
  if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False,
                         XInternAtom(d, "UTF8_STRING", False), &type, &format, &count, &after, &value) != Success ||
      value == nullptr)
    return std::nullopt;
  std::string title(reinterpret_cast<const char*>(value), count);
  XFree(value);
  if (type == None) return std::nullopt;
  return title;
}

// Ignores the errors of a request about a window that went away meanwhile.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

// The condition is tested before the clock, so it runs at least once even with a limit of 0. It is
// called about every 10 ms and should be cheap and repeatable.
bool WaitUntil(const std::function<bool()>& condition, double seconds) {
  const double end = Now() + seconds;
  for (;;) {
    if (condition()) return true;
    if (Now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

VirtualDisplay::VirtualDisplay(int width, int height) {
  // Both ends close on exec, so Xvfb keeps just the copy made at descriptor 3.
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  // For 1320 by 840 this gives "1320x840x24". Capture relies on the depth of 24 when it takes the
  // colours apart.
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  server_ = fork();
  if (server_ < 0) throw std::runtime_error("fork failed");
  if (server_ == 0) {
    // The server ends with the test, however the test ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // Xvfb writes the display number it found free to the descriptor given.
    dup2(fds[1], 3);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  // With the parent's write end closed, a server that dies without a number gives end of file
  // below; otherwise the read would wait for ever.
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) throw std::runtime_error("Xvfb did not start (is it installed? scripts/install-deps.sh)");
  name_ = ":" + number;
  display_ = XOpenDisplay(name_.c_str());
  if (!display_) throw std::runtime_error("cannot connect to Xvfb at " + name_);
  // Xlib's own handler ends the process on an error, and a window may vanish between being listed
  // and being asked about. The handler counts for the whole process, not just for this connection.
  XSetErrorHandler(IgnoreErrors);
}

VirtualDisplay::~VirtualDisplay() { Stop(); }

void VirtualDisplay::Pause() {
  if (server_ > 0) kill(server_, SIGSTOP);
}

void VirtualDisplay::Resume() {
  if (server_ > 0) kill(server_, SIGCONT);
}

// Can be called again, as the destructor does after a test's own Stop: the null display_ and the
// -1 in server_ make the second call do nothing.
void VirtualDisplay::Stop() {
  Resume();  // a paused server neither answers the test's goodbye nor ends
  // The test's own connection first, so that the server's end is no I/O
  // error of the test's.
  if (display_) XCloseDisplay(AsDisplay(display_));
  display_ = nullptr;
  if (server_ > 0) {
    kill(server_, SIGTERM);
    int status;
    waitpid(server_, &status, 0);
  }
  server_ = -1;
}

void* VirtualDisplay::Connection() { return display_; }

// Looks at the direct children of the root window, where top-level windows are when no window
// manager puts frames around them. Gives 0 when the time is up.
unsigned long VirtualDisplay::WaitForWindow(const std::string& title, double seconds) {
  Display* d = AsDisplay(display_);
  Window found = 0;
  WaitUntil(
      [&] {
        Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(d, root, &root, &parent, &children, &count) == 0) return false;
        for (unsigned int i = 0; i < count && !found; ++i) {
          XWindowAttributes attributes{};
          // A window without a title gives an empty optional, which equals no string. IsViewable
          // passes over a window that is created but not yet mapped, whose contents could not be
          // captured.
          if (Title(d, children[i]) == title && XGetWindowAttributes(d, children[i], &attributes) &&
              attributes.map_state == IsViewable)
            found = children[i];
        }
        if (children) XFree(children);
        return found != 0;
      },
      seconds);
  return found;
}

std::optional<VirtualDisplay::Geometry> VirtualDisplay::WindowGeometry(unsigned long window) {
  Display* d = AsDisplay(display_);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(d, window, &attributes) == 0) return std::nullopt;
  int x = 0, y = 0;
  Window child = 0;
  // The attributes hold a position relative to the parent window, so the window's own corner (0,
  // 0) is translated to the root's coordinates instead.
  XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  return Geometry{x, y, attributes.width, attributes.height};
}

Screenshot VirtualDisplay::CaptureScreen() {
  Display* d = AsDisplay(display_);
  return Capture(0, 0, DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d)));
}

Screenshot VirtualDisplay::Capture(int x, int y, int width, int height) {
  Display* d = AsDisplay(display_);
  XSync(d, False);
  // The rectangle must lie wholly on the screen: otherwise the server refuses it, IgnoreErrors
  // swallows the error, and the null image leads to the exception below.
  XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) throw std::runtime_error("XGetImage failed");
  Screenshot shot;
  shot.width = width;
  shot.height = height;
  shot.pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int py = 0; py < height; ++py)
    for (int px = 0; px < width; ++px) {
      // The pixels go in row by row, so (px, py) ends up at py * width + px. With 8 bits a colour
      // and red on top, 0x102030 becomes red 0x10, green 0x20 and blue 0x30.
      const unsigned long p = XGetPixel(image, px, py);
      shot.pixels.push_back(Rgb{static_cast<std::uint8_t>((p & image->red_mask) >> 16),
                                static_cast<std::uint8_t>((p & image->green_mask) >> 8),
                                static_cast<std::uint8_t>(p & image->blue_mask)});
    }
  XDestroyImage(image);
  return shot;
}

void VirtualDisplay::ResizeWindow(unsigned long window, int width, int height) {
  Display* d = AsDisplay(display_);
  XResizeWindow(d, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  // Xlib holds requests back in a buffer; the flush sends this one now. It does not wait for the
  // program to take the new size.
  XFlush(d);
}

// Asks the program to close its window, as a window manager does on a click on the close button.
// True means that the request was sent, not that the window is gone.
bool VirtualDisplay::CloseWindow(unsigned long window) {
  Display* d = AsDisplay(display_);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window, whatever events
  // it has selected.
  const bool sent = XSendEvent(d, window, False, NoEventMask, &event) != 0;
  XFlush(d);
  return sent;
}

bool VirtualDisplay::TypeKeys(unsigned long window, const std::vector<std::string>& keys) {
  const std::string id = std::to_string(window);
  // Focus first: xdotool's typing goes to the window with the keyboard focus.
  // (Within a time limit: a focus that never comes must not hang the test.)
  std::vector<std::string> argv = {"timeout", "20", "xdotool", "windowfocus", "--sync", id, "key", "--delay", "30"};
  // The keys are arguments of the same xdotool call, so the 20 seconds cover the typing as well as
  // the focus.
  argv.insert(argv.end(), keys.begin(), keys.end());
  return RunToEnd(argv, {"DISPLAY=" + name_, "PATH=/usr/bin:/bin"}) == 0;
}

bool VirtualDisplay::Focus(unsigned long window) {
  return RunToEnd({"timeout", "20", "xdotool", "windowfocus", "--sync", std::to_string(window)},
                  {"DISPLAY=" + name_, "PATH=/usr/bin:/bin"}) == 0;
}

// The point (20, 20) counts from the window's top left corner, so the window must be larger than
// that to be hit.
bool VirtualDisplay::Click(unsigned long window) {
  return RunToEnd({"timeout", "20", "xdotool", "mousemove", "--sync", "--window", std::to_string(window), "20", "20",
                   "click", "1"},
                  {"DISPLAY=" + name_, "PATH=/usr/bin:/bin"}) == 0;
}

bool VirtualDisplay::PointAt(int x, int y, bool click) {
  Display* d = AsDisplay(display_);
  // The pointer goes to the bottom right corner first, so that the move to the target is a real
  // one even if it was there already. The last pixel is the size less 1: 1319 on a screen 1320
  // wide.
  const std::string right = std::to_string(DisplayWidth(d, DefaultScreen(d)) - 1);
  const std::string bottom = std::to_string(DisplayHeight(d, DefaultScreen(d)) - 1);
  std::vector<std::string> argv = {"timeout", "20", "xdotool", "mousemove", "--sync", right, bottom,
                                   "mousemove", "--sync", std::to_string(x), std::to_string(y)};
  if (click) argv.insert(argv.end(), {"click", "1"});
  return RunToEnd(argv, {"DISPLAY=" + name_, "PATH=/usr/bin:/bin"}) == 0;
}

WindowProgram::WindowProgram(std::vector<std::string> argv, std::vector<std::string> environment,
                             const std::string& folder) {
  outputPath_ = folder + "/.stdout";
  errorPath_ = folder + "/.stderr";
  // The argument lists are built before the fork, which leaves the child little more than system
  // calls to make before exec.
  std::vector<char*> args, envp;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    setsid();  // no controlling terminal
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // and no program left behind by a test that dies
    const int null = open("/dev/null", O_RDONLY);
    const int out = open(outputPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errorPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(null, 0);
    dup2(out, 1);
    dup2(err, 2);
    // The output files are opened before this, so that a relative folder names the same place for
    // the child as for Output and Errors.
    if (chdir(folder.c_str()) != 0) _exit(126);
    // An ignored signal stays ignored across exec, so the default is put back in case the test
    // process ignores SIGPIPE.
    signal(SIGPIPE, SIG_DFL);
    // execve does not search PATH: argv[0] must be a path, and a relative one starts from the
    // folder just entered.
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
}

WindowProgram::~WindowProgram() {
  if (!status_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    int status;
    waitpid(pid_, &status, 0);
  }
}

std::optional<int> WindowProgram::WaitForExit(double seconds) {
  // A child can be reaped only once, so later calls answer from the status kept.
  if (status_) return status_;
  WaitUntil(
      [&] {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return status_.has_value();
      },
      seconds);
  return status_;
}

void WindowProgram::Signal(int signal) {
  // Once the child is reaped, its pid may belong to another process.
  if (!status_) kill(pid_, signal);
}

// Reads the file afresh at each call, so while the program runs it gives what has been written so
// far.
std::string WindowProgram::Output() const { return ReadWhole(outputPath_); }
std::string WindowProgram::Errors() const { return ReadWhole(errorPath_); }

}  // namespace slidaroo::testing
