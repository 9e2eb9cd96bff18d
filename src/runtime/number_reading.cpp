#include "runtime/number_reading.h"

#include "runtime/exact_rounding.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "runtime/error_trap.h"

namespace slidaroo {

namespace {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr char ToUpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The value of one digit in the radix, or -1.
constexpr int DigitValue(char c, int radix) {
  const char u = ToUpperAscii(c);
  int value = -1;
  if (IsDigit(u)) value = u - '0';
  else if (u >= 'A' && u <= 'F') value = u - 'A' + 10;
  return value < radix ? value : -1;
}

// "&H" and "&O" forms: a value that fits in 16 bits is a 16-bit pattern read
// as signed, one that fits in 32 bits a 32-bit pattern. A larger value stays
// as it is, so that any conversion of it to an integer overflows.
double IntegerPatternValue(double value) {
  if (value <= 0xFFFF) return value >= 0x8000 ? value - 0x10000 : value;
  if (value <= 0xFFFFFFFFu) return value >= 0x80000000u ? value - 4294967296.0 : value;
  return value;
}

double ReadIntegerForm(std::string_view digits, int radix) {
  double value = 0;
  bool any = false;
  for (char c : digits) {
    const int d = DigitValue(c, radix);
    if (d < 0) break;
    value = value * radix + d;
    any = true;
  }
  return any ? IntegerPatternValue(value) : 0;
}

std::size_t SkipDigits(std::string_view text, std::size_t i) {
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i;
}

// Pre: text starts at the optional sign of a decimal number.
double ReadDecimalForm(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t start = i;
  std::size_t end = SkipDigits(text, i);
  bool anyDigit = end > start;
  if (end < text.size() && text[end] == '.') {
    const std::size_t fractionEnd = SkipDigits(text, end + 1);
    anyDigit = anyDigit || fractionEnd > end + 1;
    end = fractionEnd;
  }
  if (!anyDigit) return 0;
  // An exponent counts only with at least one digit; "12E" is 12.
  if (end < text.size() && ToUpperAscii(text[end]) == 'E') {
    std::size_t e = end + 1;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
    const std::size_t exponentEnd = SkipDigits(text, e);
    if (exponentEnd > e) end = exponentEnd;
  }
  const std::string number(text.substr(start, end - start));
  // Digits, a point and an exponent only, which strtod reads in the C locale
  // the program keeps, rounded to the nearest double; out of range it gives the infinity
  // or the zero the value tends to. (The library's own decimal reader would
  // bring in the shared maths library for its rounding mode.)
  const double value = std::strtod(number.c_str(), nullptr);
  return negative ? -value : value;
}

}  // namespace

double ReadNumber(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return 0;
  text.remove_prefix(first);
  if (text[0] == '&') {
    if (text.size() < 2) return 0;
    const char kind = ToUpperAscii(text[1]);
    if (kind == 'H') return ReadIntegerForm(text.substr(2), 16);
    if (kind == 'O') return ReadIntegerForm(text.substr(2), 8);
    return 0;
  }
  return ReadDecimalForm(text);
}

double RoundHalfEven(double value) {
  if (!std::isfinite(value)) return value;
  const double below = FloorExact(value);
  const double fraction = value - below;
  if (fraction < 0.5) return below;
  if (fraction > 0.5) return below + 1;
  return IsEvenWhole(below) ? below : below + 1;
}

namespace {

// ": 40000 is outside -32768 to 32767". A number too large for any real
// value (9e99999) has no digits to show: it is said to be too large.
std::string OutsideRangeDetail(double value, const char* range) {
  char text[96];
  if (std::isinf(value))
    std::snprintf(text, sizeof text, ": the number is too %s, outside %s", value > 0 ? "large" : "small", range);
  else
    std::snprintf(text, sizeof text, ": %.10g is outside %s", value, range);
  return text;
}

// The value rounded half to even, or 0 and an Overflow failure where the
// rounded value is outside what the integer type holds.
template <typename Integer>
Integer RoundToInteger(double value, const char* range) {
  const double rounded = RoundHalfEven(value);
  if (!(rounded >= static_cast<double>(std::numeric_limits<Integer>::min()) &&
        rounded <= static_cast<double>(std::numeric_limits<Integer>::max()))) {
    RecordFailure("Overflow", OutsideRangeDetail(value, range));
    return 0;
  }
  return static_cast<Integer>(rounded);
}

}  // namespace

std::int16_t RoundToInt16(double value) { return RoundToInteger<std::int16_t>(value, "-32768 to 32767"); }

std::int32_t RoundToInt32(double value) {
  return RoundToInteger<std::int32_t>(value, "-2147483648 to 2147483647");
}

}  // namespace slidaroo
