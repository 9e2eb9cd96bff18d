// slidekit settings: the two settings of a show's Demo.exe shown and changed
// through the player's own settings commands, with a status for each outcome
// and nothing changed on any refusal.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/command_table.h"
#include "kit/player_settings.h"
#include "kit/show_timeline.h"
#include "support/pty_session.h"

namespace slidaroo {
namespace {

namespace fs = std::filesystem;
using slidekit::RunTool;
using slidekit::ToolIo;
using testing::TemporaryFolder;

// A file that cannot be opened gives an empty string, not a failure, so a caller that must tell
// the two apart has to check for the file itself.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Ran {
  int status;
  std::string out, err;
};

// Runs the command inside the test process through RunTool. The words come by value, so putting
// "settings" in front leaves the caller's list alone, and a fresh ToolIo per call means out and
// err hold this run's text only.
Ran Settings(std::vector<std::string> words) {
  words.insert(words.begin(), "settings");
  ToolIo io;
  const int status = RunTool(words, io);
  return {status, io.out, io.err};
}

// A folder with a copy of the built player.
class ToolSettings : public ::testing::Test {
 protected:
  // The fixture is built anew for each test, so a changed or deleted Demo.exe reaches neither
  // another test nor the built player.
  void SetUp() override { fs::copy_file(SLIDAROO_DEMO_EXE, folder_ / "Demo.exe"); }
  std::string Demo() const { return folder_ / "Demo.exe"; }
  TemporaryFolder folder_;
};

TEST_F(ToolSettings, ShowsBothAndChangesThemAsThePlayerStoresThem) {
  EXPECT_EQ(Settings({folder_.Path()}).out, "TIMEOUT 30\nSCREENS 9\n");
  // The names are taken in either letter case and reported in capitals, in the order given:
  // SCREENS first here, though the plain listing puts TIMEOUT first.
  const Ran changed = Settings({folder_.Path(), "screens", "3", "TIMEOUT", "5"});
  EXPECT_EQ(changed.status, 0) << changed.err;
  EXPECT_EQ(changed.out, "SCREENS 3 (was 9)\nTIMEOUT 5 (was 30)\n");
  EXPECT_EQ(changed.err, "");
  // The records the player itself reads at its start.
  const slidekit::ShowSettings stored = slidekit::ReadExecutableSettings(Demo());
  EXPECT_EQ(stored.timeoutSeconds, 5);
  EXPECT_EQ(stored.lastScreenNumber, 3);
  EXPECT_EQ(Settings({folder_.Path()}).out, "TIMEOUT 5\nSCREENS 3\n");
  // Still the player, still executable, and nothing left beside it.
  struct stat st {};
  ASSERT_EQ(::stat(Demo().c_str(), &st), 0);
  // Mask 0111 picks the execute bits of owner, group and others; all three must have survived the
  // change.
  EXPECT_EQ(st.st_mode & 0111, 0111u);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_.Path()), fs::directory_iterator()), 1);
  // 999 and 1 are the ends of the accepted range. TIMEOUT still being 5 on the next line shows
  // that changing SCREENS alone left it untouched.
  EXPECT_EQ(Settings({folder_.Path(), "SCREENS", "999"}).out, "SCREENS 999 (was 3)\n");
  EXPECT_EQ(Settings({folder_.Path(), "TIMEOUT", "1"}).out, "TIMEOUT 1 (was 5)\n");
}

