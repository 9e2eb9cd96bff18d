// The key decoder on any byte stream, split into reads anywhere. Holds when
// every key has a form PollKey may return, no read yields more keys than bytes
// came, the keys do not depend on where the stream was split (reads that come
// close together are one stream: a sequence split over reads is never Esc),
// and after a quiet time nothing waits undecided.
//
// Input: the first byte chooses up to 8 split points from the next 8 bytes;
// the rest is the stream.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "terminal/key_decoder.h"
#include "terminal/key_sequences.h"
#include "fuzz_support.h"

using namespace slidaroo;
using slidaroo::fuzz::InputReader;

namespace {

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
    FUZZ_CHECK(*decide <= now + KeyDecoder::kQuietSeconds, "a decision put off past the quiet time");
    while (auto key = decoder.Next(*decide)) keys.push_back(std::move(*key));
  }
  FUZZ_CHECK(!decoder.DecisionTime(), "bytes left undecided after a quiet time");
  FUZZ_CHECK(!decoder.Next(now + 10), "a key appeared out of silence");
  FUZZ_CHECK(keys.size() <= bytes, "more keys than bytes");
  return keys;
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
  const std::uint8_t chosen = input.Byte();
  std::vector<std::size_t> cuts;
  for (int i = 0; i < 8; ++i) {
    const std::uint8_t at = input.Byte();
    if (chosen & (1 << i)) cuts.push_back(at);
  }
  const auto rest = input.Rest();
  const std::string_view stream(reinterpret_cast<const char*>(rest.data()), rest.size());

  std::vector<std::string_view> pieces;
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    cut = std::min(cut + from, stream.size());
    pieces.push_back(stream.substr(from, cut - from));
    from = cut;
  }
  pieces.push_back(stream.substr(from));

  const auto whole = Decode({stream}, 0);
  for (const auto& key : whole) CheckForm(key);
  const auto split = Decode(pieces, KeyDecoder::kQuietSeconds / 4);
  FUZZ_CHECK(split == whole, "the keys changed with where the stream was split");

  // Reads far apart: a lone Esc at the end of a read may now be Esc, but the
  // keys keep their form and their number stays within the bytes.
  for (const auto& key : Decode(pieces, 1.0)) CheckForm(key);
  return 0;
}
