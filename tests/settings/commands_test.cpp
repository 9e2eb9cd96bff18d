// The settings commands in-process, on the headless console as a stream of
// lines, over small Demo.exe fixtures in a fresh folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "runtime/error_trap.h"
#include "runtime/file_access.h"
#include "console/console.h"
#include "console/headless_backend.h"
#include "settings/settings_commands.h"
#include "support/pty_session.h"
#include "support/settings_messages.h"

namespace slidaroo {
namespace {

namespace fs = std::filesystem;
using testing::TemporaryFolder;

using testing::kLocate;
using testing::kOutOfRange;
using testing::kReadOnly;
using testing::kTitle;

// Stands in for the built program: both records among other bytes, a stray
// key without digits and a key in other letter case ahead of them.
const std::string kFixture = "\x7f" "ELF..TIMEOUTS..TimeOut999..TIMEOUT030....SCREENS009....";

// Binary mode keeps the bytes as they are. A file that does not open reads as an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fixture with one record rewritten.
std::string WithRecord(std::string bytes, const std::string& record, const std::string& replacement) {
  bytes.replace(bytes.find(record), record.size(), replacement);
  return bytes;
}

// Each test runs with a fresh folder as the current directory, because fixture and command both
// refer to Demo.exe by its bare name. The current directory, the open files and the error trap
// belong to the whole process, so they are put back after each test.
class SettingsCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetErrorTrap();
    previous_ = fs::current_path();
    fs::current_path(folder_.Path());
  }
  void TearDown() override {
    // The process leaves the folder here because folder_ is destroyed only after TearDown.
    fs::current_path(previous_);
    CloseAllFiles();
    ResetErrorTrap();
  }

  void PlaceFixture(const std::string& bytes, mode_t mode = 0755) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before its mode is changed.
    std::ofstream("Demo.exe", std::ios::binary) << bytes;
    // chmod sets the mode exactly, whereas a mode given at creation would be cut by the umask.
    ASSERT_EQ(::chmod("Demo.exe", mode), 0);
  }

  // Runs the command to its end; the stream text it wrote.
  std::string Run(const std::string& word, std::int16_t value) {
    StartConsole(backend_);
    // A command ends by throwing ProgramEnd, not by returning. The flag stays false if
    // SettingCommand returns or ends with another status; refusals and messages about a missing
    // file must end with 0 too.
    bool ended = false;
    try {
      SettingCommand(word, value);
    } catch (const ProgramEnd& end) {
      ended = end.status == 0;
    }
    EXPECT_TRUE(ended);
    EXPECT_FALSE(ErrorTrapInForce()) << "the trap is in force only while a setting is shown or changed";
    return backend_.StreamText();
  }

  // Every text written with its colours, "<attribute in hex>text", and "|"
  // for each line end.
  std::string Transcript() const {
    std::string out;
    for (const auto& e : backend_.Events()) {
      // Other console events are left out, so a transcript holds just text, its colours and its
      // line ends.
      if (e.op != ConsoleOp::WriteText && e.op != ConsoleOp::WriteNumber) continue;
      char colours[8];
      std::snprintf(colours, sizeof colours, "<%02X>", e.attribute);
      out += colours + e.text + (e.a ? "|" : "");
    }
    return out;
  }

  TemporaryFolder folder_;
  fs::path previous_;
  HeadlessBackend backend_{HeadlessBackend::Options{.stream = true}};
};

struct CommandCase {
  const char* name;
  std::string word;
  // 0 asks to show the setting. Other values ask for a change, which is accepted from 1 to 999,
  // what three digits can store.
  std::int16_t value;
  std::string fixture;  // empty: no Demo.exe
  // Also the mode expected afterwards; unused when there is no fixture.
  mode_t mode;
  std::string output;       // after the title line
  std::string fileAfter;    // the fixture's bytes afterwards
  std::uint8_t colours;     // the colours left in effect
};

