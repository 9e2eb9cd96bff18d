#include "export/export_video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "export/export_options.h"
#include "export/screen_picture.h"

namespace slidekit {

namespace {

// FFmpeg's own lines would go to standard error past the tool: the last one
// that tells of an error is kept, to say with the failure it comes with.
std::mutex lastErrorLock;
std::string lastError;

void KeepError(void*, int level, const char* format, va_list arguments) {
  if (level > AV_LOG_ERROR) return;
  char text[512];
  std::vsnprintf(text, sizeof text, format, arguments);
  std::string line = text;
  while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
  const std::lock_guard<std::mutex> hold(lastErrorLock);
  lastError = line;
}

std::string AvReason(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  std::string reason = text;
  const std::lock_guard<std::mutex> hold(lastErrorLock);
  if (!lastError.empty()) reason += " (" + lastError + ")";
  lastError.clear();
  return reason;
}

// The output file as libavformat sees it: written at a position that the
// muxer may move back to fill in a size, and read back to move the index to
// the front. What the file throws is kept and thrown again once FFmpeg has
// returned, never through its C frames.
struct FileAccess {
  OutputFile& file;
  std::uint64_t position = 0;
  std::exception_ptr* failure;

  static int Write(void* opaque, std::uint8_t* bytes, int size) {
    auto* self = static_cast<FileAccess*>(opaque);
    if (*self->failure) return AVERROR_EXTERNAL;
    try {
      const std::span<const std::uint8_t> span(bytes, static_cast<std::size_t>(size));
      if (self->position == self->file.Size())
        self->file.Write(span);
      else
        self->file.WriteAt(self->position, span);
      self->position += static_cast<std::uint64_t>(size);
    } catch (...) {
      *self->failure = std::current_exception();
      return AVERROR_EXTERNAL;
    }
    return size;
  }

  static int Read(void* opaque, std::uint8_t* bytes, int size) {
    auto* self = static_cast<FileAccess*>(opaque);
    if (*self->failure) return AVERROR_EXTERNAL;
    try {
      const std::size_t n = self->file.ReadAt(self->position, {bytes, static_cast<std::size_t>(size)});
      if (n == 0) return AVERROR_EOF;
      self->position += n;
      return static_cast<int>(n);
    } catch (...) {
      *self->failure = std::current_exception();
      return AVERROR_EXTERNAL;
    }
  }

  // Within the file only: the muxers never write past its end.
  static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
    auto* self = static_cast<FileAccess*>(opaque);
    const auto size = static_cast<std::int64_t>(self->file.Size());
    if (whence & AVSEEK_SIZE) return size;
    std::int64_t target = offset;
    switch (whence & ~AVSEEK_FORCE) {
      case SEEK_SET: break;
      case SEEK_CUR: target += static_cast<std::int64_t>(self->position); break;
      case SEEK_END: target += size; break;
      default: return AVERROR(EINVAL);
    }
    if (target < 0 || target > size) return AVERROR(EINVAL);
    self->position = static_cast<std::uint64_t>(target);
    return target;
  }
};

constexpr int kIoBuffer = 64 * 1024;

// A context that writes (or reads back) the file; one that cannot seek, for
// standard output, tells the muxer to write a stream that needs no going back.
AVIOContext* OpenAccess(FileAccess& access, bool write) {
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBuffer));
  if (!buffer) throw std::bad_alloc();
  AVIOContext* io =
      avio_alloc_context(buffer, kIoBuffer, write ? 1 : 0, &access, write ? nullptr : FileAccess::Read,
                         write ? FileAccess::Write : nullptr, access.file.Seekable() ? FileAccess::Seek : nullptr);
  if (!io) {
    av_free(buffer);
    throw std::bad_alloc();
  }
  return io;
}

void CloseAccess(AVIOContext*& io) {
  if (!io) return;
  av_freep(&io->buffer);
  avio_context_free(&io);
}

// How each container's encoder is set: the options FFmpeg's encoders take.
struct EncoderSetting {
  const char* encoder;
  const char* format;
  AVPixelFormat pixels;
  std::vector<std::pair<const char*, const char*>> options;
};