TEST_F(ToolSettings, RefusesWithStatusOneInOneLineAndChangesNothing) {
  const std::string notThePlayer = "#!/bin/sh\necho a Demo.exe that is not the player\n";
  struct Case {
    const char* name;
    std::vector<std::string> words;  // after the folder
    std::string demo;                // "player", "none", "folder", or the bytes of Demo.exe
    // Octal permission bits for Demo.exe; the "none" and "folder" cases do not use them.
    mode_t mode;
    std::string says;
  };
  // The bytes compared after each run catch a half-applied change: "SCREENS 3 TIMEOUT 1000" has a
  // good first pair, and "xxTIMEOUT030xx" has a record for the first setting but none for the
  // second. 70000 cut to 16 bits would be 4464, yet the message must quote the number as typed.
  const std::vector<Case> cases = {
      {"0 cannot be stored", {"SCREENS", "0"}, "player", 0755, "SCREENS 0 refused: Demo.exe stores values from 1 to 999 only"},
      {"1000 cannot be stored", {"TIMEOUT", "1000"}, "player", 0755, "TIMEOUT 1000 refused"},
      {"a number past 16 bits", {"TIMEOUT", "70000"}, "player", 0755, "TIMEOUT 70000 refused"},
      {"a number past 64 bits", {"SCREENS", "99999999999999999999"}, "player", 0755, "SCREENS 99999999999999999999 refused"},
      {"one value out of range stops both", {"SCREENS", "3", "TIMEOUT", "1000"}, "player", 0755, "TIMEOUT 1000 refused"},
      {"no Demo.exe", {}, "none", 0, "no Demo.exe in "},
      {"no Demo.exe to change", {"SCREENS", "3"}, "none", 0, "no Demo.exe in "},
      {"a folder named Demo.exe", {"SCREENS", "3"}, "folder", 0, "Demo.exe cannot be opened (not a file)"},
      {"a Demo.exe that is not the player", {}, notThePlayer, 0755, "holds no TIMEOUT record, so it is not the player"},
      {"... nor changed", {"SCREENS", "3"}, notThePlayer, 0755, "holds no SCREENS record, so it is not the player"},
      {"one record only", {"TIMEOUT", "4", "SCREENS", "3"}, "xxTIMEOUT030xx", 0755, "holds no SCREENS record"},
      {"a read-only Demo.exe", {"SCREENS", "3"}, "player", 0555, "Demo.exe is marked read-only: nothing was changed"},
  };
  const std::string player = ReadAll(SLIDAROO_DEMO_EXE);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears whatever the case before left, be it a file, a folder or nothing, and on the first
    // pass the copy made by SetUp.
    fs::remove_all(Demo());
    std::string before;
    if (c.demo == "folder") {
      fs::create_directory(Demo());
    } else if (c.demo != "none") {
      before = c.demo == "player" ? player : c.demo;
      // The unnamed stream closes at the end of the statement, so the bytes are on file before the
      // mode is set and the tool runs. The mode comes last because 0555 would bar an ordinary user
      // from opening the file for writing.
      std::ofstream(Demo(), std::ios::binary) << before;
      ASSERT_EQ(::chmod(Demo().c_str(), c.mode), 0);
    }
    std::vector<std::string> words = c.words;
    words.insert(words.begin(), folder_.Path());
    const Ran ran = Settings(words);
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.out, "");
    EXPECT_NE(ran.err.find(c.says), std::string::npos) << ran.err;
    EXPECT_EQ(ran.err.rfind("slidekit settings: ", 0), 0u) << ran.err;
    // The first newline must also be the last character. An empty err would pass this alone, since
    // npos equals 0 - 1 in size_t; the prefix check before it rules that out.
    EXPECT_EQ(ran.err.find('\n'), ran.err.size() - 1) << "one line: " << ran.err;
    // Empty for "none" and "folder", where there are no bytes to compare.
    if (!before.empty()) {
      EXPECT_EQ(ReadAll(Demo()), before);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_.Path()), fs::directory_iterator()),
              c.demo == "none" ? 0 : 1)
        << "nothing left beside it";
  }
}

TEST_F(ToolSettings, AWrongCommandLineIsAUsageErrorAndLooksAtNoFile) {
  const std::string player = ReadAll(Demo());
  // "screens" after "SCREENS" counts as the same setting given twice. The /nonexistent case ends
  // with 2 rather than 1, so the bad value is found before the folder is looked at.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {folder_.Path(), "FOO", "3"},
      {folder_.Path(), "SCREENS"},
      {folder_.Path(), "SCREENS", "three"},
      {folder_.Path(), "SCREENS", "3.5"},
      {folder_.Path(), "SCREENS", "3", "screens", "4"},
      {folder_.Path(), "SCREENS", "3", "TIMEOUT", "4", "SCREENS"},
      {folder_.Path(), "SCREENS", "3", "--force"},
      {"/nonexistent", "SCREENS", "x"},
  };
  for (const auto& words : cases) {
    SCOPED_TRACE(::testing::PrintToString(words));
    const Ran ran = Settings(words);
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.out, "");
    EXPECT_NE(ran.err.find("(try slidekit settings --help)"), std::string::npos) << ran.err;
    EXPECT_EQ(ran.err.find('\n'), ran.err.size() - 1) << ran.err;
  }
  // One comparison after all the cases is enough: a valid "SCREENS 3" applied by any of them would
  // show here.
  EXPECT_EQ(ReadAll(Demo()), player);
}

