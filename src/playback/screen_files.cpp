#include "playback/screen_files.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include "runtime/error_trap.h"
#include "runtime/file_access.h"
#include "console/console.h"
#include "playback/name_lookup.h"
#include "playback/playback_state.h"
#include "playback/screen_image.h"

namespace slidaroo {

namespace {

// Byte 0x11 is the left-pointing triangle of the PC character set.
constexpr std::string_view kUnrecognisedMessage = "\x11" "-format that is not recognizable.";
constexpr std::string_view kDefaultExtension = ".scp";
constexpr std::string_view kPathStep = ".\\";
constexpr int kCountedPathSteps = 5;

// The 1-based position of `what` in `text` at or after position `from`, or 0.
int FindFrom(std::string_view text, int from, std::string_view what) {
  const std::size_t at = text.find(what, static_cast<std::size_t>(from - 1));
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

// How a monochrome display shows a colour attribute, tried in order: black or
// bright white text on black or light grey, except dark grey text, which
// becomes black on its own background.
enum class MonoBackground { GreyUnlessBlack, Unchanged };
struct MonoRule {
  int foreground;  // kAnyForeground matches every value
  std::uint8_t newForeground;
  MonoBackground background;
};
constexpr int kAnyForeground = -1;
constexpr std::array<MonoRule, 3> kMonoRules{{
    {0, 0, MonoBackground::GreyUnlessBlack},
    {8, 0, MonoBackground::Unchanged},
    {kAnyForeground, 15, MonoBackground::GreyUnlessBlack},
}};
constexpr std::uint8_t kLightGrey = 7;

// A cell whose read fails keeps what it held.
void ReadRawImage(int file) {
  std::array<std::uint8_t, kImageBytes> buffer{};
  const std::size_t got = ReadFileAt(file, 0, buffer);
  std::copy_n(buffer.begin(), got / 2 * 2, Playback.ScreenImage.begin());
  if (Playback.MonoDisplay == -1) MapMonoAttributes(Playback.ScreenImage);
}

// The cells of the chosen half come in one read; when it fails or comes
// short, the cells it did not bring are read one by one, as a failure only
// costs the cells it hits: each cell is the file's or keeps what it held, and
// every failure is recorded.
void ReadWindowImage(int file, std::int64_t length, const WindowRect& window) {
  const std::int64_t start = WindowCellsStart(length, Playback.MonoDisplay == -1);
  const auto cells = static_cast<std::size_t>(window.rows * window.columns);
  std::array<std::uint8_t, kImageBytes> buffer{};
  const std::size_t whole = ReadFileAt(file, start, std::span(buffer).first(cells * 2)) / 2;
  ForEachWindowCell(window, [&](std::size_t index, int offset) {
    std::uint8_t* cell = buffer.data() + index * 2;
    if (index >= whole && ReadFileAt(file, start + static_cast<std::int64_t>(index) * 2, std::span(cell, 2)) != 2)
      return;
    Playback.ScreenImage[offset] = cell[0];
    Playback.ScreenImage[offset + 1] = cell[1];
  });
}

}  // namespace

std::int16_t FindExtensionDot(std::string_view name) {
  // Chain up to five path steps; after a miss the chain restarts from the
  // first one, which never lies beyond the last one found.
  int previous = 0;
  int lastStep = 0;
  for (int i = 0; i < kCountedPathSteps; ++i) {
    previous = FindFrom(name, previous != 0 ? previous + 1 : 1, kPathStep);
    lastStep = std::max(lastStep, previous);
  }
  return static_cast<std::int16_t>(FindFrom(name, lastStep + 1, "."));
}

std::string ScreenFileName(std::string_view baseName) {
  std::string name(baseName);
  if (FindExtensionDot(name) == 0) name += kDefaultExtension;
  return name;
}

std::uint8_t MapMonoAttribute(std::uint8_t attribute) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute & 0xF0) / 16;
  for (const MonoRule& rule : kMonoRules) {
    if (rule.foreground != kAnyForeground && rule.foreground != foreground) continue;
    const int newBackground = rule.background == MonoBackground::Unchanged ? background
                              : background != 0                           ? kLightGrey
                                                                          : 0;
    return static_cast<std::uint8_t>(newBackground * 16 + rule.newForeground);
  }
  return attribute;  // not reached: the last rule matches every foreground
}

void MapMonoAttributes(std::span<std::uint8_t> cells) {
  for (std::size_t offset = 1; offset < cells.size(); offset += 2) cells[offset] = MapMonoAttribute(cells[offset]);
}

LoadOutcome LoadScreenFile(std::string_view baseName) {
  const std::string name = ScreenFileName(baseName);
  PutErrorTrapInForce();
  ErrorFlag = 0;

  // Does it open at all? A missing screen file is passed over without a word.
  // The open that answers it is also the one the cells are read through: a
  // second open would find what this one found, at the cost of two calls.
  // The name as written is opened first: a file that opens needs no look-up
  // (the look-up takes a name that has an entry as it stands). Only a name
  // with no entry is looked for in another letter case, and what the look-up
  // answers is opened as before.
  int file = OpenFileIfThere(name, FileMode::Read);
  if (file == kNoFile && ErrorFlag == 0) file = OpenFile(LookUpIgnoringCase(name), FileMode::Read);
  if (ErrorFlag == -1) return LoadOutcome::Skipped;

  WriteText("", true);
  const std::int64_t length = FileLength(file);
  const std::optional<ScreenFormat> format = FindScreenFormat(length);
  if (!format) {
    SetColor(12, 0);
    WriteText(kUnrecognisedMessage, true);
    ErrorFlag = -1;
    CloseFile(file);
    return LoadOutcome::Unrecognised;
  }

  Playback.FormatTag = std::string(1, format->tag);
  Playback.ScreenWindow = format->window;
  if (format->tag == kRawTag)
    ReadRawImage(file);
  else
    ReadWindowImage(file, length, format->window);
  CloseFile(file);
  return LoadOutcome::Loaded;
}

}  // namespace slidaroo
