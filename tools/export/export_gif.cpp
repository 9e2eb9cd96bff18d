#include "export/export_gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <exception>
#include <utility>
#include <memory>
#include <optional>

#include "console/cell_look.h"
#include "console/screen_pixels.h"
#include "export/export_options.h"
#include "export/screen_picture.h"
#include "kit/tool_files.h"

namespace slidekit {

namespace {

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
  bool Empty() const { return width == 0 || height == 0; }
};

std::uint8_t PaletteIndex(slidaroo::Rgb colour) {
  for (std::size_t i = 0; i < slidaroo::kPcPalette.size(); ++i)
    if (slidaroo::kPcPalette[i] == colour) return static_cast<std::uint8_t>(i);
  return 0;  // every colour a screen is drawn in is a PC colour
}

// The picture as palette indices at scale 1, brought up to date frame by
// frame: only cells whose look changed are drawn again.
class FramePainter {
 public:
  FramePainter(const CodePageFont& font, bool mono, int cellWidth)
      : font_(font),
        mono_(mono),
        cellWidth_(cellWidth),
        width_(slidaroo::ScreenPixelWidth(cellWidth)),
        pixels_(static_cast<std::size_t>(width_ * kScreenPixelHeight), 0) {}

  // Draws the frame; returns the rectangle of the pixels that changed (all of
  // them for the first frame).
  Rect Paint(const slidaroo::VideoMemory& video, bool blinkVisible) {
    const slidaroo::ColourDepth depth = mono_ ? slidaroo::ColourDepth::Monochrome : slidaroo::ColourDepth::TrueColour;
    int left = width_, right = -1, top = kScreenPixelHeight, bottom = -1;
    for (int row = 0; row < slidaroo::kScreenRows; ++row)
      for (int column = 0; column < slidaroo::kScreenColumns; ++column) {
        const std::uint8_t ch = video.Character(row, column), attribute = video.Attribute(row, column);
        const slidaroo::CellLook look = slidaroo::LookOf(ch, attribute, depth, blinkVisible);
        auto& shown = looks_[static_cast<std::size_t>(row * slidaroo::kScreenColumns + column)];
        if (shown && *shown == look) continue;
        shown = look;
        // The cell's glyph in its two colours, as the picture of a screen
        // draws it, straight into palette indices.
        const CellPaint paint = PaintOf(ch, attribute, mono_, blinkVisible);
        const std::uint8_t colour[2] = {PaletteIndex(paint.background), PaletteIndex(paint.foreground)};
        const auto& glyph = font_.glyphs[paint.glyph];
        for (int dy = 0; dy < kGlyphHeight; ++dy) {
          const int y = row * kGlyphHeight + dy;
          std::uint8_t* line = &pixels_[static_cast<std::size_t>(y * width_ + column * cellWidth_)];
          const int bits = slidaroo::CellScanLine(
              paint.glyph, paint.underline && dy == kUnderlineRow ? 0xFF : glyph[static_cast<std::size_t>(dy)], cellWidth_);
          int first = cellWidth_, last = -1;
          for (int dx = 0; dx < cellWidth_; ++dx) {
            const std::uint8_t now = colour[(bits >> (cellWidth_ - 1 - dx)) & 1];
            if (line[dx] == now && !first_) continue;
            line[dx] = now;
            first = std::min(first, dx), last = dx;
          }
          if (last < 0) continue;
          left = std::min(left, column * cellWidth_ + first), right = std::max(right, column * cellWidth_ + last);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
      }
    first_ = false;
    if (right < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
  }

  const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
  int Width() const { return width_; }

 private:
  const CodePageFont& font_;
  bool mono_;
  int cellWidth_, width_;
  std::vector<std::uint8_t> pixels_;
  std::array<std::optional<slidaroo::CellLook>, slidaroo::kScreenCells> looks_{};
  bool first_ = true;
};

// A frame waiting for its delay, which the next frame's time gives.
struct PendingFrame {
  std::int64_t tick = 0;
  Rect rect;                          // at scale 1
  std::vector<std::uint8_t> pixels;   // the rectangle's, row by row
};

struct Encoder {
  GifFileType* gif = nullptr;
  ~Encoder() {
    int error = 0;
    if (gif) EGifCloseFile(gif, &error);
  }
  void Check(int result, const char* step) const {
    if (result == GIF_ERROR) throw ToolError{std::string("giflib could not ") + step + ": " + GifErrorString(gif->Error)};
  }
};

// The pixels of one frame in GIF's LZW, as giflib codes them (the same codes
// at the same widths, the table cleared at the same point, the same blocks),
// with a table indexed by code and pixel instead of a hash: the sixteen
// colours make it small. giflib still writes the rest of the file.
class LzwEncoder {
 public:
  explicit LzwEncoder(std::vector<std::uint8_t>& out) : out_(out), next_(kCodes * kColours, 0) {}

  void Start() {
    out_.push_back(kCodeSize);
    block_ = out_.size();
    out_.push_back(0);
    running_ = kEof + 1;
    bits_ = kCodeSize + 1;
    maxCode_ = 1 << bits_;
    current_ = -1;
    shift_ = 0;
    dword_ = 0;
    Clear();
    Output(kClear);
  }

  void Pixels(const std::uint8_t* pixels, std::size_t count) {
    std::size_t i = 0;
    int code = current_;
    if (code < 0 && count > 0) code = pixels[i++];
    for (; i < count; ++i) {
      const std::uint8_t pixel = pixels[i];
      std::uint32_t& slot = next_[static_cast<std::size_t>(code) * kColours + pixel];
      if (slot >> 16 == generation_) {
        code = static_cast<int>(slot & 0xFFFF);
        continue;
      }
      Output(code);
      code = pixel;
      if (running_ >= kMaxCode) {
        Output(kClear);
        running_ = kEof + 1;
        bits_ = kCodeSize + 1;
        maxCode_ = 1 << bits_;
        Clear();
      } else {
        slot = generation_ << 16 | static_cast<std::uint32_t>(running_++);
      }
    }
    current_ = code;
  }

  void Finish() {
    Output(current_);
    Output(kEof);
    while (shift_ > 0) {
      Byte(static_cast<std::uint8_t>(dword_ & 0xFF));
      dword_ >>= 8;
      shift_ -= 8;
    }
    shift_ = 0;
    if (out_[block_] == 0) out_.pop_back();  // an empty block is not written
    out_.push_back(0);  // the end of the frame's data
  }

 private:
  static constexpr int kCodeSize = 4, kClear = 1 << kCodeSize, kEof = kClear + 1, kMaxCode = 4095;
  static constexpr std::size_t kCodes = 4096, kColours = 16;

  // Empties the table: entries of an older generation count as none.
  void Clear() {
    if (++generation_ == 0x10000) {
      std::fill(next_.begin(), next_.end(), 0u);
      generation_ = 1;
    }
  }

  void Output(int code) {
    dword_ |= static_cast<std::uint64_t>(code) << shift_;
    shift_ += bits_;
    while (shift_ >= 8) {
      Byte(static_cast<std::uint8_t>(dword_ & 0xFF));
      dword_ >>= 8;
      shift_ -= 8;
    }
    // A code that no longer fits widens the codes after it.
    if (running_ >= maxCode_ && code <= kMaxCode) maxCode_ = 1 << ++bits_;
  }

  void Byte(std::uint8_t byte) {
    if (out_[block_] == 255) {
      block_ = out_.size();
      out_.push_back(0);
    }
    out_.push_back(byte);
    ++out_[block_];
  }

  std::vector<std::uint8_t>& out_;
  // The code of (code, pixel) below the generation it was made in.
  std::vector<std::uint32_t> next_;
  std::uint32_t generation_ = 0;
  std::size_t block_ = 0;            // where the count of the current block is
  int running_ = 0, bits_ = 0, maxCode_ = 0, current_ = -1, shift_ = 0;
  std::uint64_t dword_ = 0;
};

// The longest delay a frame's 16-bit field holds, in hundredths of a second.
constexpr int kMaxGifDelay = 0xFFFF;

void PutLittle16(std::vector<std::uint8_t>& out, int value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value >> 8 & 0xFF));
}

}  // namespace