TEST_F(SettingsCommands, ShowChangeAndEveryMessageToTheByte) {
  // A record is the key followed by exactly three digits, so 45 is stored as 045 and the file
  // keeps its length.
  const std::string changed45 = WithRecord(kFixture, "TIMEOUT030", "TIMEOUT045");
  // The search must pass over TIMEOUTS, which has no digits after the key, and TimeOut999, whose
  // case differs, to reach TIMEOUT030. The number is shown without its leading zeros. A file with
  // no such record gives the title line alone and leaves 0x0B, the colour that line ended in.
  const std::vector<CommandCase> cases = {
      {"show the timeout", "TIMEOUT", 0, kFixture, 0755, "Current TIMEOUT setting is 30 \n", kFixture, 0x0F},
      {"show the screens", "SCREENS", 0, kFixture, 0755, "Current SCREENS setting is 9 \n", kFixture, 0x0F},
      {"change the timeout", "TIMEOUT", 45, kFixture, 0755,
       "Current TIMEOUT setting is 30 . . . changed to 45 \n", changed45, 0x0F},
      {"change to the highest storable", "SCREENS", 999, kFixture, 0755,
       "Current SCREENS setting is 9 . . . changed to 999 \n", WithRecord(kFixture, "SCREENS009", "SCREENS999"), 0x0F},
      {"change to 1", "SCREENS", 1, kFixture, 0755, "Current SCREENS setting is 9 . . . changed to 1 \n",
       WithRecord(kFixture, "SCREENS009", "SCREENS001"), 0x0F},
      {"a word typed in lower case", "timeout", 7, kFixture, 0755,
       "Current TIMEOUT setting is 30 . . . changed to 7 \n", WithRecord(kFixture, "TIMEOUT030", "TIMEOUT007"), 0x0F},
      {"1000 is refused", "SCREENS", 1000, kFixture, 0755, kOutOfRange, kFixture, 0x0E},
      {"1500 is refused", "SCREENS", 1500, kFixture, 0755, kOutOfRange, kFixture, 0x0E},
      {"a negative value is refused", "TIMEOUT", -1, kFixture, 0755, kOutOfRange, kFixture, 0x0E},
      {"the lowest value is refused", "TIMEOUT", -32768, kFixture, 0755, kOutOfRange, kFixture, 0x0E},
      {"no Demo.exe: show", "TIMEOUT", 0, "", 0, kLocate, "", 0x0E},
      {"no Demo.exe: change", "SCREENS", 5, "", 0, kLocate, "", 0x0E},
      {"a read-only Demo.exe shows its setting", "TIMEOUT", 0, kFixture, 0444, "Current TIMEOUT setting is 30 \n",
       kFixture, 0x0F},
      {"a read-only Demo.exe is not changed", "TIMEOUT", 45, kFixture, 0444, kReadOnly, kFixture, 0x0E},
      {"a Demo.exe without the key", "SCREENS", 0, "..TIMEOUT030..SCREENS..", 0755, "", "..TIMEOUT030..SCREENS..",
       0x0B},
      {"a Demo.exe without the key is not changed", "SCREENS", 4, "..TIMEOUT030..", 0755, "", "..TIMEOUT030..",
       0x0B},
      {"an unknown word", "FOO", 0, kFixture, 0755, "I don't understand the command {FOO}.  Try DEMO HELP.\n",
       kFixture, 0x0E},
      {"an unknown word with a value", "TIMEOUT=45", 7, kFixture, 0755,
       "I don't understand the command {TIMEOUT=45}.  Try DEMO HELP.\n", kFixture, 0x0E},
      {"a key's prefix is no key", "TIMEOU", 0, kFixture, 0755,
       "I don't understand the command {TIMEOU}.  Try DEMO HELP.\n", kFixture, 0x0E},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The file of the case before may be read-only, which could keep PlaceFixture from opening it,
    // and the cases without a fixture need it gone.
    fs::remove("Demo.exe");
    if (!c.fixture.empty()) PlaceFixture(c.fixture, c.mode);
    // A new backend for each case keeps the text of earlier runs out of the comparison.
    backend_ = HeadlessBackend(HeadlessBackend::Options{.stream = true});
    EXPECT_EQ(Run(c.word, c.value), kTitle + c.output);
    // The colour left in effect need not be that of the last text: a change writes the new number
    // in 0E but leaves 0F.
    EXPECT_EQ(ConsoleAttribute(), c.colours);
    if (!c.fixture.empty()) {
      EXPECT_EQ(ReadAll("Demo.exe"), c.fileAfter);
      struct stat st {};
      ASSERT_EQ(::stat("Demo.exe", &st), 0);
      // The mask drops the file type and keeps the permission bits. A change must leave them as
      // they were, although it goes through a rename.
      EXPECT_EQ(st.st_mode & 07777, c.mode);
    }
    // Demo.exe has to be the only entry, so a change must not leave a working copy beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), c.fixture.empty() ? 0 : 1) << "no file left behind";
  }
}

