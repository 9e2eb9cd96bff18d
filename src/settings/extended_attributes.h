// Copying a file's extended attributes to its new copy: user attributes,
// access control lists, file capabilities (security.capability) and the rest
// that the file system keeps beside the contents.
#pragma once

namespace slidaroo {

// Gives the open file `to` every extended attribute of the open file `from`,
// with the same values. Run it after the copy's last write and change of
// owner, which would clear file capabilities. An attribute that cannot be set
// is a failure (the copy would lose it), except the security label
// (security.selinux), which the system gives the new file itself. A file
// system without extended attributes has none to copy. False and a failure
// through the error trap otherwise.
bool CopyExtendedAttributes(int from, int to);

}  // namespace slidaroo
