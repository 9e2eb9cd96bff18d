// Reading a number from the start of a text, and the rounding every
// conversion to an integer uses.
#pragma once

#include <cstdint>
#include <string_view>

namespace slidaroo {

// The value of the number at the start of the text: leading blanks skipped, an
// optional sign, digits with an optional fraction and exponent, or "&H" and
// hexadecimal digits, or "&O" and octal digits; reading stops at the first
// byte that does not fit; 0 when the text holds no number. "&H"/"&O" forms of
// up to 16 bits are a 16-bit pattern read as signed (&HFFFF is -1), longer
// ones a 32-bit pattern read as signed (&H10000 is 65536).
double ReadNumber(std::string_view text);

// The nearest integer, a half going to the even neighbour (2.5 gives 2).
double RoundHalfEven(double value);

// RoundHalfEven as a 16-bit signed integer. A value outside -32768..32767 is
// an "Overflow" failure (RecordFailure), and the result is then 0.
std::int16_t RoundToInt16(double value);

// The same for a 32-bit signed integer.
std::int32_t RoundToInt32(double value);

}  // namespace slidaroo
