// The key decoder on any byte stream, split into reads anywhere. Holds when
// every key has a form PollKey may return, no read yields more keys than bytes
// came, the keys do not depend on where the stream was split (reads that come
// close together are one stream: a sequence split over reads is never Esc),
// and after a quiet time nothing waits undecided. The terminal's answers are
// never keys: well-formed answers put between the keys change none of them
// and each is taken whole; every answer the decoder takes goes through the
// readers of the colour question and the position report.
//
// Input: the first byte chooses up to 8 split points from the next 8 bytes;
// the rest is the stream.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "terminal/colour_query.h"
#include "terminal/cursor_position_report.h"
#include "terminal/key_decoder.h"
#include "terminal/key_sequences.h"
#include "fuzz_support.h"

using namespace slidaroo;
using slidaroo::fuzz::InputReader;

namespace {

// Every answer the decoder took, through the readers that use them.
void ReadAnswers(KeyDecoder& decoder) {
  ColourAnswers colours;
  while (auto answer = decoder.NextAnswer()) {
    FUZZ_CHECK(answer->bytes.size() <= KeyDecoder::kMaxAnswerBytes, "an answer kept past its cap");
    colours.Take(*answer);
    std::string text = answer->bytes;
    if (const auto position = TakeCursorReport(text)) FUZZ_CHECK(position->row >= 0 && position->column >= 0, "a negative position");
  }
  const ColourDepth depth = colours.Depth(ColourDepth::Ansi16);
  FUZZ_CHECK(depth != ColourDepth::Monochrome, "answers made a colour terminal monochrome");
}

// The keys of a stream fed in these pieces, each read `gap` seconds after the
// last, and taken after the decoder has had its quiet time.
std::vector<std::string> Decode(const std::vector<std::string_view>& pieces, double gap) {
  KeyDecoder decoder;
  std::vector<std::string> keys;
  double now = 100.0;
  std::size_t bytes = 0;
  for (const auto piece : pieces) {
    if (piece.empty()) continue;  // no read at all
    decoder.Feed(piece, now);
    bytes += piece.size();
    while (auto key = decoder.Next(now)) keys.push_back(std::move(*key));
    FUZZ_CHECK(keys.size() <= bytes, "more keys than bytes");
    now += gap;
  }
  const std::optional<double> decide = decoder.DecisionTime();
  if (decide) {
    FUZZ_CHECK(*decide <= now + KeyDecoder::kAnswerQuietSeconds, "a decision put off past the quiet time");
    while (auto key = decoder.Next(*decide)) keys.push_back(std::move(*key));
  }
  FUZZ_CHECK(!decoder.DecisionTime(), "bytes left undecided after a quiet time");
  FUZZ_CHECK(!decoder.Next(now + 10), "a key appeared out of silence");
  FUZZ_CHECK(keys.size() <= bytes, "more keys than bytes");
  ReadAnswers(decoder);
  return keys;
}

// A well-formed answer made of fuzz bytes: device attributes, a position
// report of a row past 1, a control string ended by ST or BEL.
std::string MakeAnswer(std::uint8_t kind, std::string_view content) {
  std::string printable;
  for (const char c : content.substr(0, 300)) printable += static_cast<char>(0x20 + static_cast<unsigned char>(c) % 0x5F);
  std::string digits = "7";
  for (const char c : content.substr(0, 3)) digits += static_cast<char>('0' + static_cast<unsigned char>(c) % 10);
  switch (kind % 5) {
    case 0: return "\x1b[?" + digits + ";1c";
    case 1: return "\x1b[2" + digits.substr(0, 3) + ";" + digits + "R";
    case 2: return "\x1bP" + printable + "\x1b\\";
    case 3: return "\x1b]" + printable + "\x07";
    default: return "\x1b]4;255;rgb:" + printable + "\x1b\\";
  }
}

// The pieces as keys typed with a long silence after each, with and without
// an answer in every silence: the same keys, and every answer taken.
void CheckAnswersBetweenKeys(const std::vector<std::string_view>& pieces, std::uint8_t kinds) {
  KeyDecoder plain, answered;
  std::vector<std::string> plainKeys, answeredKeys;
  double now = 100.0;
  std::size_t inserted = 0, taken = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    plain.Feed(pieces[i], now);
    answered.Feed(pieces[i], now);
    now += 1.0;  // past every quiet time: what the piece began is decided
    while (auto key = plain.Next(now)) plainKeys.push_back(*key);
    while (auto key = answered.Next(now)) answeredKeys.push_back(*key);
    // What the typed bytes themselves held of answers is the same in both.
    for (;;) {
      auto a = plain.NextAnswer(), b = answered.NextAnswer();
      FUZZ_CHECK(a.has_value() == b.has_value() && (!a || a->bytes == b->bytes), "answers among the keys differ");
      if (!a || !b) break;
    }
    const std::string answer = MakeAnswer(static_cast<std::uint8_t>(kinds + i), pieces[i]);
    const std::size_t half = answer.size() / 2;
    answered.Feed(std::string_view(answer).substr(0, half), now);
    answered.Feed(std::string_view(answer).substr(half), now + KeyDecoder::kQuietSeconds * 0.8);
    ++inserted;
    now += 1.0;
    while (auto key = answered.Next(now)) answeredKeys.push_back(*key);
    while (auto a = answered.NextAnswer()) {
      ++taken;
      FUZZ_CHECK(a->bytes == answer.substr(0, KeyDecoder::kMaxAnswerBytes), "an answer not taken whole");
    }
  }
  FUZZ_CHECK(plainKeys == answeredKeys, "an answer changed the keys around it");
  FUZZ_CHECK(taken == inserted, "an answer lost");
}

void CheckForm(const std::string& key) {
  if (key.size() == 1) {
    FUZZ_CHECK(key[0] != '\0', "a lone byte 0 as a key");
    return;
  }
  FUZZ_CHECK(key.size() == 2 && key[0] == '\0', "a key that is neither one character nor an extended key");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InputReader input(data, size);
  const auto [chosen, stream, pieces] = fuzz::ReadCutStream(input);

  const auto whole = Decode({stream}, 0);
  for (const auto& key : whole) CheckForm(key);
  const auto split = Decode(pieces, KeyDecoder::kQuietSeconds / 4);
  FUZZ_CHECK(split == whole, "the keys changed with where the stream was split");

  // Reads far apart: a lone Esc at the end of a read may now be Esc, but the
  // keys keep their form and their number stays within the bytes.
  for (const auto& key : Decode(pieces, 1.0)) CheckForm(key);

  CheckAnswersBetweenKeys(pieces, chosen);
  return 0;
}
