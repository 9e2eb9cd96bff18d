// The outside programs that some tests run: a browser and its driver, a
// display server and a typist of keys, tmux, a player of terminal
// recordings, Python's modules. A test that needs one and does not find it is
// skipped with one line that says which and which package brings it; with
// CI=true in the environment it fails instead, so that CI runs every test.
//
//   TEST_F(ToolGrab, ...) or its SetUp():  SLIDAROO_REQUIRE(TmuxServer::kNeeds);
//
// The lists of what each helper runs stand beside the helper (TmuxServer,
// VirtualDisplay, the exported shows' players in export_test_support.h).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace slidaroo::testing {

// Where scripts/install-deps.sh --test puts the tests' packages from the npm
// registry (the web player of terminal recordings).
inline const std::string kTestNodeModules = "/usr/local/lib/slidaroo-test-node/node_modules";

// One thing a test needs from outside the project.
struct Outside {
  enum class Kind { Program, PythonModule, NodePackage };
  Kind kind;
  std::string name;     // a program looked up in PATH, a module that Python imports, a folder of kTestNodeModules
  std::string package;  // the Debian (or npm) package that brings it (scripts/install-deps.sh --test)
};

inline Outside Program(std::string name, std::string package) {
  return {Outside::Kind::Program, std::move(name), std::move(package)};
}
inline Outside PythonModule(std::string name, std::string package) {
  return {Outside::Kind::PythonModule, std::move(name), std::move(package)};
}
inline Outside NodePackage(std::string name) {
  std::string package = name;
  return {Outside::Kind::NodePackage, std::move(name), std::move(package)};
}

// The program's path as PATH finds it (a name with a slash taken as it is);
// empty when there is none that can be run.
std::string FindProgram(const std::string& name);

// The Python that the tests' scripts run under: Debian's, where its packages
// are, else the first python3 in PATH; empty when there is neither.
std::string SystemPython();

// Empty when every one of them is there; else one line naming what is
// missing and the packages that bring it.
std::string MissingOutside(const std::vector<Outside>& needs);

// Whether a missing one fails the test: CI=true in the environment.
bool EveryTestMustRun();

}  // namespace slidaroo::testing

// In a test's body or its fixture's SetUp(): skips the test, or with CI=true
// fails it, when something of `needs` (a std::vector<Outside>) is missing.
#define SLIDAROO_REQUIRE(needs)                                                          \
  do {                                                                                   \
    const std::string missing_ = ::slidaroo::testing::MissingOutside(needs);             \
    if (!missing_.empty()) {                                                             \
      if (::slidaroo::testing::EveryTestMustRun())                                       \
        FAIL() << missing_ << " (CI=true: no test is skipped)";                          \
      GTEST_SKIP() << missing_;                                                          \
    }                                                                                    \
  } while (false)