int GifDelay(std::int64_t fromTick, std::int64_t toTick, double speed) {
  const auto centiseconds = [speed](std::int64_t tick) { return std::llround(SecondsAtSpeed(tick, speed) * 100.0); };
  return static_cast<int>(centiseconds(toTick) - centiseconds(fromTick));
}

struct GifStream::State {
  State(const CodePageFont& font, int scaleBy, bool mono, double timeout, double speedUp, int cellWidth, Writer writer)
      : write(std::move(writer)),
        scale(scaleBy),
        timeoutSeconds(timeout),
        speed(speedUp),
        painter(font, mono, cellWidth),
        frames(mono, [this](const ShownFrame& frame, const DisplayUpdate& update) { Show(frame, update); }) {}

  // giflib's output, handed on; what the writer throws is kept and thrown
  // again once giflib has returned, never through its C frames.
  static int Out(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* self = static_cast<State*>(gif->UserData);
    if (self->failure) return 0;
    try {
      self->write({bytes, static_cast<std::size_t>(length)});
    } catch (...) {
      self->failure = std::current_exception();
      return 0;
    }
    return length;
  }

  void Check(int result, const char* step) const {
    if (failure) std::rethrow_exception(failure);
    encoder.Check(result, step);
  }

  void Start();
  void Show(const ShownFrame& frame, const DisplayUpdate& update);
  void WriteDelay(int delay);
  void WriteFrame(const PendingFrame& frame, int delay);
  void WritePicture(const PendingFrame& frame);
  void Finish();

