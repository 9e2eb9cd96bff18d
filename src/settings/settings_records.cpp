// Placeholder until the settings records land.
#include "settings/settings_records.h"

namespace slidaroo {

std::int16_t LastScreenNumber() { return 9; }
double TimeoutSeconds() { return 30; }

}  // namespace slidaroo
