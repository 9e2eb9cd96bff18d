// Placeholder until the information page lands.
#include "info/information_screen.h"

#include "app/error_trap.h"

namespace slidaroo {

void ShowInformationScreen() { throw UnhandledError{"Not built yet", ": the information screen"}; }

}  // namespace slidaroo
