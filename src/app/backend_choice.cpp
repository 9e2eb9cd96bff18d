/*
 * Chooses the window only when every condition for it holds, and falls back to the terminal
 * otherwise.
 */
#include "app/backend_choice.h"

namespace slidaroo {

namespace {

// A variable set to an empty string counts as unset.
bool Named(const char* value) { return value != nullptr && value[0] != '\0'; }

}  // namespace

BackendKind ChooseBackend(bool drawsFullScreen, const StartSurroundings& surroundings) {
  if (!drawsFullScreen || surroundings.inputIsTerminal || surroundings.outputIsTerminal) return BackendKind::kTerminal;
  if (!Named(surroundings.display) && !Named(surroundings.waylandDisplay)) return BackendKind::kTerminal;
  return BackendKind::kWindow;
}

}  // namespace slidaroo
