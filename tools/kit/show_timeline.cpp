/*
 * Runs a show unattended on a headless console and turns what its display showed into data timed
 * in clock ticks. Settings come first, read from the records inside a Demo.exe or taken as built.
 * PlayShow then runs the demo to its end under a capturing back end, whose flushes become updates
 * for the caller's sink. ShownFrameStream splits the time between updates at the blink edges, and
 * the timeline forms of both simply collect what the streaming forms hand on. A run works through
 * the global Playback state and console, so it is reset before and after.
 */
#include "kit/show_timeline.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "console/cell_look.h"
#include "console/console.h"
#include "console/headless_backend.h"
#include "playback/demo.h"
#include "playback/display.h"
#include "playback/finish_run.h"
#include "playback/key_help.h"
#include "playback/playback_state.h"
#include "playback/screen_files.h"
#include "playback/name_lookup.h"
#include "runtime/error_trap.h"
#include "runtime/file_access.h"
#include "runtime/number_reading.h"
#include "settings/find_settings_record.h"
#include "settings/settings_records.h"
#include "kit/player_run.h"
#include "kit/template_files.h"
#include "kit/tool_files.h"
#include "kit/tool_messages.h"

namespace slidekit {

namespace {

// CaptureBackend::Tick subtracts this and PlayShow starts the back end's clock at it; the two must
// agree for ticks to count from 0.
constexpr double kClockStart = kRunClockStart;

// The headless console, keeping the video memory at every update and none of
// the operations (a long show polls the keyboard millions of times).
class CaptureBackend final : public slidaroo::HeadlessBackend {
 public:
  // Both references are kept, not copied: the sink and the string must outlive the back end. The
  // string is read afresh at each captured flush, so it may change during the run.
  CaptureBackend(Options options, const UpdateSink& onUpdate, const std::string& lastOpened)
      : HeadlessBackend(options), onUpdate_(onUpdate), lastOpened_(lastOpened) {}

  // The clock counts in seconds as a double, so the product is rounded, not cut: 5 s after the
  // start gives 5 * 18.2 = 91, even if the fraction comes out just below.
  std::int64_t Tick() const { return std::llround((Clock() - kClockStart) * slidaroo::kTicksPerSecond); }

  // Flushes outside screen mode go to the base class alone and make no update.
  void Flush(slidaroo::Cursor cursor, bool screenMode) override {
    if (screenMode) {
      update_.tick = Tick();
      update_.video = Video();
      update_.cursor = cursor;
      update_.screenFile = lastOpened_;
      onUpdate_(update_);
    }
    // Comes after the copy, which therefore holds the video and its marks as they stood when the
    // flush arrived.
    HeadlessBackend::Flush(cursor, screenMode);
  }

