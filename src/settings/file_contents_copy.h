// Copying the whole contents of one open file into another, new one, as fast
// as the file system allows and keeping the holes of a sparse file: the
// blocks shared where the file system can clone them (FICLONE), else only the
// stretches that hold data copied (SEEK_DATA, SEEK_HOLE), in the kernel where
// it can (copy_file_range), else read and written in blocks.
#pragma once

#include <cstdint>
#include <functional>

namespace slidaroo {

// Makes the empty file `to` a copy of the `length` bytes of `from`. A source
// that turns out shorter or longer is a failure. `interrupted` is asked
// between blocks; when it says true the copy stops (EINTR). False and a
// failure through the error trap when the copy is not complete.
bool CopyFileContents(int from, int to, std::int64_t length, const std::function<bool()>& interrupted);

}  // namespace slidaroo
