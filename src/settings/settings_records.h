// The two settings records kept in the program's own constant data, and the
// values the running program reads from its loaded copy.
#pragma once

#include <cstdint>

namespace slidaroo {

// The highest screen number of the demo, from the loaded ScreensRecord.
std::int16_t LastScreenNumber();
// The seconds each screen stays up, from the loaded TimeoutRecord.
double TimeoutSeconds();

}  // namespace slidaroo
