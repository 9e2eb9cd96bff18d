// Reading the number at the start of a text, and rounding half to even.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "runtime/error_trap.h"
#include "runtime/number_reading.h"

namespace slidaroo {
namespace {

struct ReadCase {
  std::string text;
  double value;
};

TEST(NumberReading, ReadsTheNumberAtTheStartOfAText) {
  // Reading stops at the first character that does not fit, so "4E" is 4 and "&H12G4" is 0x12.
  // Leading zeros do not widen a pattern: "&H0FFFF" still has 16 significant bits and reads as -1,
  // while "&H10000" needs 17 and reads as 65536. Leading spaces are skipped, a tab is not.
  const std::vector<ReadCase> cases = {
      // decimal forms
      {"45", 45}, {"  45", 45}, {"+45", 45}, {"-45", -45}, {"007", 7}, {"2.5", 2.5}, {".5", 0.5}, {"5.", 5},
      {"-.25", -0.25}, {"1.2.3", 1.2}, {"12X", 12}, {"45 6", 45}, {"45,6", 45},
      // exponents
      {"1E2", 100}, {"1e2", 100}, {"1.5E+1", 15}, {"25E-1", 2.5}, {"4E", 4}, {"4E+", 4}, {"4EX", 4}, {".5E1", 5},
      // no number
      {"", 0}, {"   ", 0}, {"ABC", 0}, {"-", 0}, {"+.", 0}, {".", 0}, {"- 5", 0}, {"E5", 0}, {"\t5", 0},
      // hexadecimal: up to 16 bits a signed 16-bit pattern, then a signed 32-bit one
      {"&HFF", 255}, {"&hff", 255}, {"  &H1F", 31}, {"&H7FFF", 32767}, {"&H8000", -32768}, {"&HFFFF", -1},
      {"&H10000", 65536}, {"&H7FFFFFFF", 2147483647}, {"&H80000000", -2147483648.0}, {"&HFFFFFFFF", -1},
      {"&H0FFFF", -1}, {"&H00000010", 16}, {"&H12G4", 0x12}, {"&H", 0}, {"&HG", 0},
      // octal
      {"&O17", 15}, {"&o17", 15}, {"&O177777", -1}, {"&O100000", -32768}, {"&O77777", 32767},
      {"&O200000", 65536}, {"&O178", 15}, {"&O8", 0}, {"&O", 0},
      // other ampersand forms are no number
      {"&", 0}, {"&X1", 0}, {"&17", 0}, {"-&H10", 0},
  };
  // The comparison is exact, so "1.2.3" must give the very double that the literal 1.2 gives. It
  // does not tell 0 from -0.0.
  for (const ReadCase& rc : cases) EXPECT_EQ(ReadNumber(rc.text), rc.value) << '"' << rc.text << '"';
}

TEST(NumberReading, IntegerFormsPastThirtyTwoBitsKeepTheirValue) {
  // Any conversion of such a value to an integer then overflows.
  EXPECT_EQ(ReadNumber("&H100000000"), 4294967296.0);
  // Both texts are 2^32, one past the 32-bit patterns: 16^8 in hexadecimal and 4 * 8^10 in octal.
  EXPECT_EQ(ReadNumber("&O40000000000"), 4294967296.0);
}

// The largest double is about 1.8e308 and the smallest above zero about 4.9e-324, so these
// exponents fall outside on either side. Reading them is no error; only a later conversion to an
// integer can overflow.
TEST(NumberReading, ExponentsOutOfRangeGiveInfinityOrZero) {
  EXPECT_EQ(ReadNumber("1E400"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(ReadNumber("-1E400"), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(ReadNumber("1E-400"), 0);
}

TEST(NumberReading, RoundsHalvesToTheEvenNeighbour) {
  // A half goes to the even side, so 2.5 falls to 2 and 3.5 rises to 4. For -0.5 a result of -0.0
  // passes as well. The last value is still small enough for a double to hold its half exactly.
  const std::vector<std::pair<double, double>> cases = {
      {2.5, 2},   {3.5, 4},   {0.5, 0},   {1.5, 2},     {-2.5, -2},  {-3.5, -4}, {-0.5, 0},
      {0.4, 0},   {0.6, 1},   {2.4999, 2}, {2.5001, 3}, {-1.2, -1},  {-1.7, -2}, {7, 7},
      {32766.5, 32766}, {32767.5, 32768}, {1e15 + 0.5, 1e15},
  };
  for (const auto& [value, rounded] : cases) EXPECT_EQ(RoundHalfEven(value), rounded) << value;
}

TEST(NumberReading, SixteenBitConversionOverflowsOutsideItsRange) {
  // The range applies to the rounded value, not to the input: -32768.5 ties to the even -32768 and
  // fits, while 32767.5 below ties to 32768 and does not.
  const std::vector<std::pair<double, std::int16_t>> fits = {
      {45, 45}, {2.5, 2}, {3.5, 4}, {32767.4, 32767}, {-32768.5, -32768}, {-1, -1}, {0.5, 0},
  };
  const std::vector<double> overflows = {
      40000, 32767.5, -32768.6, 32768, -32769, std::numeric_limits<double>::infinity(), std::nan(""),
  };
  // The first half needs the trap out of force, since only then does an overflow throw
  // UnhandledError.
  ResetErrorTrap();
  for (const auto& [value, result] : fits) EXPECT_EQ(RoundToInt16(value), result) << value;
  for (double value : overflows) {
    try {
      RoundToInt16(value);
      ADD_FAILURE() << value << " did not overflow";
    } catch (const UnhandledError& error) {
      EXPECT_EQ(error.name, "Overflow") << value;
    }
  }
  // Under the trap the conversion is abandoned: 0, and ErrorFlag records it.
  PutErrorTrapInForce();
  for (double value : overflows) {
    // The flag is cleared for each value, or the -1 left by the one before would hide a conversion
    // that recorded nothing. The returned 0 alone proves little, as 0.5 also converts to 0.
    ErrorFlag = 0;
    EXPECT_EQ(RoundToInt16(value), 0) << value;
    EXPECT_EQ(ErrorFlag, -1) << value;
  }
  ErrorFlag = 0;
  // The lowest 16-bit value must pass without touching the flag, which shows that the lower limit
  // itself is inside the range.
  EXPECT_EQ(RoundToInt16(-32768), -32768);
  EXPECT_EQ(ErrorFlag, 0);
  // The trap must not stay in force for later tests in this process that expect a throw.
  ResetErrorTrap();
}

TEST(NumberReading, ThirtyTwoBitConversionOverflowsOutsideItsRange) {
  ResetErrorTrap();
  EXPECT_EQ(RoundToInt32(65536), 65536);
  // This half ties down to the even 2147483646 and fits, while 2147483647.5 below ties up to
  // 2147483648, one past the highest value.
  EXPECT_EQ(RoundToInt32(2147483646.5), 2147483646);
  EXPECT_EQ(RoundToInt32(-2147483648.0), std::numeric_limits<std::int32_t>::min());
  for (double value : {2147483647.5, -2147483649.0, 1e10}) {
    try {
      RoundToInt32(value);
      ADD_FAILURE() << value << " did not overflow";
    } catch (const UnhandledError& error) {
      EXPECT_EQ(error.name, "Overflow") << value;
    }
  }
}

// The line of an overflow says which number did not fit; a number too large
// even for a real value says so in words, never "inf".
TEST(NumberReading, AnOverflowLineSaysTheNumberIsTooLarge) {
  const struct {
    const char* word;
    const char* detail;
  } cases[] = {
      {"40000", ": 40000 is outside -32768 to 32767"},
      {"1e10", ": 1e+10 is outside -32768 to 32767"},
      {"9e99999", ": the number is too large, outside -32768 to 32767"},
      {"1e309", ": the number is too large, outside -32768 to 32767"},
      {"-9e99999", ": the number is too small, outside -32768 to 32767"},
  };
  ResetErrorTrap();
  for (const auto& c : cases) {
    try {
      // The conversion gets only the double, not the text. "1e309" has already become infinity by
      // then, so its digits are gone and the message can only use words; 1e10 is still finite and
      // is printed as a number.
      RoundToInt16(ReadNumber(c.word));
      ADD_FAILURE() << c.word << " did not overflow";
    } catch (const UnhandledError& error) {
      EXPECT_EQ(error.name, "Overflow") << c.word;
      EXPECT_EQ(error.detail, c.detail) << c.word;
    }
  }
  try {
    // The wording is the same for 32 bits, but the limits named are those of the target type.
    RoundToInt32(ReadNumber("9e99999"));
    ADD_FAILURE() << "did not overflow";
  } catch (const UnhandledError& error) {
    EXPECT_EQ(error.detail, ": the number is too large, outside -2147483648 to 2147483647");
  }
}

}  // namespace
}  // namespace slidaroo