const EncoderSetting& SettingOf(VideoContainer container) {
  // VP9's lossless mode in RGB planes (profile 1); screen content, rows in
  // parallel, no frames held back for look-ahead.
  static const EncoderSetting webm{"libvpx-vp9", "webm", AV_PIX_FMT_GBRP,
                                   {{"lossless", "1"},
                                    {"deadline", "good"},
                                    {"cpu-used", "4"},
                                    {"row-mt", "1"},
                                    {"tune-content", "screen"},
                                    {"lag-in-frames", "0"}}};
  // H.264's high profile at one quantizer for every frame, where the text's
  // edges hold whatever the frame rate; few frames looked ahead, since a
  // still needs none; no key frame where the whole screen changes (a screen
  // that blinks all over), so that such a frame refers to the one two back.
  static const EncoderSetting mp4{"libx264",
                                  "mp4",
                                  AV_PIX_FMT_YUV420P,
                                  {{"preset", "medium"},
                                   {"qp", "17"},
                                   {"tune", "stillimage"},
                                   {"rc-lookahead", "10"},
                                   {"x264-params", "scenecut=0"}}};
  return container == VideoContainer::WebM ? webm : mp4;
}

}  // namespace

std::optional<VideoContainer> VideoContainerOf(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) return std::nullopt;
  std::string extension(path.substr(dot + 1));
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (extension == "webm") return VideoContainer::WebM;
  if (extension == "mp4") return VideoContainer::Mp4;
  return std::nullopt;
}

std::int64_t VideoMilliseconds(std::int64_t firstTick, std::int64_t tick, double speed) {
  return std::llround(SecondsAtSpeed(tick - firstTick, speed) * 1000.0);
}

struct VideoStream::State {
  State(const CodePageFont& glyphs, const VideoLook& videoLook, OutputFile& out)
      : font(glyphs),
        look(videoLook),
        access{out, 0, &failure},
        reading{out, 0, &failure},
        frames(look.mono, [this](const ShownFrame& moment, const DisplayUpdate& update) { Show(moment, update); }) {}
  ~State();

  void Check(int result, const std::string& step) const {
    if (failure) std::rethrow_exception(failure);
    if (result >= 0) return;
    if (result == AVERROR(ENOMEM)) throw std::bad_alloc();
    throw ToolError{"FFmpeg could not " + step + ": " + AvReason(result)};
  }
  template <typename T>
  T* Made(T* made) const {
    if (failure) std::rethrow_exception(failure);
    if (!made) throw std::bad_alloc();
    return made;
  }

  // libavformat's reopening of its output for reading.
  static int OpenForReading(AVFormatContext* format, AVIOContext** io, const char*, int flags, AVDictionary**) {
    auto* self = static_cast<State*>(format->opaque);
    if (flags & AVIO_FLAG_WRITE || self->reader) return AVERROR(EINVAL);
    try {
      self->reading.position = 0;
      self->reader = OpenAccess(self->reading, false);
    } catch (const std::bad_alloc&) {
      return AVERROR(ENOMEM);
    }
    *io = self->reader;
    return 0;
  }
  static int CloseReading(AVFormatContext* format, AVIOContext* io) {
    auto* self = static_cast<State*>(format->opaque);
    if (io == self->reader) CloseAccess(self->reader);
    return 0;
  }

  void Start();
  void Show(const ShownFrame& frame, const DisplayUpdate& update);
  void EncodePending();
  void Send(const AVFrame* image);
  void WriteHeld(std::int64_t milliseconds);
  void Finish();

  const CodePageFont& font;
  VideoLook look;
  std::exception_ptr failure;
  FileAccess access, reading;
  AVIOContext* writer = nullptr;
  AVIOContext* reader = nullptr;
  AVFormatContext* format = nullptr;
  AVCodecContext* encoder = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  AVPacket* held = nullptr;  // the last frame encoded, until the next one says how long it stands
  bool holding = false;
  SwsContext* converter = nullptr;
  ShownFrameStream frames;
  // At scale 1: the frame drawn, the one waiting for its moment to pass, and
  // the last one encoded.
  Picture picture, pending, shown;
  std::optional<std::int64_t> pendingMilliseconds;
  std::vector<std::uint8_t> rgb;   // the frame at its scale, 8-bit RGB
  std::optional<std::int64_t> firstTick;
};

