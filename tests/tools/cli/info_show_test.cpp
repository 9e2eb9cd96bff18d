// slidekit info DIR and the exports read a show as the player plays it: the
// settings of its Demo.exe (else the template's), each screen in the order it
// plays, what is passed over, and how it ends, which is checked against the
// player's own run of the same folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/command_table.h"
#include "kit/player_settings.h"
#include "kit/show_folder.h"
#include "kit/show_timeline.h"
#include "kit/template_files.h"
#include "kit/tool_files.h"
#include "support/pty_session.h"

namespace slidaroo {
namespace {

namespace fs = std::filesystem;
using slidekit::RunTool;
using slidekit::ToolIo;
using testing::TemporaryFolder;

// Builds small show folders and compares what the tool prints and returns with what those folders
// hold. Commands run inside the test process with their two output streams captured, so messages
// can be compared whole. The screens are filler bytes, because the reports tested here depend on
// file names and lengths. Where a Demo.exe is wanted, the real player is copied in and its stored
// settings are changed before the tool reads the folder. The expected ending is also held against
// a playback of the same folder, and the last test asks the folder functions directly.
struct Ran {
  int status;
  std::string out, err;
};

// Starts from a fresh ToolIo, so text from an earlier command cannot leak into a later comparison.
Ran Tool(const std::vector<std::string>& words) {
  ToolIo io;
  const int status = RunTool(words, io);
  return {status, io.out, io.err};
}

// The stream is a temporary that closes at the end of the statement, so the file is complete
// before the tool reads it.
void Place(const TemporaryFolder& folder, const std::string& name, std::size_t length = 4000) {
  std::ofstream(folder / name, std::ios::binary) << std::string(length, 'A');
}

// A copy of the player with these settings, set by its own commands.
void PlacePlayer(const TemporaryFolder& folder, int screens, int timeout = 1) {
  // Overwriting lets a test call this twice on one folder, as the export test does with SCREENS 2
  // and then 3; the second call starts again from an unchanged player.
  fs::copy_file(SLIDAROO_DEMO_EXE, folder / "Demo.exe", fs::copy_options::overwrite_existing);
  // A failed ASSERT leaves this helper but not the test that called it, which would go on with a
  // player that is not fully set.
  ASSERT_EQ(slidekit::ChangeStoredSetting(folder.Path(), "SCREENS", screens).outcome, slidekit::SettingOutcome::Changed);
  ASSERT_EQ(slidekit::ChangeStoredSetting(folder.Path(), "TIMEOUT", timeout).outcome, slidekit::SettingOutcome::Changed);
}

// How the player's own run of the folder ends, left alone.
bool PlayerEndsOnSuccess(const std::string& folder) {
  // The last update of the timeline is the screen as the player leaves it, which is where its
  // closing report stands.
  const slidekit::ShowTimeline timeline = slidekit::PlayShow(folder, slidekit::ReadShowSettings(folder));
  std::string screen;
  // The rows are joined without line breaks, so a report is found wherever it stands within a row.
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) screen += static_cast<char>(timeline.updates.back().video.Character(r, c));
  if (screen.find("Tovik Slidaroo 1.00 completed successfully.") != std::string::npos) return true;
  // A screen with neither report fails here, so an unknown ending is not quietly taken for the
  // failure report.
  EXPECT_NE(screen.find("Tovik Slidaroo 1.00 unable to proceed."), std::string::npos) << screen;
  return false;
}

// Holds three things together for a folder: the printed ending, the exit status and the end of the
// player's run. A change to one of them alone makes a case fail.
TEST(ToolInfoShow, TellsHowTheShowEndsAsThePlayerEndsIt) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::size_t>> screens;
    int screensSetting;
    std::string ending;   // the last line
    std::vector<std::string> lines;  // some of the lines before
  };
  // The hint names the highest screen present, not the highest one below the setting. With s0, s1
  // and s3 there and SCREENS 2, the show fails for want of s2.scp, and the advice is SCREENS 3.
  const std::vector<Case> cases = {
      {"all there", {{"Banner.scp", 4000}, {"s0.scp", 4000}, {"s1.scp", 2408}}, 1, "  ends on the success report",
       {"  Banner.scp: 4000 bytes, format C, a raw capture of the whole screen",
        "  s1.scp: 2408 bytes, format L, a window of rows 11-20, columns 20-79 (10 x 60) with a colour and a "
        "monochrome half"}},
      {"the banner and a screen between missing", {{"s0.scp", 4000}, {"s2.scp", 4000}}, 2,
       "  ends on the success report", {"  Banner.scp: missing, passed over", "  s1.scp: missing, passed over"}},
      {"names in other letter cases", {{"BANNER.SCP", 4000}, {"S0.scp", 4000}, {"s1.SCP", 8008}}, 1,
       "  ends on the success report", {"  BANNER.SCP: 4000 bytes, format C, a raw capture of the whole screen"}},
      {"the last missing", {{"s0.scp", 4000}, {"s1.scp", 4000}}, 4,
       "  ends on the failure report: its last screen, s4.scp (SCREENS 4 of its Demo.exe), is missing "
       "(slidekit settings FOLDER SCREENS 1 plays to s1.scp)",
       {"  s2.scp to s4.scp: missing, passed over"}},
      {"the last missing though a higher one is there", {{"s0.scp", 4000}, {"s1.scp", 4000}, {"s3.scp", 4000}}, 2,
       "  ends on the failure report: its last screen, s2.scp (SCREENS 2 of its Demo.exe), is missing "
       "(slidekit settings FOLDER SCREENS 3 plays to s3.scp)",
       {"  not played, above SCREENS 2: s3.scp"}},
      {"a screen of no format", {{"s0.scp", 4000}, {"s1.scp", 1000}, {"s2.scp", 4000}}, 2,
       "  stops at s1.scp on the failure report: its length is no screen file format's",
       {"  s1.scp: 1000 bytes, no screen file format (4000, 8008, 6408, 3528, 2648 or 2408 bytes)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    for (const auto& [name, length] : c.screens) Place(folder, name, length);
    PlacePlayer(folder, c.screensSetting);
    const Ran info = Tool({"info", folder.Path()});
    EXPECT_EQ(info.err, "");
    std::string ending = c.ending;
    // The temporary folder's path is known only now, so it takes the place of the 6 letters of
    // FOLDER. The endings without that word stay as they are.
    if (const std::size_t at = ending.find("FOLDER"); at != std::string::npos) ending.replace(at, 6, folder.Path());
    // Cuts out the last line. The output ends in a line feed, so the search starts one character
    // before it: in "a\nb\n", of size 4, it starts at 2, finds the line feed at 1 and leaves
    // "b\n".
    EXPECT_EQ(info.out.substr(info.out.rfind('\n', info.out.size() - 2) + 1), ending + "\n") << info.out;
    // Searching backwards from position 0 can match only at the start, so this asks that the
    // output begins with the heading.
    EXPECT_EQ(info.out.rfind(folder.Path() + ": a show, as its Demo.exe is set: TIMEOUT 1 (seconds a screen), SCREENS " +
                                 std::to_string(c.screensSetting) + " (the highest screen played)\n",
                             0),
              0u)
        << info.out;
    for (const std::string& line : c.lines) EXPECT_NE(info.out.find(line + "\n"), std::string::npos) << line << " in\n" << info.out;
    // One flag serves both checks below: a show that ends on the success report must give status 0
    // and must also succeed when played.
    const bool success = ending == "  ends on the success report";
    EXPECT_EQ(info.status, success ? 0 : 1);
    EXPECT_EQ(PlayerEndsOnSuccess(folder.Path()), success) << "as the player plays it";
  }
}

TEST(ToolInfoShow, AFolderWithoutDemoExeIsReadWithTheTemplatesSettingsAndTheExportsWarn) {
  TemporaryFolder folder;
  // The highest screen here is s2.scp, which is where the "SCREENS 2" in the advice below comes
  // from.
  for (const char* name : {"Banner.scp", "s0.scp", "s1.scp", "s2.scp"}) Place(folder, name);
  // The template beside the tests' program, if any, else the records as
  // built, which the template holds too.
  const std::optional<std::string> found = slidekit::FindTemplate();
  const slidekit::ShowSettings built = slidekit::ReadExecutableSettings(found.value_or(SLIDAROO_DEMO_EXE));
  // The template must ask for a screen above s2.scp, or the show would be complete and there would
  // be no warning to test.
  ASSERT_GT(built.lastScreenNumber, 2);
  const std::string last = "s" + std::to_string(built.lastScreenNumber) + ".scp";
  const Ran info = Tool({"info", folder.Path()});
  EXPECT_EQ(info.status, 1);
  EXPECT_NE(info.out.find(found ? ": a show with no Demo.exe, so as the template " + *found + " is set: "
                                : ": a show with no Demo.exe, and no template found, so as the player is built: "),
            std::string::npos)
      << info.out;
  EXPECT_NE(info.out.find("  ends on the failure report: its last screen, " + last), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("(slidekit new " + folder.Path() + " --force adds a Demo.exe with SCREENS 2)"),
            std::string::npos)
      << info.out;

  const std::string warning = "warning: the show would end on the failure report: its last screen, " + last + " (SCREENS " +
                              std::to_string(built.lastScreenNumber) + " of the template, as " + folder.Path() +
                              " has no Demo.exe), is missing (slidekit new " + folder.Path() +
                              " --force adds a Demo.exe with SCREENS 2)\n";
  for (const std::string command : {"cast", "gif", "html"}) {
    SCOPED_TRACE(command);
    // The timeout is given but the number of screens is not, so the last screen still comes from
    // the template and the warning is due.
    std::vector<std::string> words = {command, folder.Path(), "-o", folder / ("show." + command), "--timeout", "1"};
    if (command == "gif") words.insert(words.end(), {"--scale", "1"});
    const Ran exported = Tool(words);
    // The warning does not make the export fail: the status stays 0.
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.err, "slidekit " + command + ": " + warning);
    // Told to play to the highest screen there, it says nothing.
    words.insert(words.end(), {"--screens", "2", "--force"});
    // The file from the first export is still there, hence --force.
    EXPECT_EQ(Tool(words).err, "");
    // Told a screen that is not there, it says how to play to the last one.
    words.back() = "--force";
    words.insert(words.end(), {"--screens", "5"});
    // The words now hold --screens twice, 2 and then 5, and the expected text shows that the later
    // one counts. The advice names --screens too, since the number came from the command line and
    // not from a Demo.exe.
    EXPECT_EQ(Tool(words).err, "slidekit " + command +
                                   ": warning: the show would end on the failure report: its last screen, s5.scp "
                                   "(--screens 5), is missing (--screens 2 plays to s2.scp)\n");
  }
  // With the folder's own Demo.exe set right, no warning; set wrong, the fix is its settings.
  PlacePlayer(folder, 2);
  EXPECT_EQ(Tool({"cast", folder.Path(), "-o", folder / "right.cast"}).err, "");
  PlacePlayer(folder, 3);
  EXPECT_NE(Tool({"cast", folder.Path(), "-o", folder / "wrong.cast"}).err.find("(slidekit settings " + folder.Path() + " SCREENS 2 plays to s2.scp)"), std::string::npos);
}

