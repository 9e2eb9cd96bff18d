#include "console/headless_backend.h"

#include "console/console.h"

#include <cmath>
#include <stdexcept>

namespace slidaroo {

void HeadlessBackend::PushKey(std::string key, double at) { keys_.push_back({std::move(key), at}); }

std::vector<ConsoleEvent> HeadlessBackend::EventsOf(ConsoleOp op) const {
  std::vector<ConsoleEvent> out;
  for (const auto& e : events_)
    if (e.op == op) out.push_back(e);
  return out;
}

std::string HeadlessBackend::CheckFullScreen(int rows, int columns) {
  if (options_.rows >= rows && options_.columns >= columns) return {};
  return "This needs a display of " + std::to_string(columns) + "x" + std::to_string(rows) + "; this one is " +
         std::to_string(options_.columns) + "x" + std::to_string(options_.rows) + ".";
}

void HeadlessBackend::Attach(VideoMemory& video) {
  video_ = &video;
  if (initialVideo_) video.bytes = initialVideo_->bytes;
}

// The stream as a terminal line shows it: a glyph after a move within the
// line writes over what stands there.
void HeadlessBackend::StreamGlyph(std::uint8_t character, std::uint8_t) {
  if (streamAt_ < stream_.size()) stream_[streamAt_] = static_cast<char>(character);
  else stream_ += static_cast<char>(character);
  ++streamAt_;
}

void HeadlessBackend::StreamLineEnd() {
  stream_ += '\n';
  streamAt_ = stream_.size();
}

void HeadlessBackend::StreamColumn(int column) {
  const std::size_t lineStart = stream_.rfind('\n') == std::string::npos ? 0 : stream_.rfind('\n') + 1;
  streamAt_ = lineStart + static_cast<std::size_t>(column - 1);
  while (stream_.size() < streamAt_) stream_ += ' ';
}

void HeadlessBackend::EndRunIfAsked() {
  const long check = endChecks_++;
  if (options_.endAtCheck >= 0 && check >= options_.endAtCheck) throw ProgramEnd{options_.endStatus};
}

void HeadlessBackend::Flush(Cursor, bool) { video_->touched.reset(); }

bool HeadlessBackend::ClockNeedMet() const {
  // The waits read the clock in single precision, as ClockSeconds() gives it.
  return std::isfinite(clockNeed_) && static_cast<double>(static_cast<float>(clock_)) > clockNeed_;
}

std::string HeadlessBackend::PollKey() {
  ++wakes_;
  // A wait whose deadline has passed already ends in this pass: it takes a
  // key that is due and does not sleep, so the clock stays where it is.
  const bool needMet = ClockNeedMet();
  for (;;) {
    if (++polls_ > options_.maxPolls)
      throw std::runtime_error("headless console: the run polled the keyboard too often (a hang?)");
    std::string key;
    if (!keys_.empty() && keys_.front().at <= clock_) {
      key = std::move(keys_.front().key);
      keys_.pop_front();
    }
    if (needMet) return key;
    clock_ += options_.clockStepPerPoll;
    // The wait looks at the clock after each pass; a sleeping back end wakes
    // it only when that look can end it, or when a key is there to take.
    if (!key.empty() || !options_.sleepUntilNeeded || clock_ > clockNeed_) return key;
    if (!keys_.empty() && keys_.front().at <= clock_) return key;
  }
}

void StartConsole(HeadlessBackend& backend) { StartConsole(backend, &backend); }

}  // namespace slidaroo
