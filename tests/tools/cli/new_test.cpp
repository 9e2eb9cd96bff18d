// slidekit new, run as the built program (it finds its template beside it, as
// in the build folder): the show it makes plays to its success report in a
// terminal, a folder that holds a show is refused or, told --force, only added
// to, and every bad input is one line and a status, with nothing half-made.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "kit/show_timeline.h"
#include "support/pty_session.h"

namespace slidaroo {
namespace {

namespace fs = std::filesystem;
using testing::TemporaryFolder;

// Runs the built program through the shell and judges it by its exit status, its two output
// streams and the files it leaves. The streams go to files in a folder of their own and are read
// back after the run, so listings of a tested folder show what the tool itself did. Folder
// listings are compared whole, which brings out a stray or missing file. One test also starts the
// Demo.exe that was made and steps through the show with key presses.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Inside single quotes the shell takes everything literally except the quote itself, so that one
// is written as '\'': the word it's becomes 'it'\''s'. The tests need this for names with spaces,
// an escape byte and a line feed.
std::string Quoted(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The status stays -1 when the shell did not exit normally, which matches no status the tests
// expect.
struct Ran {
  int status = -1;
  std::string out, err;
};

// Runs the built tool through the shell, after `before` (a "ulimit", a user
// to run as); what it wrote is kept apart from the folders it works on.
Ran RunBuiltTool(const std::vector<std::string>& words, const std::string& before = "") {
  // One folder serves all runs of this process. A run overwrites the two files of the run before,
  // so they are read before returning.
  static const TemporaryFolder outputs;
  // The prefix goes in unquoted and must bring its own separator, as in "ulimit -f 100 && " with
  // its closing space.
  std::string command = before + Quoted(std::string(SLIDAROO_BINARY_DIR) + "/slidekit");
  for (const std::string& word : words) command += " " + Quoted(word);
  // The shell opens these files itself before it starts the command, so they can be written even
  // when the prefix runs the tool as a user without rights here.
  command += " >" + Quoted(outputs / "out") + " 2>" + Quoted(outputs / "err");
  const int status = std::system(command.c_str());
  Ran ran;
  if (WIFEXITED(status)) ran.status = WEXITSTATUS(status);
  ran.out = ReadAll(outputs / "out");
  ran.err = ReadAll(outputs / "err");
  return ran;
}

// Lists the names directly in the folder, without looking into subfolders; being a set, it does
// not depend on the order in which the directory gives them.
std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

TEST(ToolNew, AShowMadeFromNothingPlaysToItsSuccessReport) {
  TemporaryFolder parent;
  // The folder does not exist yet, so the tool has to make it, and the space in its name tests
  // that the path stays in one piece.
  const std::string show = parent / "my show";
  const Ran made = RunBuiltTool({"new", show});
  // Everything below reads the new folder, so the test stops here if it was not made.
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.err, "");
  EXPECT_NE(made.out.find("SCREENS 1"), std::string::npos) << made.out;
  EXPECT_EQ(Entries(show), (std::set<std::string>{"Banner.scp", "Demo.exe", "s0.scp", "s1.scp"}));
  for (const char* screen : {"Banner.scp", "s0.scp", "s1.scp"}) EXPECT_EQ(fs::file_size(show + "/" + screen), 4000u);
  struct stat st {};
  ASSERT_EQ(::stat((show + "/Demo.exe").c_str(), &st), 0);
  // Owner, group and others must all be able to execute the player: the mask 0111 keeps just those
  // three bits.
  EXPECT_EQ(st.st_mode & 0111, 0111u);
  // The template's timeout, and SCREENS at the highest screen there.
  const slidekit::ShowSettings settings = slidekit::ReadExecutableSettings(show + "/Demo.exe");
  EXPECT_EQ(settings.timeoutSeconds, slidekit::ReadExecutableSettings(SLIDAROO_DEMO_EXE).timeoutSeconds);
  EXPECT_EQ(settings.lastScreenNumber, 1);

  testing::PtyOptions options;
  // The show folder is the working directory, as it is for someone who types ./Demo.exe there.
  options.workingDirectory = show;
  testing::PtySession player({show + "/Demo.exe"}, options);
  // A key is sent only once the text of the current screen has arrived, so that one key press
  // answers one screen.
  ASSERT_TRUE(player.WaitForText("This is your show's banner, Banner.scp"));
  player.Send("x");
  ASSERT_TRUE(player.WaitForText("Screen 0 (s0.scp)"));
  EXPECT_TRUE(player.Screen().Contains("slidekit compose SOURCE -o s2.scp"));
  EXPECT_TRUE(player.Screen().Contains("slidekit record"));
  EXPECT_TRUE(player.Screen().Contains("slidekit from-ansi"));
  player.Send("x");
  ASSERT_TRUE(player.WaitForText("Screen 1 (s1.scp), the last one"));
  EXPECT_TRUE(player.Screen().Contains("./Demo.exe"));
  player.Send("x");  // past the last screen: the show's own end
  ASSERT_TRUE(player.WaitForText("Tovik Slidaroo 1.00 completed successfully."));
  EXPECT_EQ(player.WaitForExit(), 0);
}

TEST(ToolNew, ForceAddsOnlyWhatIsMissingAndReplacesNoScreen) {
  TemporaryFolder show;
  // The two screens differ in filler and length, so the comparisons further down would notice if
  // either were overwritten or mixed up.
  std::ofstream(show / "s0.scp", std::ios::binary) << std::string(4000, 'A');
  std::ofstream(show / "S4.SCP", std::ios::binary) << std::string(2408, 'B');
  const Ran refused = RunBuiltTool({"new", show.Path()});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("already holds a show (S4.SCP, s0.scp): --force adds"), std::string::npos) << refused.err;
  // The refusal must leave the folder as it was, without a Demo.exe or a banner.
  EXPECT_EQ(Entries(show.Path()), (std::set<std::string>{"S4.SCP", "s0.scp"}));

