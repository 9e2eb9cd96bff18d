#include "settings/extended_attributes.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/error_trap.h"
#include "runtime/file_access.h"

namespace slidaroo {

namespace {

constexpr std::string_view kSecurityLabel = "security.selinux";
// Rounds of "the list grew between asking its size and reading it".
constexpr int kSizeAttempts = 8;

bool Fail(int error) {
  RecordFailure(ErrorNameFor(error), std::string(": ") + std::strerror(error));
  return false;
}

bool NoAttributesHere(int error) { return error == ENOTSUP || error == EOPNOTSUPP; }

// Reads a list or a value whose size is asked first: `call(buffer, size)`
// with size 0 gives the size. False with errno set when it cannot be read.
template <typename Call>
bool ReadSized(std::vector<char>& out, Call call) {
  for (int attempt = 0; attempt < kSizeAttempts; ++attempt) {
    const ssize_t size = call(nullptr, 0);
    if (size < 0) return false;
    out.resize(static_cast<std::size_t>(size));
    if (size == 0) return true;
    const ssize_t n = call(out.data(), out.size());
    if (n >= 0) {
      out.resize(static_cast<std::size_t>(n));
      return true;
    }
    if (errno != ERANGE) return false;  // ERANGE: it grew meanwhile
  }
  errno = ERANGE;
  return false;
}

}  // namespace

bool CopyExtendedAttributes(int from, int to) {
  std::vector<char> names;
  if (!ReadSized(names, [&](char* b, std::size_t n) { return FileCalls().flistxattr(from, b, n); }))
    return NoAttributesHere(errno) || Fail(errno);

  if (!names.empty() && names.back() != '\0') names.push_back('\0');
  std::vector<char> value;
  for (std::size_t at = 0; at < names.size();) {
    const std::string name(names.data() + at);
    at += name.size() + 1;
    if (name.empty()) continue;
    if (!ReadSized(value, [&](char* b, std::size_t n) { return FileCalls().fgetxattr(from, name.c_str(), b, n); })) {
      if (errno == ENODATA) continue;  // removed since the list was read
      return Fail(errno);
    }
    if (FileCalls().fsetxattr(to, name.c_str(), value.data(), value.size()) != 0 && name != kSecurityLabel)
      return Fail(errno);
  }
  return true;
}

}  // namespace slidaroo