TEST_F(ToolSettings, AFolderThatIsNoneIsRefusedAndItsNameShownEscaped) {
  // A missing path, a regular file and a name with control bytes. Printed raw, ESC ]0; up to BEL
  // would set the title of the user's terminal window.
  for (const std::string& folder : {std::string("/nonexistent/show"), Demo(), folder_.Path() + "/\x1b]0;title\x07"}) {
    SCOPED_TRACE(folder);
    const Ran ran = Settings({folder, "SCREENS", "3"});
    EXPECT_EQ(ran.status, 1);
    EXPECT_NE(ran.err.find("is not a folder"), std::string::npos) << ran.err;
    EXPECT_EQ(ran.err.find('\x1b'), std::string::npos);
    EXPECT_EQ(ran.err.find('\x07'), std::string::npos);
  }
  // ESC is shown as \e and BEL as \x07, here also when the settings are only to be listed.
  EXPECT_NE(Settings({folder_.Path() + "/\x1b]0;title\x07"}).err.find("\\e]0;title\\x07"), std::string::npos);
}

// What record does after saving screens into a folder: SCREENS follows the
// highest screen there, upward only, and only in a folder with a Demo.exe.
TEST_F(ToolSettings, ScreensAddedToAShowRaiseItsScreensSetting) {
  // Starting from 2 puts screen 1 below the setting and screen 12 above it.
  ASSERT_EQ(Settings({folder_.Path(), "SCREENS", "2"}).status, 0);
  // Reads Demo.exe again at each call, so it reports what is stored, not what the call claimed.
  const auto screens = [&] { return slidekit::ReadExecutableSettings(Demo()).lastScreenNumber; };
  const auto touch = [&](const std::string& name) { std::ofstream(folder_ / name) << std::string(4000, 'x'); };
  // Starts as true so that the first check proves the call sets it to false itself.
  bool raised = true;
  touch("s1.scp");
  EXPECT_EQ(slidekit::RaiseScreensToHighest(folder_.Path(), raised), "");  // 1 is below 2: left alone
  EXPECT_FALSE(raised);
  EXPECT_EQ(screens(), 2);
  touch("S12.SCP");  // found in any letter case, as the player finds it
  EXPECT_EQ(slidekit::RaiseScreensToHighest(folder_.Path(), raised),
            "SCREENS of " + Demo() + " raised from 2 to 12, so the show plays every screen there");
  EXPECT_TRUE(raised);
  EXPECT_EQ(screens(), 12);
  // A Demo.exe that cannot be rewritten: told, nothing changed.
  touch("s13.scp");
  // Screen 13 is above 12, so a raise is due and only the missing write permission stops it.
  ASSERT_EQ(::chmod(Demo().c_str(), 0555), 0);
  const std::string refused = slidekit::RaiseScreensToHighest(folder_.Path(), raised);
  EXPECT_FALSE(raised);
  EXPECT_EQ(refused.rfind("SCREENS was left at 12, so screens above it do not play: ", 0), 0u) << refused;
  EXPECT_EQ(screens(), 12);
  // No Demo.exe: nothing to do.
  TemporaryFolder bare;
  // With a screen in the folder, the empty answer comes from the absent Demo.exe and not from a
  // lack of screens.
  std::ofstream(bare / "s4.scp") << std::string(4000, 'x');
  EXPECT_EQ(slidekit::RaiseScreensToHighest(bare.Path(), raised), "");
  EXPECT_FALSE(raised);
}

}  // namespace
}  // namespace slidaroo
