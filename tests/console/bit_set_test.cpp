// The bit set of 64-bit words behind the video memory's marks: each operation
// beside std::bitset's, on sizes that end inside a word and on a word's edge.
#include <gtest/gtest.h>

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "console/bit_set.h"

namespace slidaroo {
namespace {

// The same random operations on both sets, then every query compared.
template <std::size_t N>
void MatchesStdBitset(unsigned seed) {
  // A fixed seed repeats the same operations, so a failing step number can be reproduced.
  std::mt19937 rng(seed);
  BitSet<N> bits;
  std::bitset<N> model;
  for (int step = 0; step < 400; ++step) {
    const std::size_t i = rng() % N;
    // Half of the draws set a bit, so small sets fill up and all() is tried in both states. The
    // whole-set operations run in about one step of 160, or they would keep wiping out the mixed
    // patterns.
    switch (rng() % 8) {
      case 0: bits.set(i); model.set(i); break;
      case 1: bits.reset(i); model.reset(i); break;
      case 2: { const bool v = rng() % 2; bits.set(i, v); model.set(i, v); break; }
      case 3: if (rng() % 20 == 0) { bits.set(); model.set(); } break;
      case 4: if (rng() % 20 == 0) { bits.reset(); model.reset(); } break;
      default: bits.set(i); model.set(i); break;
    }
    // ASSERT leaves only this function, so the sizes after a failing one are still tried.
    ASSERT_EQ(bits.count(), model.count()) << "step " << step;
    ASSERT_EQ(bits.all(), model.all());
    ASSERT_EQ(bits.any(), model.any());
    ASSERT_EQ(bits.none(), model.none());
    for (std::size_t k = 0; k < N; ++k) ASSERT_EQ(bits.test(k), model.test(k)) << k;
    // Starts at N and N + 1 are legal and must both answer N, meaning none found.
    for (std::size_t from = 0; from <= N + 1; ++from) {
      std::size_t expected = from;
      while (expected < N && !model.test(expected)) ++expected;
      if (expected > N) expected = N;
      ASSERT_EQ(bits.FirstSetFrom(from), expected) << "from " << from;
      ASSERT_EQ(bits.AnySetFrom(from), expected < N);
    }
    std::vector<std::size_t> visited, expected;
    bits.ForEachSet([&](std::size_t k) { visited.push_back(k); });
    for (std::size_t k = 0; k < N; ++k)
      if (model.test(k)) expected.push_back(k);
    // The order is compared too: bits must be visited from lowest to highest.
    ASSERT_EQ(visited, expected);
  }
}

TEST(BitSet, EveryOperationAgreesWithStdBitset) {
  MatchesStdBitset<1>(1);
  MatchesStdBitset<25>(2);
  MatchesStdBitset<64>(3);
  MatchesStdBitset<65>(4);
  MatchesStdBitset<80>(5);
  MatchesStdBitset<128>(6);
  MatchesStdBitset<2000>(7);
}

TEST(BitSet, FromWordsTakesEachWordsBitsAndLeavesOutThosePastTheEnd) {
  // The first word holds bits 0 and 63. Of the second, only 80 - 64 = 16 bits belong to the set,
  // which makes 18 in all.
  const auto set = BitSet<80>::FromWords({0x8000000000000001u, ~std::uint64_t{0}});
  std::vector<std::size_t> visited;
  set.ForEachSet([&](std::size_t k) { visited.push_back(k); });
  std::vector<std::size_t> expected = {0, 63};
  for (std::size_t k = 64; k < 80; ++k) expected.push_back(k);
  EXPECT_EQ(visited, expected);
  EXPECT_EQ(set.count(), 18u);
  BitSet<80> same;
  for (const std::size_t k : expected) same.set(k);
  // Equality would fail if FromWords kept the surplus bits.
  EXPECT_TRUE(set == same);
}

TEST(BitSet, AllCountsOnlyTheSetsOwnBitsAndEqualityAndUnionGoByThem) {
  // Seventy bits leave six in the second word, so bit 69 is the last one.
  BitSet<70> a, b;
  a.set();
  EXPECT_TRUE(a.all());
  EXPECT_EQ(a.count(), 70u) << "the unused bits of the last word stay clear";
  a.reset(69);
  EXPECT_FALSE(a.all());
  EXPECT_EQ(a.FirstSetFrom(69), 70u);
  b.set(69);
  EXPECT_FALSE(a == b);
  a |= b;
  EXPECT_TRUE(a.all());
  b.set();
  EXPECT_TRUE(a == b);
  BitSet<70> none;
  EXPECT_EQ(none.FirstSetFrom(0), 70u);
  EXPECT_FALSE(none.AnySetFrom(0));
  none.set(0);
  EXPECT_EQ(none.FirstSetFrom(0), 0u);
  // The start itself is included, so moving it past bit 0 finds nothing and gives the size.
  EXPECT_EQ(none.FirstSetFrom(1), 70u);
}

}  // namespace
}  // namespace slidaroo
