// Raw mode of the terminal, saved and restored from this one place: no echo,
// no line editing, Enter as 13, no flow control; the keys that send signals
// (Ctrl-C, Ctrl-\, Ctrl-Z) still send them, and output processing stays as
// the user had it.
#pragma once

#include <termios.h>

namespace slidaroo {

class TtyMode {
 public:
  // The raw form of a terminal mode, reads returning at once.
  static termios RawFrom(const termios& lineMode);

  // Saves the mode of the terminal on fd and switches it to raw mode.
  // Returns false (and changes nothing) when fd is not a terminal.
  bool EnterRaw(int fd);
  // Raw mode again after the user's mode was restored (after a stop).
  void ReenterRaw();
  // The saved mode back; unread input is dropped, so that a late answer of
  // the terminal does not reach the shell. Safe to call more than once.
  void Restore();
  bool Raw() const { return raw_; }
  // The mode the terminal had before raw mode.
  const termios& Saved() const { return saved_; }

 private:
  int fd_ = -1;
  termios saved_{};
  bool raw_ = false;
};

}  // namespace slidaroo