VideoStream::State::~State() {
  sws_freeContext(converter);
  av_packet_free(&packet);
  av_packet_free(&held);
  av_frame_free(&frame);
  avcodec_free_context(&encoder);
  if (format) avformat_free_context(format);
  CloseAccess(reader);
  CloseAccess(writer);
}

void VideoStream::State::Start() {
  const EncoderSetting& setting = SettingOf(look.container);
  av_log_set_callback(KeepError);
  const AVCodec* codec = avcodec_find_encoder_by_name(setting.encoder);
  if (!codec) throw ToolError{std::string("FFmpeg's libavcodec has no ") + setting.encoder + " encoder here"};
  Check(avformat_alloc_output_context2(&format, nullptr, setting.format, nullptr),
        std::string("start a file of the ") + setting.format + " format");
  const int width = slidaroo::ScreenPixelWidth(look.cellWidth) * look.scale, height = kScreenPixelHeight * look.scale;
  picture = Picture(slidaroo::ScreenPixelWidth(look.cellWidth), kScreenPixelHeight, slidaroo::kPcPalette[0]);
  rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  encoder = Made(avcodec_alloc_context3(codec));
  encoder->width = width;
  encoder->height = height;
  encoder->pix_fmt = setting.pixels;
  // Milliseconds: each frame at its own moment, however long it stands.
  encoder->time_base = {1, 1000};
  encoder->framerate = {static_cast<int>(std::lround(slidaroo::kTicksPerSecond * 10)), 10};
  encoder->gop_size = 100;
  // Frames in the order they show, so that each one's time on screen is known
  // when the next one is encoded.
  encoder->max_b_frames = 0;
  encoder->thread_count = 4;
  if (look.container == VideoContainer::WebM) {
    encoder->colorspace = AVCOL_SPC_RGB;
    encoder->color_range = AVCOL_RANGE_JPEG;
    encoder->color_primaries = AVCOL_PRI_BT709;
    encoder->color_trc = AVCOL_TRC_IEC61966_2_1;
  } else {
    encoder->colorspace = AVCOL_SPC_BT709;
    encoder->color_range = AVCOL_RANGE_JPEG;  // full range: finer steps of the colours
    encoder->color_primaries = AVCOL_PRI_BT709;
    encoder->color_trc = AVCOL_TRC_BT709;
  }
  if (format->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* options = nullptr;
  for (const auto& [name, value] : setting.options) av_dict_set(&options, name, value, 0);
  const int opened = avcodec_open2(encoder, codec, &options);
  av_dict_free(&options);
  Check(opened, std::string("start the ") + setting.encoder + " encoder");

  stream = Made(avformat_new_stream(format, nullptr));
  Check(avcodec_parameters_from_context(stream->codecpar, encoder), "describe the video stream");
  stream->time_base = encoder->time_base;

  writer = OpenAccess(access, true);
  format->pb = writer;
  format->opaque = this;
  format->io_open = OpenForReading;
  format->io_close2 = CloseReading;
  AVDictionary* muxing = nullptr;
  // The index before the pictures, so that a player starts as the file
  // loads: moved to the front at the end, or, on standard output, where
  // nothing can be moved, an empty one first and each part's after it.
  if (look.container == VideoContainer::Mp4)
    av_dict_set(&muxing, "movflags",
                access.file.Seekable() ? "+faststart" : "+frag_keyframe+empty_moov+default_base_moof", 0);
  const int header = avformat_write_header(format, &muxing);
  av_dict_free(&muxing);
  Check(header, "write the file's header");

  frame = Made(av_frame_alloc());
  frame->format = encoder->pix_fmt;
  frame->width = width;
  frame->height = height;
  frame->colorspace = encoder->colorspace;
  frame->color_range = encoder->color_range;
  Check(av_frame_get_buffer(frame, 0), "make a frame");
  packet = Made(av_packet_alloc());
  held = Made(av_packet_alloc());

  // The picture's RGB into the encoder's planes: RGB planes as they are, or
  // BT.709 in full range, each chroma sample of a block of one colour.
  converter = sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, setting.pixels,
                             SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
  if (!converter) throw ToolError{"FFmpeg's libswscale cannot convert RGB into the encoder's pixels"};
  if (look.container == VideoContainer::Mp4) {
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(converter, bt709, 1, bt709, 1, 0, 1 << 16, 1 << 16);
  }
}

void VideoStream::State::Show(const ShownFrame& shownFrame, const DisplayUpdate& update) {
  DrawScreen(update.video.bytes, font, look.mono, picture, 0, 0, shownFrame.blinkVisible, look.cellWidth);
  if (!firstTick) firstTick = shownFrame.tick;
  const std::int64_t milliseconds = VideoMilliseconds(*firstTick, shownFrame.tick, look.speed);
  // Of the changes within one millisecond of the video the last is what shows.
  if (pendingMilliseconds && milliseconds <= *pendingMilliseconds) {
    pending = picture;
    return;
  }
  EncodePending();
  pending = picture;
  pendingMilliseconds = milliseconds;
}

void VideoStream::State::EncodePending() {
  if (!pendingMilliseconds) return;
  const std::int64_t milliseconds = *pendingMilliseconds;
  pendingMilliseconds.reset();
  if (!shown.pixels.empty() && pending.pixels == shown.pixels) return;  // the frame before stands on
  shown = pending;
  const int scale = look.scale, width = slidaroo::ScreenPixelWidth(look.cellWidth) * scale;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
  for (int y = 0; y < kScreenPixelHeight; ++y) {
    std::uint8_t* row = &rgb[static_cast<std::size_t>(y * scale) * rowBytes];
    std::uint8_t* out = row;
    for (int x = 0; x < shown.width; ++x) {
      const slidaroo::Rgb& p = shown.At(x, y);
      for (int k = 0; k < scale; ++k) *out++ = p.r, *out++ = p.g, *out++ = p.b;
    }
    for (int k = 1; k < scale; ++k) std::copy(row, row + rowBytes, row + static_cast<std::size_t>(k) * rowBytes);
  }
  Check(av_frame_make_writable(frame), "make a frame");
  const std::uint8_t* source[1] = {rgb.data()};
  const int sourceStride[1] = {static_cast<int>(rowBytes)};
  sws_scale(converter, source, sourceStride, 0, kScreenPixelHeight * scale, frame->data, frame->linesize);
  frame->pts = milliseconds;
  Send(frame);
}

void VideoStream::State::Send(const AVFrame* image) {
  Check(avcodec_send_frame(encoder, image), "encode a frame");
  for (;;) {
    const int received = avcodec_receive_packet(encoder, packet);
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
    Check(received, "encode a frame");
    // The frames come out in the order they show: each stands until the next.
    if (holding) WriteHeld(packet->pts - held->pts);
    av_packet_move_ref(held, packet);
    holding = true;
  }
}

void VideoStream::State::WriteHeld(std::int64_t milliseconds) {
  held->duration = milliseconds;
  av_packet_rescale_ts(held, encoder->time_base, stream->time_base);
  held->stream_index = stream->index;
  holding = false;
  Check(av_interleaved_write_frame(format, held), "write a frame");
}

void VideoStream::State::Finish() {
  EncodePending();
  Send(nullptr);
  // The report stays for the timeout (at least a second).
  if (holding) WriteHeld(std::llround(std::max(1.0, look.timeoutSeconds / look.speed) * 1000.0));
  Check(av_write_trailer(format), "finish the file");
  avio_flush(writer);
  Check(writer->error, "finish the file");
}

VideoStream::VideoStream(const CodePageFont& font, const VideoLook& look, OutputFile& file)
    : state_(std::make_unique<State>(font, look, file)) {
  state_->Start();
}

VideoStream::~VideoStream() = default;

void VideoStream::Add(const DisplayUpdate& update) { state_->frames.Add(update); }

void VideoStream::End(std::int64_t endTick) {
  state_->frames.End(endTick);
  state_->Finish();
}

}  // namespace slidekit
