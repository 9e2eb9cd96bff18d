// The window back end: the window's own pixels (SDL's window surface), the
// 640 x 400 picture scaled into them by a whole number and centred on black,
// and only the rectangles that changed handed to the display; where a driver
// gives no window surface, SDL's renderer with one streaming texture. Video
// memory is the truth of what the window shows; every exposure or resize
// draws it again. A wait blocks until the tick at which the caller
// needs the clock or the next blink edge, a key, a window event or a signal:
// on X11 in poll() on the display's socket, SDL's events taken only when the
// display has sent something; elsewhere in SDL's event wait. The window is
// drawn only when video memory, the cursor or the blink phase changed.
#include "window/window_backend.h"

#include <SDL.h>
#include <poll.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "console/code_page_437.h"
#include "console/console.h"
#include "console/tick_clock.h"
#include "window/display_loss.h"
#include "window/display_watch.h"
#include "window/vga_font.h"
#include "window/wayland_seat.h"
#include "window/window_frame.h"
#include "window/window_keys.h"
#include "window/window_layout.h"
#include "window/window_scaling.h"
#include "window/window_signals.h"
#include "window/x11_connection.h"

namespace slidaroo {

namespace {

static_assert(sizeof(Rgb) == 3, "the frame is converted from packed 24-bit RGB");

// Closing the window ends the run as a terminal's hang-up does.
constexpr int kWindowClosedStatus = 129;
constexpr int kSignalStatusBase = 128;
constexpr int kInterruptSignal = 2;  // SIGINT, as Ctrl-C in a terminal
constexpr int kQuitSignal = 3;       // SIGQUIT, as Ctrl-\ in a terminal
// Keys typed ahead and not yet taken; more are dropped, as a full keyboard
// buffer drops them.
constexpr std::size_t kMaxWaitingKeys = 256;
constexpr char kWindowTitle[] = "Slidaroo";
// The failure report stays in sight at most this long when nobody acts.
constexpr double kFinalScreenSeconds = 60.0;
constexpr char kEscKey[] = "\x1B";
// No wait sleeps longer than this, whatever the caller's clock need.
constexpr double kLongestSleepSeconds = 60.0;
// A wait on the display's socket still takes SDL's events this often when
// nothing comes: SDL holds off the screen saver in its event pump.
constexpr double kLongestUnpumpedSeconds = 10.0;
// A display that does not answer, at the start and later.
constexpr char kSilentAtOpen[] = "Slidaroo could not open a window: the display does not answer.";
constexpr char kSilentLater[] = "Slidaroo lost its window: the display does not answer.";

bool Named(const char* value) { return value != nullptr && value[0] != '\0'; }

int MillisecondsUntil(double deadline, double now) {
  const double ms = std::ceil((deadline - now) * 1000.0);
  return static_cast<int>(std::clamp(ms, 0.0, 60'000.0));
}

class WindowBackend final : public ConsoleBackend {
 public:
  explicit WindowBackend(WindowSettings settings)
      : settings_(settings), frameWidth_(ScreenPixelWidth(settings.cellWidth)), clock_(TickClock::StartNow()) {}
  ~WindowBackend() override { Close(); }

  bool Monochrome() const override { return settings_.monochrome; }
  // The adapter addresses the whole window from the start, so no stream
  // output ever comes here.
  bool StartsAsStream() const override { return false; }
  void StreamGlyph(std::uint8_t, std::uint8_t) override {}
  void StreamLineEnd() override {}

  // The window's own way to ask for attention.
  void Bell() override {
    if (!window_) return;
    const DisplayWatch::Guard guard(watch_, kSilentLater);
    SDL_FlashWindow(window_, SDL_FLASH_BRIEFLY);
  }

  std::string CheckFullScreen(int, int) override { return window_ ? std::string() : Open(); }

  // Each lap of a loop starts with video memory afresh: the window shows it
  // whole, as a window opened anew would.
  void Attach(VideoMemory& video) override {
    attached_ = &video;
    fullRedraw_ = true;
  }

  void Flush(Cursor cursor, bool) override {
    TakeUpdate(*attached_, cursor);
    Present();
  }

  // While keys typed ahead wait, the screens they pass through are not drawn:
  // the window shows the screen they lead to. Whatever is held is drawn
  // before a poll that would wait.
  void FlushBeforePoll(Cursor cursor, bool) override {
    TakeUpdate(*attached_, cursor);
    if (keys_.empty()) Present();
  }

  std::string PollKey() override {
    DeliverEnd();
    if (keys_.empty() && window_) {
      Present();
      Wait();
      Present();
    }
    if (keys_.empty()) return {};
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
  }

  double ClockSeconds() override { return clock_.Seconds(MonotonicSeconds()); }

  void SetClockNeed(double seconds) override { clockNeed_ = seconds; }

  void EndRunIfAsked() override {
    DeliverEnd();
    if (const int n = WindowSignals::Terminating(); n != 0) EndRun(kSignalStatusBase + n);
  }

  void KeepFinalLine(std::string_view text, bool failure) override {
    // A lap of a loop has its report said when the next lap ends, as each
    // run of a loop of runs says its own.
    SayFinalLine();
    finalLine_ = std::string();
    for (const char c : text) finalLine_->append(GlyphUtf8(static_cast<std::uint8_t>(c)));
    finalLineIsFailure_ = failure;
  }

  // The window shows the screen as it ends until a key, a click, a close or
  // a minute; a signal still ends the run with its own status.
  bool KeepFinalScreenInSight(Cursor cursor) override {
    if (!window_) return false;
    TakeUpdate(*attached_, cursor);
    // Keys typed at the show are not the viewer's answer to its end.
    keys_.clear();
    clicked_ = false;
    const double until = MonotonicSeconds() + kFinalScreenSeconds;
    try {
      while (keys_.empty() && !clicked_) {
        const double now = MonotonicSeconds();
        if (now >= until) break;
        clockNeed_ = clock_.Seconds(now) + (until - now);
        Present();
        Wait();
      }
    } catch (const ProgramEnd& end) {
      if (end.status != kWindowClosedStatus) throw;
      // The close only ends the wait: the run ends as its report says.
      endStatus_.reset();
      endDelivered_ = false;
      return true;
    }
    const bool esc = !keys_.empty() && keys_.front() == kEscKey;
    keys_.clear();
    return esc;
  }

  void Finish() override {
    if (const int n = WindowSignals::Terminating(); n != 0 && !endStatus_) endStatus_ = kSignalStatusBase + n;
    Close();
    SayFinalLine();
    // A signal that no poll has reported yet ends the run with its own status.
    if (endStatus_ && !endDelivered_) {
      endDelivered_ = true;
      throw ProgramEnd{*endStatus_};
    }
  }

 private:
  // ---- the window ----------------------------------------------------------

  // Opens the window; the line of refusal when the display cannot be used.
  std::string Open() {
    const DisplayWatch::Guard guard(watch_, kSilentAtOpen);
    // Signals are this back end's own business, and the picture is scaled
    // with the nearest pixel.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // The window's own pixels, not a GL texture behind them.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    EndRunWhenDisplayIsLost();
    // Only the display that is named: else SDL goes on to drivers that show
    // nothing (its off-screen one) when that display cannot be reached. A
    // driver chosen in SDL_VIDEODRIVER stays SDL's business. The drivers of
    // the displays that DISPLAY and WAYLAND_DISPLAY name go in SDL's own order
    // of preference; a compositor without a seat is left out, since SDL's
    // Wayland driver cannot start on one.
    if (const char* chosen = std::getenv("SDL_VIDEODRIVER"); chosen == nullptr || chosen[0] == '\0') {
      const bool x11 = Named(std::getenv("DISPLAY"));
      bool wayland = Named(std::getenv("WAYLAND_DISPLAY"));
      if (!x11 && !wayland) return "Slidaroo could not open a window: no display is named.";
      if (wayland && FindWaylandSeat() == WaylandSeat::kNone) {
        if (!x11) return "Slidaroo could not open a window: the Wayland compositor has no seat.";
        wayland = false;
      }
      setenv("SDL_VIDEODRIVER", x11 && wayland ? "x11,wayland" : x11 ? "x11" : "wayland", 1);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Refusal();
    videoStarted_ = true;
    if (const char* driver = SDL_GetCurrentVideoDriver();
        driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
      Close();
      return std::string("Slidaroo could not open a window: SDL's ") + (driver ? driver : "chosen") +
             " driver shows nothing.";
    }
    wakeEvent_ = SDL_RegisterEvents(1);
    if (wakeEvent_ != static_cast<std::uint32_t>(-1)) signals_.Install(wakeEvent_);

    SDL_Rect usable{0, 0, 2 * frameWidth_, 2 * kScreenPixelHeight};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    const int scale = WindowScale({usable.w, usable.h}, frameWidth_);
    if (settings_.fullscreen) {
      // The whole display from the start, so that it is filled even where no
      // window manager acts on the request for the full screen (a kiosk).
      SDL_Rect display{0, 0, frameWidth_, kScreenPixelHeight};
      SDL_GetDisplayBounds(0, &display);
      window_ = SDL_CreateWindow(kWindowTitle, display.x, display.y, display.w, display.h,
                                 SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS);
    } else {
      window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 frameWidth_ * scale, kScreenPixelHeight * scale, SDL_WINDOW_RESIZABLE);
    }
    if (!window_) return Refusal();
    // The window's own pixels where the driver has them (X11): a text screen
    // needs no graphics processor, they stay between updates, and an update
    // hands the display only the rectangles given.
    surface_ = SDL_GetWindowSurface(window_);
    if (!surface_) {
      const std::string refusal = OpenRenderer();
      if (!refusal.empty()) return refusal;
    }
    if (settings_.fullscreen) SDL_ShowCursor(SDL_DISABLE);  // a kiosk shows no mouse pointer
    SDL_StartTextInput();
    x11_ = X11Connection::Of(window_);
    fullRedraw_ = true;
    Present();
    return {};
  }

  // SDL's own renderer first: it keeps the window's pixels between presents,
  // and it starts no threads (a GL that draws on the processor starts one for
  // each core); else any.
  std::string OpenRenderer() {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) return Refusal();
    SDL_RendererInfo info{};
    keepsPixels_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // The texture in the window's own format, so that drawing it is a copy.
    textureFormat_ = SDL_GetWindowPixelFormat(window_);
    if (SDL_BITSPERPIXEL(textureFormat_) != 24 || SDL_BYTESPERPIXEL(textureFormat_) != 4)
      textureFormat_ = SDL_PIXELFORMAT_ARGB8888;
    texture_ = SDL_CreateTexture(renderer_, textureFormat_, SDL_TEXTUREACCESS_STREAMING, frameWidth_,
                                 kScreenPixelHeight);
    if (!texture_) return Refusal();
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    return {};
  }

  std::string Refusal() {
    const std::string line = std::string("Slidaroo could not open a window: ") + SDL_GetError();
    Close();
    return line.substr(0, 80);
  }

  void Close() {
    // No watcher for a display never reached.
    std::optional<DisplayWatch::Guard> guard;
    if (videoStarted_) guard.emplace(watch_, kSilentLater);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    surface_ = nullptr;  // the window's, gone with it
    window_ = nullptr;
    x11_.reset();
    signals_.Uninstall();
    if (videoStarted_) SDL_Quit();
    videoStarted_ = false;
  }

  bool BlinkVisible() const { return clock_.BlinkVisible(MonotonicSeconds()); }

  // Draws what changed of video memory into the window at the largest
  // whole-number scale that fits, centred on black. Where the window keeps its
  // pixels between presents (its surface, SDL's own renderer), only the
  // changed cells are drawn again (a blink edge costs its blinking cells and
  // the cursor); any other renderer draws the whole picture.
  void Present() {
    if (!window_) return;
    const DisplayWatch::Guard guard(watch_, kSilentLater);
    const bool blinkVisible = BlinkVisible();
    if (video_ && blinkVisible != shownBlinkPhase_) MarkBlinking();
    if (renderer_ && !keepsPixels_) fullRedraw_ = true;
    if (!renderer_) {
      // A resized window has a new surface, blank.
      SDL_Surface* const surface = SDL_GetWindowSurface(window_);
      if (!surface) return;
      if (surface != surface_ || surface->w != surfaceSize_.width || surface->h != surfaceSize_.height) fullRedraw_ = true;
      surface_ = surface;
      surfaceSize_ = {surface->w, surface->h};
    }
    if (!fullRedraw_ && changed_.none()) return;
    // The changed cells of each row, as rectangles of the picture at 1x.
    std::vector<SDL_Rect> spans;
    if (!fullRedraw_)
      for (const CellSpan& span : SpansOf(changed_))
        spans.push_back({span.first * settings_.cellWidth, span.row * kGlyphHeight,
                         (span.last - span.first + 1) * settings_.cellWidth, kGlyphHeight});
    if (video_) {
      const FrameState state{settings_.monochrome, blinkVisible, cursor_, settings_.cellWidth};
      if (fullRedraw_ || pixels_.empty()) {
        DrawFrame(*video_, state, kVgaFont, pixels_);
      } else {
        DrawFrameCells(*video_, state, kVgaFont, changed_, pixels_);
      }
    }
    if (renderer_)
      PresentWithRenderer(spans);
    else
      PresentOnSurface(spans);
    shownBlinkPhase_ = blinkVisible;
    fullRedraw_ = false;
    changed_.reset();
  }

  // The frame's changed rectangles (all of it at a full redraw) scaled into
  // the window's surface, and only those handed to the display.
  void PresentOnSurface(const std::vector<SDL_Rect>& spans) {
    const ImagePlacement place = PlaceImage({surface_->w, surface_->h}, frameWidth_);
    const SDL_PixelFormat* const format = surface_->format;
    const WindowColourValue valueOf = [format](Rgb c) { return SDL_MapRGB(format, c.r, c.g, c.b); };
    if (fullRedraw_) SDL_FillRect(surface_, nullptr, SDL_MapRGB(format, 0, 0, 0));
    if (SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) != 0) return;
    const WindowPixels target{static_cast<std::uint8_t*>(surface_->pixels), surface_->pitch, format->BytesPerPixel,
                              surface_->w, surface_->h};
    std::vector<SDL_Rect> written;
    if (video_) {
      if (fullRedraw_) {
        ScaleIntoWindow(pixels_, {0, 0, frameWidth_, kScreenPixelHeight}, place, target, valueOf);
      } else {
        for (const SDL_Rect& cells : spans)
          if (const PixelRect r = ScaleIntoWindow(pixels_, {cells.x, cells.y, cells.w, cells.h}, place, target, valueOf);
              r.width > 0)
            written.push_back({r.x, r.y, r.width, r.height});
      }
    }
    if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
    if (fullRedraw_)
      SDL_UpdateWindowSurface(window_);
    else if (!written.empty())
      SDL_UpdateWindowSurfaceRects(window_, written.data(), static_cast<int>(written.size()));
  }

  // The changed rectangles into the texture, and the texture into the window.
  void PresentWithRenderer(const std::vector<SDL_Rect>& spans) {
    if (video_) UploadRows(fullRedraw_ ? std::vector<SDL_Rect>{{0, 0, frameWidth_, kScreenPixelHeight}} : spans);
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const ImagePlacement place = PlaceImage({width, height}, frameWidth_);
    const SDL_Rect target{place.x, place.y, place.width, place.height};
    if (fullRedraw_) {
      SDL_RenderSetClipRect(renderer_, nullptr);
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
      SDL_RenderClear(renderer_);
      if (video_) SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    } else {
      for (const SDL_Rect& cells : spans) {
        const SDL_Rect clip{place.x + cells.x * place.scale, place.y + cells.y * place.scale, cells.w * place.scale,
                            cells.h * place.scale};
        SDL_RenderSetClipRect(renderer_, &clip);
        SDL_RenderCopy(renderer_, texture_, nullptr, &target);
      }
      SDL_RenderSetClipRect(renderer_, nullptr);
    }
    SDL_RenderPresent(renderer_);
  }

  // What changed in video memory and of the cursor, to draw at the next
  // present.
  void TakeUpdate(VideoMemory& video, Cursor cursor) {
    if (video_ != &video) fullRedraw_ = true;
    changed_ |= video.touched;
    video.touched.reset();
    if (cursor != cursor_) {
      MarkCursor(cursor_);
      MarkCursor(cursor);
    }
    video_ = &video;
    cursor_ = cursor;
  }

  // The blinking cells and the cursor change with the blink phase.
  void MarkBlinking() {
    for (int r = 0; r < kScreenRows; ++r)
      for (int c = 0; c < kScreenColumns; ++c)
        if (video_->Attribute(r, c) & 0x80) changed_.set(static_cast<std::size_t>(r * kScreenColumns + c));
    MarkCursor(cursor_);
  }

  void MarkCursor(Cursor cursor) {
    const int r = std::clamp(cursor.row, 1, kScreenRows) - 1, c = std::clamp(cursor.column, 1, kScreenColumns) - 1;
    changed_.set(static_cast<std::size_t>(r * kScreenColumns + c));
  }

  // These rectangles of the frame into the texture, in its format.
  void UploadRows(const std::vector<SDL_Rect>& spans) {
    const int framePitch = frameWidth_ * static_cast<int>(sizeof(Rgb));
    for (const SDL_Rect& span : spans) {
      void* locked = nullptr;
      int pitch = 0;
      if (SDL_LockTexture(texture_, &span, &locked, &pitch) != 0) continue;
      const Rgb* from = pixels_.data() + static_cast<std::size_t>(span.y) * static_cast<std::size_t>(frameWidth_) +
                        static_cast<std::size_t>(span.x);
      SDL_ConvertPixels(span.w, span.h, SDL_PIXELFORMAT_RGB24, from, framePitch, textureFormat_, locked, pitch);
      SDL_UnlockTexture(texture_);
    }
  }

  // ---- events --------------------------------------------------------------

  // Blocks until the first tick at which the caller's clock need is met (the
  // next tick for a plain poll) or the next blink edge (the cursor blinks on
  // every screen), or an event (at once when one is waiting); then takes
  // every event that came with it. A need met already does not block: the
  // events that are there are taken, and the wait ends in this pass.
  void Wait() {
    const double now = MonotonicSeconds();
    double until = std::min(now + kLongestSleepSeconds, clock_.TickAt(clock_.NextBlinkEdge(now)));
    if (const auto tick = clock_.FirstTickPast(clockNeed_, now)) until = std::min(until, clock_.TickAt(*tick));
    const int timeout = clock_.NeedMet(clockNeed_, now) ? 0 : std::max(1, MillisecondsUntil(until, now));
    if (x11_) {
      WaitOnDisplay(timeout, now);
      return;
    }
    const DisplayWatch::Guard guard(watch_, kSilentLater, timeout / 1000.0);
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, timeout) != 1) return;
    Handle(event);
    // The wait has read the display's queue; what it found is taken without
    // asking the display again.
    TakeQueuedEvents();
  }

