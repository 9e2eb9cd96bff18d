#include "settings/executable_lock.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "runtime/error_trap.h"
#include "runtime/file_access.h"

namespace slidaroo {

namespace {

// How long to sleep between tries while another change holds the lock.
constexpr long kRetryNanoseconds = 5'000'000;

bool Fail(int error) {
  RecordFailure(ErrorNameFor(error), std::string(": ") + std::strerror(error));
  return false;
}

bool NoLocksHere(int error) { return error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS; }

// Waits for the exclusive lock on the open file. The lock is tried without
// blocking, so that a signal that ends the program is seen between tries
// (a blocking flock is restarted after a handler and would hold up the end).
// 1: locked; 0: this file system has no locks; -1: a failure.
int WaitForLock(int file, const std::function<void()>& whileWaiting) {
  for (;;) {
    if (FileCalls().flock(file, LOCK_EX | LOCK_NB) == 0) return 1;
    const int error = errno;
    if (error == EINTR) continue;
    if (NoLocksHere(error)) return 0;
    if (error != EWOULDBLOCK) {
      Fail(error);
      return -1;
    }
    if (whileWaiting) whileWaiting();
    const timespec pause{0, kRetryNanoseconds};
    nanosleep(&pause, nullptr);
  }
}

}  // namespace

bool LockExecutable(const std::string& name, int& file, bool& locked, const std::function<void()>& whileWaiting) {
  locked = false;
  for (;;) {
    const int got = WaitForLock(file, whileWaiting);
    if (got < 0) return false;
    if (got == 0) return true;  // unlocked: nothing to keep apart with
    struct stat held {}, named {};
    if (FileCalls().fstat(file, &held) != 0) return Fail(errno);
    if (FileCalls().stat(name.c_str(), &named) != 0) return Fail(errno);
    if (held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      locked = true;
      return true;
    }
    // The change that held the lock put a new file in this one's place.
    CloseFile(file);
    file = OpenFile(name, FileMode::Read);
    if (file == kNoFile) return false;
  }
}

}  // namespace slidaroo