 private:
  const UpdateSink& onUpdate_;
  const std::string& lastOpened_;
  // Refilled at each captured flush, so a sink that wants to keep an update must copy it.
  DisplayUpdate update_;
};

double StoredValue(int file, const std::string& key, const std::string& executable) {
  const std::optional<slidaroo::SettingsRecordMatch> match = slidaroo::FindSettingsRecord(file, key);
  if (!match) throw ToolError{Shown(executable) + " holds no " + key + " record, so it is not a Demo.exe"};
  return slidaroo::ReadNumber(match->Digits());
}

}  // namespace

ShowSettings ReadExecutableSettings(const std::string& executable) {
  ShowSettings settings;
  struct stat st {};
  // A failing stat is let through here; opening the file then reports the reason.
  if (::stat(executable.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    throw ToolError{Shown(executable) + " is not a regular file"};
  slidaroo::ResetErrorTrap();
  slidaroo::ScopedErrorTrap trap;
  int file = slidaroo::OpenFile(executable, slidaroo::FileMode::Read);
  if (file == slidaroo::kNoFile) {
    slidaroo::ResetErrorTrap();
    throw ToolError{"cannot read " + Shown(executable) + ": " + std::strerror(errno)};
  }
  try {
    settings.timeoutSeconds = StoredValue(file, slidaroo::RecordKey(slidaroo::TimeoutRecord()), executable);
    settings.lastScreenNumber = slidaroo::RoundToInt16(
        StoredValue(file, slidaroo::RecordKey(slidaroo::ScreensRecord()), executable));
  } catch (...) {
    // StoredValue throws when a record is missing, so the file is closed and the trap reset before
    // the error goes on.
    slidaroo::CloseFile(file);
    slidaroo::ResetErrorTrap();
    throw;
  }
  // Taken before the close and the reset, either of which could change the flag.
  const bool failed = slidaroo::ErrorFlag != 0;
  slidaroo::CloseFile(file);
  slidaroo::ResetErrorTrap();
  if (failed) throw ToolError{"cannot read " + Shown(executable) + " in full"};
  settings.executable = executable;
  return settings;
}

ShowSettings ReadShowSettings(const std::string& folder, const std::optional<std::string>& templatePath) {
  const std::string executable = folder + "/Demo.exe";
  struct stat st {};
  // Only a Demo.exe that does not exist falls through to the template. One that cannot be examined
  // for another reason, such as a denied folder, goes to ReadExecutableSettings, which throws
  // instead of quietly using other settings.
  if (::stat(executable.c_str(), &st) == 0 || errno != ENOENT) {
    ShowSettings settings = ReadExecutableSettings(executable);
    settings.source = SettingsSource::Folder;
    return settings;
  }
  if (templatePath) {
    ShowSettings settings = ReadExecutableSettings(*templatePath);
    settings.source = SettingsSource::Template;
    return settings;
  }
  // The source keeps its default, Built, and the executable stays empty.
  ShowSettings settings;
  settings.timeoutSeconds = slidaroo::TimeoutSeconds();
  settings.lastScreenNumber = slidaroo::LastScreenNumber();
  return settings;
}

ShowSettings ReadShowSettings(const std::string& folder) { return ReadShowSettings(folder, FindTemplate()); }

ShowTimeline PlayShow(const std::string& folder, const ShowSettings& settings) {
  ShowTimeline timeline;
  timeline.settings = settings;
  timeline.endTick =
      PlayShow(folder, settings, [&timeline](const DisplayUpdate& update) { timeline.updates.push_back(update); });
  return timeline;
}

std::int64_t PlayShow(const std::string& folder, const ShowSettings& settings, const UpdateSink& onUpdate) {
  std::int64_t endTick = 0;
  // Declared outside the block so that it outlives the watch and the back end, which both refer to
  // it.
  std::string lastOpened;
  {
    const InFolder here(folder);
    const OpenWatch watch(lastOpened);
    ResetRunState();
    const double timeout = settings.timeoutSeconds;
    slidaroo::Playback.ScreenTimeoutSource = [timeout] { return timeout; };

    slidaroo::HeadlessBackend::Options options;
    options.monochrome = settings.mono;
    options.stream = true;  // as a terminal starts: at the user's cursor
    options.clockStart = kClockStart;
    CaptureBackend backend(options, onUpdate, lastOpened);
    // Held until the run state has been reset, then thrown after the catch blocks.
    std::optional<ToolError> failure;
    try {
      slidaroo::StartConsole(backend, nullptr);
      slidaroo::RunDemoToReport(settings.lastScreenNumber);
    } catch (const slidaroo::ProgramEnd&) {
      // The report has been written: the end of every run.
    } catch (const slidaroo::UnhandledError& e) {
      failure = ToolError{"the show stopped with an error: " + Shown(e.name + e.detail)};
    } catch (const std::runtime_error& e) {
      failure = ToolError{std::string("the show did not end: ") + e.what()};
    }
    // A failed run gets no closing flush. Otherwise the flush comes first, so that its update is
    // handed on before the end tick is read.
    if (!failure) {
      slidaroo::FlushConsole();  // at exit, as the program's entry does
      endTick = backend.Tick();
    }
    ResetRunState();
    if (failure) throw *failure;
  }
  return endTick;
}

slidaroo::VideoMemory KeyHelpOverlay(bool mono) {
  ResetRunState();
  slidaroo::HeadlessBackend::Options options;
  options.monochrome = mono;
  slidaroo::HeadlessBackend backend(options);
  // Queued before the overlay is shown, since no one is there to press a key while it waits.
  backend.PushKey("x");  // the key that closes the overlay
  slidaroo::StartConsole(backend);
  slidaroo::ShowKeyHelp();
  // A copy, taken before the reset, so it does not depend on the console afterwards.
  slidaroo::VideoMemory video = slidaroo::ConsoleVideo();
  ResetRunState();
  return video;
}

bool ShowsBlinkingCells(const slidaroo::VideoMemory& video, bool mono) {
  const slidaroo::ColourDepth depth = mono ? slidaroo::ColourDepth::Monochrome : slidaroo::ColourDepth::TrueColour;
  for (int r = 0; r < slidaroo::kScreenRows; ++r)
    for (int c = 0; c < slidaroo::kScreenColumns; ++c) {
      const std::uint8_t ch = video.Character(r, c), attribute = video.Attribute(r, c);
      // The blink bit alone is not enough: a cell whose two phases look alike does not count, and
      // so causes no extra frames.
      if ((attribute & 0x80) && slidaroo::LookOf(ch, attribute, depth, true) != slidaroo::LookOf(ch, attribute, depth, false))
        return true;
    }
  return false;
}

std::vector<ShownFrame> ShownFrames(const ShowTimeline& timeline) {
  std::vector<ShownFrame> frames;
  ShownFrameStream stream(timeline.settings.mono,
                          [&frames](const ShownFrame& frame, const DisplayUpdate&) { frames.push_back(frame); });
  for (const DisplayUpdate& update : timeline.updates) stream.Add(update);
  stream.End(timeline.endTick);
  return frames;
}

void ShownFrameStream::Add(const DisplayUpdate& update) {
  if (started_) {
    // Must run before the index and the kept update move on, because the edges belong to the
    // update being replaced. Updates have to arrive in tick order.
    EdgesUntil(update.tick);
    ++index_;
  }
  started_ = true;
  last_ = update;
  sink_({update.tick, index_, BlinkVisibleAt(update.tick)}, last_);
}

void ShownFrameStream::End(std::int64_t endTick) {
  if (started_) EdgesUntil(endTick);
  started_ = false;
}

void ShownFrameStream::EdgesUntil(std::int64_t until) {
  // Without a visible blink the update's own frame covers its whole time.
  if (!ShowsBlinkingCells(last_.video, mono_)) return;
  // Each blink edge after this update, up to the next one (an edge at the
  // same tick as the next update is shown by that update).
  for (std::int64_t edge = (last_.tick / slidaroo::kBlinkTicks + 1) * slidaroo::kBlinkTicks; edge < until;
       edge += slidaroo::kBlinkTicks)
    sink_({edge, index_, BlinkVisibleAt(edge)}, last_);
}

std::optional<std::size_t> FirstUpdateShowing(const ShowTimeline& timeline, const std::string& screenFile) {
  for (std::size_t i = 0; i < timeline.updates.size(); ++i) {
    std::string name = timeline.updates[i].screenFile;
    // The file may have been opened through a path: "show/S3.SCP" is cut to "S3.SCP", which
    // matches "s3.scp". The name asked for is not cut, so it must come without a folder.
    if (const std::size_t slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
    if (slidaroo::SameNameIgnoringCase(name, screenFile)) return i;
  }
  return std::nullopt;
}

}  // namespace slidekit
