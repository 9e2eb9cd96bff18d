// The one-page information screen: what the program does and its command lines.
#pragma once

namespace slidaroo {

// Draws the page, waits for one key and ends the program (EndProgram).
[[noreturn]] void ShowInformationScreen();

}  // namespace slidaroo