TEST_F(SettingsCommands, WritesInTheirColours) {
  PlaceFixture(kFixture);
  Run("TIMEOUT", 45);
  EXPECT_EQ(Transcript(),
            "<1F> Tovik <1F>Slidaroo<1F> v<1F>1.00<1F> <0B> working . . . |"
            "<0A>Current <0A>TIMEOUT<0A> setting is<0F> 30 <0A>. . . changed to<0E> 45 |");

  // Without a new backend the events of the first run would still stand in the second transcript.
  backend_ = HeadlessBackend(HeadlessBackend::Options{.stream = true});
  fs::remove("Demo.exe");
  Run("SCREENS", 0);
  EXPECT_EQ(Transcript(),
            "<1F> Tovik <1F>Slidaroo<1F> v<1F>1.00<1F> <0B> working . . . |"
            "<0E>Tovik Slidaroo was not able to locate DEMO.exe.  Please change|"
            "<0E>to the correct directory and try your command again.|");
}

TEST_F(SettingsCommands, AFailedRewriteSaysSoBelowTheStoredValueAndChangesNothing) {
  PlaceFixture(kFixture);
  const FileSystemCalls saved = FileCalls();
  // The stub fails the way the real call does, with -1 and errno set. Demo.exe keeps its old bytes
  // because a change takes effect only through this rename.
  FileCalls().rename = [](const char*, const char*) {
    errno = EIO;
    return -1;
  };
  const std::string output = Run("TIMEOUT", 45);
  FileCalls() = saved;
  // The line ends right after the stored value: ". . . changed to" must not appear for a change
  // that did not happen.
  EXPECT_EQ(output, kTitle + std::string("Current TIMEOUT setting is 30 \n") + kReadOnly);
  EXPECT_EQ(ReadAll("Demo.exe"), kFixture);
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

TEST_F(SettingsCommands, AnUnreadableWindowStopsTheChange) {
  // The record sits in the second window; the first cannot be read.
  std::string bytes(6000, '.');
  // The record takes bytes 5500 to 5509, past the first window of 5000 bytes, so the search can
  // find it without that window.
  bytes.replace(5500, 10, "TIMEOUT030");
  PlaceFixture(bytes);
  const FileSystemCalls saved = FileCalls();
  FileCalls().pread = [&saved](int fd, void* b, std::size_t n, off_t o) {
    // Only the full read at offset 0 fails; the others go to the real call. The setting is
    // therefore still found and shown, but the change is refused and the file stays as it was.
    if (o == 0 && n == 5000) {
      errno = EIO;
      return ssize_t{-1};
    }
    return saved.pread(fd, b, n, o);
  };
  const std::string output = Run("TIMEOUT", 45);
  // The stub holds a reference to saved, so the real calls must be back before saved goes out of
  // scope.
  FileCalls() = saved;
  EXPECT_EQ(output, kTitle + std::string("Current TIMEOUT setting is 30 \n") + kReadOnly);
  EXPECT_EQ(ReadAll("Demo.exe"), bytes);
}

TEST_F(SettingsCommands, ADirectoryNamedDemoExeIsNotLocated) {
  fs::create_directory("Demo.exe");
  // A folder of that name gets the same answer as a missing file, even when a change is asked for.
  EXPECT_EQ(Run("TIMEOUT", 45), kTitle + std::string(kLocate));
  EXPECT_TRUE(fs::is_directory("Demo.exe"));
}


// A signal that asks for the end while the search goes through a large file
// ends the run between two windows, with the title line already written and
// nothing shown or changed.
TEST_F(SettingsCommands, AnEndAskedForDuringTheSearchEndsItBetweenWindows) {
  std::string bytes(60'000, '.');
  // With the record in the last ten bytes, the search must go through many windows before it could
  // find anything.
  bytes.replace(bytes.size() - 10, 10, "TIMEOUT030");
  // Showing and changing must both stop at the same point of the search.
  for (const std::int16_t value : {0, 45}) {
    SCOPED_TRACE(value);
    PlaceFixture(bytes);
    // Checks are counted from 0 here, so a setting of 3 ends the run at its fourth check, the 4
    // expected below. The run has its own backend and its own catch because Run accepts only
    // status 0.
    HeadlessBackend backend(HeadlessBackend::Options{.stream = true, .endAtCheck = 3});
    StartConsole(backend);
    // -1 stays if the command returns without ending the program, so that cannot pass for a
    // status.
    int status = -1;
    try {
      SettingCommand("TIMEOUT", value);
    } catch (const ProgramEnd& end) {
      status = end.status;
    }
    EXPECT_EQ(status, 130);
    EXPECT_EQ(backend.EndChecks(), 4) << "asked between windows, and the run ended at the one that said so";
    EXPECT_EQ(backend.StreamText(), kTitle);
    EXPECT_EQ(ReadAll("Demo.exe"), bytes);
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
    // TearDown comes only after both passes, so the files and the trap are reset here to keep the
    // interrupted first pass from affecting the second.
    CloseAllFiles();
    ResetErrorTrap();
  }
}

}  // namespace
}  // namespace slidaroo