  Writer write;
  int scale;
  double timeoutSeconds;
  double speed;
  std::exception_ptr failure;
  Encoder encoder;
  FramePainter painter;
  ShownFrameStream frames;
  std::optional<PendingFrame> pending;
  std::vector<GifPixelType> line;
  std::vector<std::uint8_t> image;  // a frame's descriptor and data, reused
  LzwEncoder lzw{image};
  // The last frames coded, by their rectangle and pixels: cells that blink
  // bring the same two frames back at every edge, each coded once.
  struct Coded {
    Rect rect;
    std::vector<std::uint8_t> pixels, bytes;
  };
  std::array<Coded, 2> coded;
  std::size_t nextCoded = 0;
};

void GifStream::State::Start() {
  int error = 0;
  encoder.gif = EGifOpen(this, Out, &error);
  if (!encoder.gif) throw ToolError{std::string("giflib could not start: ") + GifErrorString(error)};
  GifFileType* gif = encoder.gif;
  EGifSetGifVersion(gif, true);

  std::array<GifColorType, 16> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i)
    colours[i] = {slidaroo::kPcPalette[i].r, slidaroo::kPcPalette[i].g, slidaroo::kPcPalette[i].b};
  std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> map(GifMakeMapObject(16, colours.data()),
                                                                  GifFreeMapObject);
  if (!map) throw ToolError{"giflib could not make the palette"};
  const int width = painter.Width() * scale, height = kScreenPixelHeight * scale;
  Check(EGifPutScreenDesc(gif, width, height, 4, 0, map.get()), "write the picture's size");

  // Looping for ever: the application extension that players know it by.
  Check(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE), "write the loop");
  Check(EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0"), "write the loop");
  const unsigned char forever[3] = {1, 0, 0};
  Check(EGifPutExtensionBlock(gif, 3, forever), "write the loop");
  Check(EGifPutExtensionTrailer(gif), "write the loop");
  line.resize(static_cast<std::size_t>(width));
}

void GifStream::State::WriteDelay(int delay) {
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;  // the next frame draws over this one
  control.UserInputFlag = false;
  control.DelayTime = delay;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  Check(EGifPutExtension(encoder.gif, GRAPHICS_EXT_FUNC_CODE, 4, extension), "write a frame's delay");
}

// A frame's delay field holds at most 655.35 s: a longer still is the frame
// followed by frames of one pixel that draw that pixel again in the colour it
// has, the delays shared out evenly (each over 327 s, so that no player
// takes one for a "too short" delay) and adding up to the still's time.
void GifStream::State::WriteFrame(const PendingFrame& frame, int delay) {
  const int parts = std::max(1, (delay + kMaxGifDelay - 1) / kMaxGifDelay);
  for (int part = 0; part < parts; ++part) {
    const int share = delay / parts + (part < delay % parts ? 1 : 0);
    WriteDelay(share);
    if (part == 0) {
      WritePicture(frame);
    } else {
      // The rectangle's top left pixel, which the frame left in this colour.
      image.clear();
      image.push_back(',');
      PutLittle16(image, frame.rect.left * scale);
      PutLittle16(image, frame.rect.top * scale);
      PutLittle16(image, 1);
      PutLittle16(image, 1);
      image.push_back(0);
      lzw.Start();
      lzw.Pixels(frame.pixels.data(), 1);
      lzw.Finish();
      write(image);
    }
  }
}

