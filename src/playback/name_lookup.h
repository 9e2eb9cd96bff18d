// Screen file names match without regard to letter case, as on the PC's disk:
// the exact name first, and only when no such entry exists a name that differs
// from it in letter case alone.
#pragma once

#include <string>

namespace slidaroo {

// The name to open for `name`: `name` itself when an entry of that name exists
// (or when nothing matches), otherwise the first in byte order of the regular
// files in the same folder whose names equal its last step in any letter case.
// An exact name costs one lstat. The folder is listed once, when the first
// name not found as written needs it, and that listing answers every later
// such name; it is read again only when the folder has changed (another
// modification time, another folder, or a listed name that is gone). In a
// folder so large that listing it costs more than asking for each case form
// of a name with few letters ("s12.scp" has 16), the forms are asked for
// instead, in byte order, with the same answer.
std::string LookUpIgnoringCase(const std::string& name);

// How many times a folder has been listed so far in this process.
long FolderListingsRead();

// True when the two names differ at most in the letter case of A-Z.
bool SameNameIgnoringCase(const std::string& a, const std::string& b);

}  // namespace slidaroo