  // The wait on X11: poll() on the display's socket and the signals' pipe.
  // Events that SDL or libX11 hold already are taken at once; a wait that
  // ends at its time with nothing come (a blink edge) takes no events, so it
  // costs no more than its sleep.
  void WaitOnDisplay(int timeout, double now) {
    bool queued = false;
    {
      const DisplayWatch::Guard guard(watch_, kSilentLater);
      queued = SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE || x11_->Pending();
    }
    if (!queued) {
      pollfd watched[2] = {{x11_->Socket(), POLLIN, 0}, {signals_.PollWake(), POLLIN, 0}};
      const int ready = poll(watched, signals_.PollWake() >= 0 ? 2 : 1, timeout);
      if (watched[1].revents != 0) signals_.DrainPollWake();
      if (const int n = WindowSignals::Terminating(); n != 0) EndRun(kSignalStatusBase + n);
      if (ready == 0 && MonotonicSeconds() - lastPump_ < kLongestUnpumpedSeconds) return;
    }
    lastPump_ = now;
    const DisplayWatch::Guard guard(watch_, kSilentLater);
    SDL_PumpEvents();
    TakeQueuedEvents();
  }

  void TakeQueuedEvents() {
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) Handle(event);
  }

  void Handle(const SDL_Event& event) {
    if (event.type == wakeEvent_) {
      if (const int n = WindowSignals::Terminating(); n != 0) EndRun(kSignalStatusBase + n);
      return;
    }
    switch (event.type) {
      case SDL_QUIT:
        EndRun(kWindowClosedStatus);
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            EndRun(kWindowClosedStatus);
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_RESIZED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            fullRedraw_ = true;
            break;
          default:
            break;
        }
        return;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        fullRedraw_ = true;
        return;
      case SDL_MOUSEBUTTONDOWN:
        clicked_ = true;
        return;
      case SDL_KEYDOWN: {
        const PressResult press = PcKeyOfPress(event.key.keysym.sym, event.key.keysym.mod);
        // A press that is a key by itself may also come as text (Alt with a
        // letter): that text is not a second key.
        textIsPress_ = press.meaning != PressMeaning::kNone;
        if (press.meaning == PressMeaning::kInterrupt) EndRun(kSignalStatusBase + kInterruptSignal);
        if (press.meaning == PressMeaning::kQuit) EndRun(kSignalStatusBase + kQuitSignal);
        if (press.meaning == PressMeaning::kKey) AddKey(press.key);
        return;
      }
      case SDL_TEXTINPUT:
        if (textIsPress_) {
          textIsPress_ = false;
          return;
        }
        for (std::string& key : PcKeysOfText(event.text.text)) AddKey(std::move(key));
        return;
      default:
        return;
    }
  }

  void AddKey(std::string key) {
    if (keys_.size() < kMaxWaitingKeys) keys_.push_back(std::move(key));
  }

  // ---- the end -------------------------------------------------------------

  // The run's result as a plain line, for a window that does not stay: the
  // report on standard output and an unhandled error's line on standard
  // error.
  void SayFinalLine() {
    if (!finalLine_) return;
    std::FILE* out = finalLineIsFailure_ ? stderr : stdout;
    std::fprintf(out, "%s\n", finalLine_->c_str());
    std::fflush(out);
    finalLine_.reset();
  }

  [[noreturn]] void EndRun(int status) {
    endStatus_ = status;
    endDelivered_ = true;
    throw ProgramEnd{status};
  }

  void DeliverEnd() {
    if (endStatus_ && !endDelivered_) EndRun(*endStatus_);
  }

  WindowSettings settings_;
  int frameWidth_;  // the picture's width at 1x: 640, or 720 in nine-dot cells
  TickClock clock_;
  DisplayWatch watch_;  // before the window: it outlives every call into the display
  double clockNeed_ = kEveryTick;
  WindowSignals signals_;
  bool videoStarted_ = false;
  std::uint32_t wakeEvent_ = static_cast<std::uint32_t>(-1);
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // the window's own pixels, where there is no renderer
  PixelSize surfaceSize_;
  std::optional<X11Connection> x11_;  // the display's connection, on X11
  double lastPump_ = 0;               // when SDL's events were last taken

  FramePixels pixels_;
  VideoMemory* attached_ = nullptr;  // the adapter's, given at start
  VideoMemory* video_ = nullptr;     // the same, once an update has taken it
  Cursor cursor_;
  std::uint32_t textureFormat_ = SDL_PIXELFORMAT_ARGB8888;
  bool keepsPixels_ = false;  // the renderer keeps the window's pixels between presents (a surface always does)
  BitSet<kScreenCells> changed_;  // cells to draw again
  bool fullRedraw_ = true;
  bool shownBlinkPhase_ = true;

  std::deque<std::string> keys_;
  bool textIsPress_ = false;
  bool clicked_ = false;  // a mouse button was pressed in the window

  std::optional<std::string> finalLine_;  // UTF-8
  bool finalLineIsFailure_ = false;
  std::optional<int> endStatus_;
  bool endDelivered_ = false;
};

}  // namespace

WindowSettings ReadWindowSettings(const char* noColor, const char* windowMode) {
  WindowSettings settings;
  settings.monochrome = noColor != nullptr && noColor[0] != '\0';
  const std::string_view words = windowMode != nullptr ? windowMode : "";
  for (std::size_t start = 0; start <= words.size();) {
    const std::size_t end = std::min(words.find(',', start), words.size());
    const std::string_view word = words.substr(start, end - start);
    if (word == "fullscreen") settings.fullscreen = true;
    if (word == "dots9") settings.cellWidth = kNineDotCellWidth;
    start = end + 1;
  }
  return settings;
}

std::unique_ptr<ConsoleBackend> CreateWindowBackend(WindowSettings settings) {
  return std::make_unique<WindowBackend>(settings);
}

}  // namespace slidaroo