TEST(ToolInfoShow, SaysWhatItCannotReadAndGoesOn) {
  TemporaryFolder folder;
  std::ofstream(folder / "Demo.exe") << "not the player";
  Place(folder, "s0.scp");
  // The folder that cannot be read comes first, so the line for s0.scp proves that the tool went
  // on after the error.
  const Ran info = Tool({"info", folder.Path(), folder / "s0.scp"});
  EXPECT_EQ(info.status, 1);
  EXPECT_EQ(info.err, "slidekit info: " + folder.Path() + "/Demo.exe holds no TIMEOUT record, so it is not a Demo.exe\n");
  // Compared whole: the unreadable folder leaves nothing on standard output, and its message is on
  // the error stream alone.
  EXPECT_EQ(info.out, folder.Path() + "/s0.scp: 4000 bytes, format C, a raw capture of the whole screen; plays as screen 0 "
                                      "(when SCREENS is 0 or more)\n");
}

TEST(ToolShowFolder, KnowsThePlayersNamesAndTheHighestScreen) {
  // Letter case and a leading folder do not matter, but the number must be written plainly:
  // s07.scp and s1000.scp have no place, while s999.scp has.
  const std::vector<std::pair<std::string, std::optional<int>>> names = {
      {"Banner.scp", slidekit::kBannerPlace}, {"dir/BANNER.SCP", slidekit::kBannerPlace}, {"s0.scp", 0},
      {"S12.Scp", 12}, {"s999.scp", 999}, {"s1000.scp", std::nullopt}, {"s07.scp", std::nullopt},
      {"s.scp", std::nullopt}, {"s1.scp.bak", std::nullopt}, {"Demo.exe", std::nullopt}, {"t1.scp", std::nullopt},
  };
  for (const auto& [name, place] : names) EXPECT_EQ(slidekit::ShowPlace(name), place) << name;

  TemporaryFolder folder;
  EXPECT_EQ(slidekit::HighestScreen(folder.Path()), std::nullopt);
  Place(folder, "Banner.scp");
  Place(folder, "s07.scp");
  // The banner has a place but is no numbered screen, and s07.scp has no place, so there is still
  // no highest screen.
  EXPECT_EQ(slidekit::HighestScreen(folder.Path()), std::nullopt);
  Place(folder, "S3.SCP");
  Place(folder, "s1.scp");
  EXPECT_EQ(slidekit::HighestScreen(folder.Path()), 3);
  // The file is found by its number and returned as it is spelled in the folder, which matters
  // where file names are case-sensitive.
  EXPECT_EQ(slidekit::FindShowFile(folder.Path(), 3), folder / "S3.SCP");
  EXPECT_EQ(slidekit::FindShowFile(folder.Path(), 2), std::nullopt);
  // The expected order is that of the bytes, not of the screens: capital S sorts before small s,
  // so S3.SCP precedes s1.scp. s07.scp is left out.
  EXPECT_EQ(slidekit::ShowFilesIn(folder.Path()), (std::vector<std::string>{"Banner.scp", "S3.SCP", "s1.scp"}));
  // A folder that does not exist is an error, unlike an empty one, which has no highest screen.
  EXPECT_THROW(slidekit::HighestScreen(folder / "none"), slidekit::ToolError);
}

}  // namespace
}  // namespace slidaroo
