// Screen file names match without regard to letter case, as on the PC's disk:
// the exact name first, and only when no such entry exists a name that differs
// from it in letter case alone.
#pragma once

#include <string>

namespace slidaroo {

// The name to open for `name`: `name` itself when an entry of that name exists
// (or when nothing matches), otherwise the first in byte order of the regular
// files in the same folder whose names equal its last step in any letter case.
std::string LookUpIgnoringCase(const std::string& name);

// True when the two names differ at most in the letter case of A-Z.
bool SameNameIgnoringCase(const std::string& a, const std::string& b);

}  // namespace slidaroo
