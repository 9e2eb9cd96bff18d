// A fixed set of N bits kept in 64-bit words: the marks of the video memory's
// cells and the renderer's cells to draw. Beside std::bitset's own operations
// (test, set, reset, count, all, any, none) it finds the first set bit from a
// position and visits the set bits a word at a time, which is what makes a
// blink edge that marks a few dozen cells of 2,000 cheap; and a test or a set
// checks no bounds (Pre: i < N).
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace slidaroo {

template <std::size_t N>
class BitSet {
 public:
  static constexpr std::size_t size() { return N; }

  bool test(std::size_t i) const { return (words_[i / 64] >> (i % 64) & 1) != 0; }
  bool operator[](std::size_t i) const { return test(i); }

  void set(std::size_t i) { words_[i / 64] |= Bit(i); }
  void set(std::size_t i, bool value) {
    words_[i / 64] = (words_[i / 64] & ~Bit(i)) | std::uint64_t{value} << (i % 64);
  }
  void set() {
    words_.fill(~std::uint64_t{0});
    words_.back() &= kLastWord;
  }
  void reset(std::size_t i) { words_[i / 64] &= ~Bit(i); }
  void reset() { words_.fill(0); }

  std::size_t count() const {
    std::size_t n = 0;
    for (const std::uint64_t w : words_) n += static_cast<std::size_t>(std::popcount(w));
    return n;
  }
  bool none() const {
    for (const std::uint64_t w : words_)
      if (w != 0) return false;
    return true;
  }
  bool any() const { return !none(); }
  bool all() const {
    for (std::size_t k = 0; k + 1 < kWords; ++k)
      if (words_[k] != ~std::uint64_t{0}) return false;
    return words_.back() == kLastWord;
  }

  // The lowest set bit at or after `from`, or N when there is none.
  std::size_t FirstSetFrom(std::size_t from) const {
    if (from >= N) return N;
    std::size_t k = from / 64;
    std::uint64_t w = words_[k] & (~std::uint64_t{0} << (from % 64));
    while (w == 0) {
      if (++k == kWords) return N;
      w = words_[k];
    }
    return k * 64 + static_cast<std::size_t>(std::countr_zero(w));
  }
  // True when a bit at or after `from` is set.
  bool AnySetFrom(std::size_t from) const { return FirstSetFrom(from) < N; }

  // Calls visit(i) for every set bit i, lowest first.
  template <class Visit>
  void ForEachSet(Visit visit) const {
    for (std::size_t k = 0; k < kWords; ++k)
      for (std::uint64_t w = words_[k]; w != 0; w &= w - 1) visit(k * 64 + static_cast<std::size_t>(std::countr_zero(w)));
  }

  // The set whose bits 64k to 64k+63 are `words[k]` (bits past N left out).
  static BitSet FromWords(const std::array<std::uint64_t, (N + 63) / 64>& words) {
    BitSet set;
    set.words_ = words;
    set.words_.back() &= kLastWord;
    return set;
  }

  BitSet& operator|=(const BitSet& other) {
    for (std::size_t k = 0; k < kWords; ++k) words_[k] |= other.words_[k];
    return *this;
  }
  bool operator==(const BitSet&) const = default;

  // The words, bit 64k + j of the set being bit j of word k.
  const std::array<std::uint64_t, (N + 63) / 64>& Words() const { return words_; }

 private:
  static constexpr std::size_t kWords = (N + 63) / 64;
  // The bits of the last word that belong to the set; the others stay 0.
  static constexpr std::uint64_t kLastWord = N % 64 == 0 ? ~std::uint64_t{0} : (std::uint64_t{1} << (N % 64)) - 1;
  static constexpr std::uint64_t Bit(std::size_t i) { return std::uint64_t{1} << (i % 64); }

  std::array<std::uint64_t, kWords> words_{};
};

}  // namespace slidaroo
