// The look-up of the tests' outside programs: what PATH finds, the one line
// that names what is missing and its packages, and when a missing one fails.
#include "support/outside_programs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "support/pty_session.h"

namespace slidaroo::testing {
namespace {

// Sets an environment variable for one scope, and puts back what was there.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  ~ScopedVariable() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

void MakeFile(const std::string& path, mode_t mode) {
  std::ofstream(path) << "#!/bin/sh\n";
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// Two folders on PATH: a program in the first is found before one of the
// same name in the second; a file without execute bits and a folder are no
// programs, and neither is anything outside PATH.
TEST(OutsidePrograms, PathFindsTheFirstFileThatCanBeRun) {
  TemporaryFolder first, second;
  MakeFile(first / "both", 0755);
  MakeFile(second / "both", 0755);
  MakeFile(second / "later", 0755);
  MakeFile(first / "plain", 0644);
  ASSERT_EQ(::mkdir((first / "folder").c_str(), 0755), 0);
  TemporaryFolder elsewhere;
  MakeFile(elsewhere / "hidden", 0755);
  const ScopedVariable path("PATH", first.Path() + ":" + second.Path());

  const struct {
    std::string name, found;
  } cases[] = {
      {"both", first / "both"},
      {"later", second / "later"},
      {"plain", ""},
      {"folder", ""},
      {"hidden", ""},
      {"nothing", ""},
      {elsewhere / "hidden", elsewhere / "hidden"},  // a path is taken as it is
      {first / "plain", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FindProgram(c.name), c.found) << c.name;
}

TEST(OutsidePrograms, TheLineNamesEachMissingOneAndItsPackage) {
  TemporaryFolder folder;
  MakeFile(folder / "there", 0755);
  const ScopedVariable path("PATH", folder.Path());
  EXPECT_EQ(MissingOutside({Program("there", "there-package")}), "");
  EXPECT_EQ(MissingOutside({}), "");
  EXPECT_EQ(MissingOutside({Program("gone", "gone-package")}),
            "gone not in PATH; install Debian's gone-package (scripts/install-deps.sh --test)");
  EXPECT_EQ(MissingOutside({Program("gone", "gone-package"), Program("there", "there-package"),
                            Program("lost", "lost-package")}),
            "gone not in PATH, lost not in PATH; install Debian's gone-package lost-package "
            "(scripts/install-deps.sh --test)");
  // A package of the npm registry is looked for where install-deps puts it.
  EXPECT_EQ(MissingOutside({Program("gone", "gone-package"), NodePackage("no-such-package-here")}),
            "gone not in PATH, no-such-package-here not in " + kTestNodeModules +
                "; install Debian's gone-package and npm's no-such-package-here (scripts/install-deps.sh --test)");
}

TEST(OutsidePrograms, AMissingOneFailsOnlyWhenCiIsTrue) {
  const struct {
    std::optional<std::string> ci;
    bool fails;
  } cases[] = {{std::nullopt, false}, {"", false}, {"false", false}, {"0", false}, {"true", true}, {"1", true}};
  for (const auto& c : cases) {
    const ScopedVariable ci("CI", c.ci);
    EXPECT_EQ(EveryTestMustRun(), c.fails) << (c.ci ? *c.ci : "unset");
  }
}

}  // namespace
}  // namespace slidaroo::testing
