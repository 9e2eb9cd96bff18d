// The lock that keeps two changes of Demo.exe apart: held from the reading of
// the file to the rename of its new copy, so that a second change reads what
// the first wrote instead of overwriting it with the old digits.
#pragma once

#include <functional>
#include <string>

namespace slidaroo {

// Takes an exclusive lock (flock) on the file `name` opened as `file` (by the
// file layer, for reading), waiting while another change holds it. A change
// that held it may have replaced the file meanwhile: `file` is then closed
// and `name` opened and locked afresh, so that `file` ends as the locked file
// that `name` names now. The lock lasts until `file` is closed.
//
// `whileWaiting` runs between tries (it may end the run). A file system
// without locks (ENOLCK, EOPNOTSUPP) leaves the file unlocked and is no
// failure; *locked tells which. False (and a failure through the error trap)
// when the file cannot be locked or opened again.
bool LockExecutable(const std::string& name, int& file, bool& locked, const std::function<void()>& whileWaiting);

}  // namespace slidaroo
