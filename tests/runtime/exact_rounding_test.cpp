// The program's own floor, evenness and next-double-up against the maths
// library's, on the edges that matter and on many random doubles.
#include "runtime/exact_rounding.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace slidaroo {
namespace {

// Same value, same sign of zero, NaN for NaN.
void ExpectSameDouble(double expected, double actual, double input) {
  // NaN has many bit patterns, so it is settled here by kind: an expected NaN accepts whatever NaN
  // the program's function returns, and the bit comparison below is never reached.
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(actual)) << "input " << input;
    return;
  }
  // Comparing bits rather than values tells 0.0 from -0.0, which == takes as equal.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(expected), std::bit_cast<std::uint64_t>(actual)) << "input " << input;
}

// The list is rebuilt on each call from the same seed, so the three tests go through the same
// inputs.
std::vector<double> Cases() {
  const double inf = std::numeric_limits<double>::infinity();
  // 4503599627370495.5 lies just below 2^52, the last stretch where a double can still hold a
  // half; from 2^52 on each double is whole. The literal 9007199254740993.0 is 2^53 + 1, which no
  // double holds, so it rounds to 9007199254740992.0.
  std::vector<double> cases = {0.0,
                               -0.0,
                               0.5,
                               -0.5,
                               1.0,
                               -1.0,
                               1.5,
                               -1.5,
                               2.0,
                               -2.5,
                               3.0,
                               1e-300,
                               -1e-300,
                               std::numeric_limits<double>::denorm_min(),
                               -std::numeric_limits<double>::denorm_min(),
                               std::numeric_limits<double>::max(),
                               -std::numeric_limits<double>::max(),
                               4503599627370495.5,
                               -4503599627370495.5,
                               4503599627370496.0,
                               9007199254740992.0,
                               9007199254740993.0,
                               -9007199254740994.0,
                               1e300,
                               inf,
                               -inf,
                               std::numeric_limits<double>::quiet_NaN(),
                               // A clock's boundary: an hour of ticks, just below and at.
                               std::nextafter(65543.0 / 18.2065, 0.0),
                               65543.0 / 18.2065};
  std::mt19937_64 rng(2026);
  for (int i = 0; i < 20000; ++i) {
    // Random bits reach all exponents, subnormals included, where a uniform range would hardly
    // ever go. NaN patterns are dropped, as the fixed list already has one.
    const double d = std::bit_cast<double>(rng());
    if (!std::isnan(d)) cases.push_back(d);
    cases.push_back(std::uniform_real_distribution<double>(-1e6, 1e6)(rng));
    // Whole numbers, odd and even, are edges for floor that random fractions almost never hit.
    cases.push_back(std::round(std::uniform_real_distribution<double>(-1e6, 1e6)(rng)));
  }
  return cases;
}

TEST(ExactRounding, FloorIsTheLibraryFloor) {
  for (const double x : Cases()) ExpectSameDouble(std::floor(x), FloorExact(x), x);
}

TEST(ExactRounding, EvennessOfWholeNumbersIsTheLibraryRemainder) {
  for (const double x : Cases()) {
    const double whole = std::floor(x);
    // For a negative odd number fmod gives -1 and for a negative even one -0.0, so comparing with
    // 0 works for both signs. For an infinity or NaN it gives NaN, so IsEvenWhole must answer
    // false.
    EXPECT_EQ(std::fmod(whole, 2.0) == 0, IsEvenWhole(whole)) << "input " << whole;
  }
}

TEST(ExactRounding, NextDoubleUpIsTheLibraryStepTowardOneMore) {
  // Where x + 1.0 rounds back to x, as for 1e300, 2^53 or an infinity, nextafter returns x itself,
  // so NextDoubleUp must stand still there too.
  for (const double x : Cases()) ExpectSameDouble(std::nextafter(x, x + 1.0), NextDoubleUp(x), x);
}

}  // namespace
}  // namespace slidaroo
