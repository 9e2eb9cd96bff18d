// Placeholder until the settings commands land.
#include "settings/settings_commands.h"

#include "app/error_trap.h"

namespace slidaroo {

void SettingCommand(const std::string&, std::int16_t) { throw UnhandledError{"Not built yet", ": the settings commands"}; }

}  // namespace slidaroo
