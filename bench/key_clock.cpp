// A library the bench preloads into a program (LD_PRELOAD) to time its own
// work on each key, free of the pseudo-terminal's and the scheduler's noise:
// from the return of a read of standard input that brought bytes to the
// start of the next write to standard output. At exit the times, one a line
// in microseconds, go to the file named by SLIDAROO_KEY_CLOCK_LOG.
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace {

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

double readAt = 0;  // when the last read of input returned, 0 once its write began
std::array<double, 4096> spans;
std::size_t count = 0;

struct WriteAtExit {
  ~WriteAtExit() {
    const char* path = std::getenv("SLIDAROO_KEY_CLOCK_LOG");
    if (path == nullptr) return;
    if (std::FILE* out = std::fopen(path, "w")) {
      for (std::size_t i = 0; i < count; ++i) std::fprintf(out, "%.1f\n", spans[i]);
      std::fclose(out);
    }
  }
} writeAtExit;

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
  static const auto next = Next<ssize_t (*)(int, void*, size_t)>("read");
  const ssize_t n = next(fd, buffer, size);
  if (fd == STDIN_FILENO && n > 0 && readAt == 0) readAt = Now();
  return n;
}

extern "C" ssize_t write(int fd, const void* buffer, size_t size) {
  static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
  if (fd == STDOUT_FILENO && readAt != 0) {
    if (count < spans.size()) spans[count++] = Now() - readAt;
    readAt = 0;
  }
  return next(fd, buffer, size);
}
