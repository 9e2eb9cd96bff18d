// Floor, evenness and the next double up, exact for every double, without the
// maths library: the program links no shared maths library for three calls
// (loading and relocating it cost more memory than the rest of its start).
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace slidaroo {

// The largest whole number not above `x`, as std::floor gives it (NaN and the
// infinities as they are, -0.0 stays -0.0).
inline double FloorExact(double x) {
  // From 2^52 on every double is a whole number.
  if (!(std::fabs(x) < 4503599627370496.0)) return x;
  const double whole = static_cast<double>(static_cast<std::int64_t>(x));  // toward zero
  if (whole == x) return x;
  return whole > x ? whole - 1.0 : whole;
}

// Whether a whole number is even, as std::fmod(x, 2.0) == 0 tells it.
inline bool IsEvenWhole(double x) {
  const double half = x * 0.5;  // exact: halving a whole number loses nothing
  return FloorExact(half) == half && std::isfinite(x);
}

// std::nextafter(x, x + 1.0): the next double above `x`, or `x + 1.0` where
// that is not above it (NaN, infinity, or too large to step by one).
inline double NextDoubleUp(double x) {
  const double toward = x + 1.0;
  if (!(toward > x)) return std::isnan(x) ? x : toward;
  if (x == 0.0) return std::numeric_limits<double>::denorm_min();
  auto bits = std::bit_cast<std::uint64_t>(x);
  bits = x > 0.0 ? bits + 1 : bits - 1;
  return std::bit_cast<double>(bits);
}

}  // namespace slidaroo
