/*
 * Works out which outside programs, Python modules and npm packages a test lacks, and words the
 * result as one line with the packages to install. Programs are looked for on disk along PATH, npm
 * packages by their package.json, and modules by running Python on an import. That last answer
 * costs a process, so it is kept for the rest of the run. An empty string means "not found" from a
 * look-up but "nothing missing" from the final check.
 */
#include "support/outside_programs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace slidaroo::testing {
namespace {

// The regular-file check matters because folders usually carry execute bits too and would pass
// access alone.
bool CanRun(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Whether `python -c "import module"` succeeds, its output left out. Asked
// once a module in each test program.
bool PythonImports(const std::string& python, const std::string& module) {
  static std::map<std::string, bool> known;
  // The interpreter is part of the key, so a different python3 found after PATH changes is asked
  // anew.
  const std::string key = python + '\n' + module;
  if (const auto found = known.find(key); found != known.end()) return found->second;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd <= 2; ++fd) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
  const std::string statement = "import " + module;
  std::vector<char*> argv = {const_cast<char*>(python.c_str()), const_cast<char*>("-c"),
                             const_cast<char*>(statement.c_str()), nullptr};
  pid_t pid = -1;
  bool imports = false;
  // Takes a full path and does no PATH search. If the spawn fails, imports stays false and that
  // answer is remembered as well.
  if (posix_spawn(&pid, python.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    // Retries when a signal interrupts the wait; otherwise status would still be 0, which reads as
    // a successful exit.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    imports = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  posix_spawn_file_actions_destroy(&actions);
  known[key] = imports;
  return imports;
}

}  // namespace

std::string FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return CanRun(name) ? name : std::string();
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    // An empty PATH entry means the current folder, as in the shell.
    const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
    if (CanRun(candidate)) return candidate;
  }
  return {};
}

std::string SystemPython() {
  // The slash makes FindProgram test this very path, whatever PATH holds.
  const std::string debian = FindProgram("/usr/bin/python3");
  return debian.empty() ? FindProgram("python3") : debian;
}

std::string MissingOutside(const std::vector<Outside>& needs) {
  std::string missing, packages, npmPackages;
  for (const Outside& need : needs) {
    std::string what;
    struct stat info {};
    if (need.kind == Outside::Kind::Program) {
      if (FindProgram(need.name).empty()) what = need.name + " not in PATH";
    } else if (need.kind == Outside::Kind::NodePackage) {
      if (::stat((kTestNodeModules + "/" + need.name + "/package.json").c_str(), &info) != 0) {
        // Written here rather than through `what`, because the package belongs in the npm list and
        // not in Debian's.
        missing += (missing.empty() ? "" : ", ") + need.name + " not in " + kTestNodeModules;
        npmPackages += " " + need.package;
      }
      continue;
    } else if (const std::string python = SystemPython(); python.empty()) {
      what = "no python3 to import " + need.name;
    } else if (!PythonImports(python, need.name)) {
      what = python + " cannot import " + need.name;
    }
    if (what.empty()) continue;
    missing += (missing.empty() ? "" : ", ") + what;
    packages += " " + need.package;
  }
  if (missing.empty()) return {};
  std::string install = packages.empty() ? "" : " Debian's" + packages;
  // Gives " Debian's a and npm's b" when both lists have entries, and " npm's b" when Debian's is
  // empty.
  if (!npmPackages.empty()) install += (install.empty() ? " npm's" : " and npm's") + npmPackages;
  return missing + "; install" + install + " (scripts/install-deps.sh --test)";
}

// The match is exact: unset, empty, "0" or "TRUE" all leave a test free to skip.
bool EveryTestMustRun() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && (std::string(ci) == "true" || std::string(ci) == "1");
}

}  // namespace slidaroo::testing
