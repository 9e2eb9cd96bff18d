// Changing a few bytes of the executable file safely. Linux refuses to open a
// running program's file for writing, so a change is an atomic replace: a
// complete copy with the new bytes, made beside the file, flushed, given the
// original's mode (and owner and group where permitted) and extended
// attributes, and renamed over it. The copy is made unnamed (O_TMPFILE) where
// the file system allows, and named only once complete, so a change killed
// half-way leaves nothing behind; elsewhere it is created exclusively under a
// temporary name. A symbolic link is followed and its target replaced. Only
// where the directory refuses the new file are the bytes written in place.
//
// Every failure is reported through the error trap (RecordFailure); the
// original is then exactly as it was and no new file is left behind. All
// system calls go through FileCalls().
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace slidaroo {

// Whether the file may be changed: false (and a failure) when no write
// permission bit is set, whoever runs the program, or when opening it for
// writing is refused. `file` is the file opened by `name` for reading.
bool CheckFileWritable(const std::string& name, int file);

// Replaces bytes.size() bytes at the 0-based position of the file `name`,
// copying the rest from `file`, the same file opened for reading. The bytes
// must lie within the file; it never grows. True when the change is made.
// A signal that ends the program, come while the copy is made, stops the copy
// (EINTR): the original stays, and the signal is delivered on return.
// Pre: CheckFileWritable allowed the change; the mode is not looked at here.
bool ReplaceFileBytes(const std::string& name, int file, std::int64_t position,
                      std::span<const std::uint8_t> bytes);

// Removes the temporary copies that changes of the file `name` killed between
// naming their copy and the rename left beside it (".NAME.new-PID-N" of a
// process that is gone). Only while the file's change lock is held, when no
// other change can be at that point.
void RemoveLeftoverCopies(const std::string& name);

}  // namespace slidaroo