void GifStream::State::WritePicture(const PendingFrame& frame) {
  const Rect& r = frame.rect;
  for (const Coded& c : coded)
    if (!c.bytes.empty() && c.rect.left == r.left && c.rect.top == r.top && c.rect.width == r.width &&
        c.rect.height == r.height && c.pixels == frame.pixels)
      return write(c.bytes);
  // The frame's descriptor (no colours of its own, not interlaced) and its
  // pixels, written here in giflib's stead.
  image.clear();
  image.push_back(',');
  PutLittle16(image, r.left * scale);
  PutLittle16(image, r.top * scale);
  PutLittle16(image, r.width * scale);
  PutLittle16(image, r.height * scale);
  image.push_back(0);
  lzw.Start();
  for (int y = 0; y < r.height; ++y) {
    const std::uint8_t* source = &frame.pixels[static_cast<std::size_t>(y * r.width)];
    const GifPixelType* row = source;
    if (scale > 1) {
      GifPixelType* out = line.data();
      for (int x = 0; x < r.width; ++x)
        for (int k = 0; k < scale; ++k) *out++ = source[x];
      row = line.data();
    }
    for (int k = 0; k < scale; ++k) lzw.Pixels(row, static_cast<std::size_t>(r.width * scale));
  }
  lzw.Finish();
  Coded& kept = coded[nextCoded++ % coded.size()];
  kept.rect = r;
  kept.pixels = frame.pixels;
  kept.bytes = image;
  write(image);
}

// A frame that changes nothing adds its time to the one before.
void GifStream::State::Show(const ShownFrame& frame, const DisplayUpdate& update) {
  const Rect rect = painter.Paint(update.video, frame.blinkVisible);
  if (rect.Empty()) return;
  if (pending) WriteFrame(*pending, GifDelay(pending->tick, frame.tick, speed));
  if (!pending) pending.emplace();
  pending->tick = frame.tick;
  pending->rect = rect;
  pending->pixels.clear();
  for (int y = rect.top; y < rect.top + rect.height; ++y) {
    const auto from = painter.Pixels().begin() + y * painter.Width() + rect.left;
    pending->pixels.insert(pending->pixels.end(), from, from + rect.width);
  }
}

void GifStream::State::Finish() {
  // The report's hold is the timeout at the speed, but never under a second.
  if (pending) WriteFrame(*pending, static_cast<int>(std::llround(std::max(1.0, timeoutSeconds / speed) * 100)));
  pending.reset();
  int error = 0;
  const int closed = EGifCloseFile(encoder.gif, &error);
  encoder.gif = nullptr;
  if (failure) std::rethrow_exception(failure);
  if (closed == GIF_ERROR) throw ToolError{std::string("giflib could not finish: ") + GifErrorString(error)};
}

GifStream::GifStream(const CodePageFont& font, int scale, bool mono, double timeoutSeconds, double speed, int cellWidth,
                     Writer write)
    : state_(std::make_unique<State>(font, scale, mono, timeoutSeconds, speed, cellWidth, std::move(write))) {
  state_->Start();
}

GifStream::~GifStream() = default;

void GifStream::Add(const DisplayUpdate& update) { state_->frames.Add(update); }

void GifStream::End(std::int64_t endTick) {
  state_->frames.End(endTick);
  state_->Finish();
}

std::vector<std::uint8_t> MakeGif(const ShowTimeline& timeline, const CodePageFont& font, int scale, double speed,
                                  int cellWidth) {
  std::vector<std::uint8_t> out;
  GifStream stream(font, scale, timeline.settings.mono, timeline.settings.timeoutSeconds, speed, cellWidth,
                   [&out](std::span<const std::uint8_t> bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); });
  for (const DisplayUpdate& update : timeline.updates) stream.Add(update);
  stream.End(timeline.endTick);
  return out;
}

}  // namespace slidekit
