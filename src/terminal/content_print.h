// A number for a block of memory: two equal blocks share it, and unequal
// ones rarely do. It picks which kept things are worth comparing in full,
// never stands in for that compare.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace slidaroo {

// One word mixed into a running number.
inline std::uint64_t Mixed(std::uint64_t print, std::uint64_t word) {
  print = (print ^ word) * 0x9E3779B97F4A7C15u;
  return print ^ (print >> 29);
}

// The number of `size` bytes (a multiple of 32), taken in four lanes so that
// the multiplications do not wait on each other; `orOfWords` gets every
// 8-byte word of them ORed together, for a look at bits they may hold.
inline std::uint64_t ContentPrint(const void* data, std::size_t size, std::uint64_t& orOfWords) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::array<std::uint64_t, 4> lanes{1, 2, 3, 4};
  orOfWords = 0;
  for (std::size_t i = 0; i + 32 <= size; i += 32)
    for (std::size_t k = 0; k < 4; ++k) {
      std::uint64_t word;
      std::memcpy(&word, bytes + i + 8 * k, sizeof word);
      lanes[k] = Mixed(lanes[k], word);
      orOfWords |= word;
    }
  return lanes[0] ^ lanes[1] << 1 ^ lanes[2] << 2 ^ lanes[3] << 3;
}

}  // namespace slidaroo