  const Ran added = RunBuiltTool({"new", show.Path(), "--force"});
  ASSERT_EQ(added.status, 0) << added.err;
  // SCREENS follows the highest number present, 4 from S4.SCP, although s2.scp and s3.scp are
  // missing. Those gaps are not filled: the tool adds the player, the banner and s1.scp.
  EXPECT_NE(added.out.find("Demo.exe, Banner.scp, s1.scp; SCREENS 4"), std::string::npos) << added.out;
  EXPECT_EQ(ReadAll(show / "s0.scp"), std::string(4000, 'A'));
  EXPECT_EQ(ReadAll(show / "S4.SCP"), std::string(2408, 'B'));
  EXPECT_EQ(Entries(show.Path()), (std::set<std::string>{"Banner.scp", "Demo.exe", "S4.SCP", "s0.scp", "s1.scp"}));
  EXPECT_EQ(slidekit::ReadExecutableSettings(show / "Demo.exe").lastScreenNumber, 4);

  // Once more: nothing is missing; SCREENS follows a screen added meanwhile.
  std::ofstream(show / "s7.scp", std::ios::binary) << std::string(4000, 'C');
  const std::string demo = ReadAll(show / "Demo.exe");
  const Ran again = RunBuiltTool({"new", show.Path(), "--force"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.out.find("nothing missing in "), std::string::npos) << again.out;
  // Adding no files does not mean changing nothing: the existing Demo.exe goes from SCREENS 4 to
  // 7.
  EXPECT_EQ(slidekit::ReadExecutableSettings(show / "Demo.exe").lastScreenNumber, 7);
  EXPECT_EQ(ReadAll(show / "Banner.scp").size(), 4000u);
}

// The built tool finds the template beside it, as it does once installed.
TEST(ToolNew, AFolderWithoutDemoExeIsReadByTheTemplatesSettingsUntilNewGivesItOne) {
  TemporaryFolder show;
  for (const char* name : {"Banner.scp", "s0.scp", "s1.scp", "s2.scp"})
    std::ofstream(show / name, std::ios::binary) << std::string(4000, 'A');
  // The template asks for screens up to 9 and the folder ends at s2.scp, so the show would end on
  // the failure report and info returns 1.
  const Ran info = RunBuiltTool({"info", show.Path()});
  EXPECT_EQ(info.status, 1);
  EXPECT_NE(info.out.find(": a show with no Demo.exe, so as the template " + std::string(SLIDAROO_BINARY_DIR) +
                          "/Demo.exe is set: TIMEOUT 30 (seconds a screen), SCREENS 9"),
            std::string::npos)
      << info.out;
  // Neighbouring missing screens are reported as one range, not line by line.
  EXPECT_NE(info.out.find("  s3.scp to s9.scp: missing, passed over\n"), std::string::npos) << info.out;
  const Ran cast = RunBuiltTool({"cast", show.Path(), "-o", show / "show.cast", "--timeout", "1"});
  EXPECT_EQ(cast.status, 0);
  EXPECT_NE(cast.err.find("slidekit cast: warning: the show would end on the failure report: its last screen, s9.scp "
                          "(SCREENS 9 of the template, as " + show.Path() + " has no Demo.exe), is missing (slidekit new " +
                          show.Path() + " --force adds a Demo.exe with SCREENS 2)"),
            std::string::npos)
      << cast.err;
  // Takes the export away, so that the folder holds just the show again and the last cast can
  // write the same name without --force.
  fs::remove(show / "show.cast");

  // The same four screens now end well, because the new Demo.exe is set to SCREENS 2 and s2.scp is
  // there. The timeout of 30 is still the template's.
  ASSERT_EQ(RunBuiltTool({"new", show.Path(), "--force"}).status, 0);
  const Ran after = RunBuiltTool({"info", show.Path()});
  EXPECT_EQ(after.status, 0) << after.out;
  EXPECT_NE(after.out.find(": a show, as its Demo.exe is set: TIMEOUT 30 (seconds a screen), SCREENS 2"),
            std::string::npos)
      << after.out;
  EXPECT_NE(after.out.find("  ends on the success report\n"), std::string::npos) << after.out;
  // The same export as before must now say nothing at all on the error stream.
  EXPECT_EQ(RunBuiltTool({"cast", show.Path(), "-o", show / "show.cast", "--timeout", "1"}).err, "");
}

TEST(ToolNew, BadInputIsOneLineAndAStatusWithNothingHalfMade) {
  TemporaryFolder root;
  std::ofstream(root / "a file") << "kept";
  fs::create_directory(root / "has a Demo.exe");
  // A shell script under the player's name: it has no settings records, so --force must report it
  // and leave it alone.
  std::ofstream(root / "has a Demo.exe/Demo.exe") << "#!/bin/sh\necho not the player\n";
  fs::create_directory(root / "has a banner");
  std::ofstream(root / "has a banner/BANNER.scp", std::ios::binary) << std::string(4000, 'x');
  fs::create_directory(root / "read-only");
  ASSERT_EQ(::chmod((root / "read-only").c_str(), 0555), 0);
  ASSERT_EQ(::chmod(root.Path().c_str(), 0755), 0);  // for the user who cannot write there
  // Root may write anywhere: the folder is tried as a user who may not.
  const std::string asUser = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  // Taken after the setup and before the first case, so it is the state that all the cases must
  // leave behind.
  const std::set<std::string> before = Entries(root.Path());

  struct Case {
    const char* name;
    std::vector<std::string> words;
    int status;
    std::string says;
    std::string before = "";  // a shell command first; "user" to run as one who may not write
  };
  // Status 1 is for a folder or name that cannot be used, 2 for a wrong command line. In the
  // "ulimit" case the copy of Demo.exe breaks off partway. Going over the limit also raises
  // SIGXFSZ, which ends a process by default, so the expected message requires the tool to survive
  // that signal, report the error and remove the folder it began.
  const std::vector<Case> cases = {
      {"a file", {"new", root / "a file"}, 1, "a file is not a folder"},
      {"a file, forced", {"new", root / "a file", "--force"}, 1, "is not a folder"},
      {"no parent", {"new", root / "missing/show"}, 1, "its parent " },
      {"a parent that is a file", {"new", root / "a file/show"}, 1, "is not a folder"},
      {"control bytes", {"new", root / "show\x1b]0;owned\x07"}, 1, "control characters is refused: "},
      {"a line feed", {"new", root / "two\nlines"}, 1, "control characters is refused: "},
      {"a Demo.exe there", {"new", root / "has a Demo.exe"}, 1, "already holds a show (Demo.exe)"},
      {"forced over a Demo.exe that is not the player", {"new", root / "has a Demo.exe", "--force"}, 1,
       "holds no SCREENS record, so it is not the player"},
      {"a banner in another letter case", {"new", root / "has a banner"}, 1, "already holds a show (BANNER.scp)"},
      {"a folder without write access", {"new", root / "read-only"}, 1, "cannot add files to ", "user"},
      {"... nor a new folder in it", {"new", root / "read-only/show"}, 1, "cannot make the folder ", "user"},
      {"a file size too small for Demo.exe", {"new", root / "small"}, 1, "File too large", "ulimit -f 100 && "},
      {"no folder", {"new"}, 2, "too few arguments"},
      {"two folders", {"new", root / "one", root / "two"}, 2, "too many arguments"},
      {"an option of another command", {"new", root / "show", "-o", "x"}, 2, "takes no option -o"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Ran ran = RunBuiltTool(c.words, c.before == "user" ? asUser : c.before);
    EXPECT_EQ(ran.status, c.status) << ran.err;
    EXPECT_EQ(ran.out, "");
    // Only a fragment is compared, since the full message can hold the path of the temporary
    // folder, which differs from run to run.
    EXPECT_NE(ran.err.find(c.says), std::string::npos) << ran.err;
    EXPECT_EQ(ran.err.rfind("slidekit new: ", 0), 0u) << ran.err;
    // The first line feed must also be the last character, so the message is exactly one line,
    // even when the refused name itself holds a line feed.
    EXPECT_EQ(ran.err.find('\n'), ran.err.size() - 1) << "one line: " << ran.err;
    // The escape byte from the refused name must not come back in the message, where a terminal
    // would act on it.
    EXPECT_EQ(ran.err.find('\x1b'), std::string::npos);
    // This sees the top level only, such as a leftover "small" or "show"; the insides of the
    // subfolders are checked after the loop.
    EXPECT_EQ(Entries(root.Path()), before) << "nothing made";
  }
  EXPECT_EQ(ReadAll(root / "a file"), "kept");
  EXPECT_EQ(ReadAll(root / "has a Demo.exe/Demo.exe"), "#!/bin/sh\necho not the player\n");
  EXPECT_EQ(Entries(root / "has a Demo.exe"), std::set<std::string>{"Demo.exe"});
  // A banner in another letter case counts as a show, so no second Banner.scp and no Demo.exe may
  // have been added beside it.
  EXPECT_EQ(Entries(root / "has a banner"), std::set<std::string>{"BANNER.scp"});
  EXPECT_TRUE(Entries(root / "read-only").empty());
}

}  // namespace
}  // namespace slidaroo
