// `slidekit record` in a pseudo-terminal driven by the test: a scripted
// program paints three screens, the key saves each, every cell is right, the
// program never sees the key, --every saves on its own, files already there
// are never overwritten, the terminal is handed back as it was, and a tmux
// server the test started is left untouched.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>

#include "support/outside_programs.h"
#include "support/playback_test_support.h"
#include "support/painted_screens.h"
#include "support/pty_session.h"
#include "support/tmux_server.h"
#include "capture/screen_recorder.h"
#include "cli/command_table.h"
#include "kit/show_timeline.h"

namespace slidaroo {
namespace {

using namespace playback_testing;
using testing::PaintedScreen;
using testing::PaintingScript;
using testing::PtyOptions;
using testing::PtySession;
using testing::TmuxServer;

const std::string kSlidekit = std::string(SLIDAROO_BINARY_DIR) + "/slidekit";
constexpr std::string_view kF12 = "\x1b[24~";

bool Exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// Pumps the session until the file is there.
bool WaitForFile(PtySession& session, const std::string& path, double seconds = 30) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!Exists(path)) {
    if (std::chrono::steady_clock::now() > end) return false;
    session.Drain(0.02);
  }
  return true;
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void ExpectScreen(const Bytes& file, const slidekit::Image& expected, const std::string& what) {
  ASSERT_EQ(file.size(), 4000u) << what;
  int wrong = 0;
  for (int i = 0; i < 2000 && wrong < 5; ++i) {
    const std::size_t at = static_cast<std::size_t>(2 * i);
    if (file[at] != expected[at] || file[at + 1] != expected[at + 1]) {
      ++wrong;
      ADD_FAILURE() << what << ": row " << i / 80 << ", column " << i % 80 << " holds " << int(file[at]) << "/"
                    << int(file[at + 1]) << ", not " << int(expected[at]) << "/" << int(expected[at + 1]);
    }
  }
}

TEST(ToolRecord, SavesEachScreenAtTheKeyWithEveryCellAndLeavesTmuxAlone) {
  SLIDAROO_REQUIRE(TmuxServer::kNeeds);
  testing::TemporaryFolder folder;
  const std::string script = PaintingScript();
  WriteBytes(folder / "paint.sh", Bytes(script.begin(), script.end()));
  ASSERT_EQ(::mkdir((folder / "shots").c_str(), 0755), 0);

  // A tmux server of the test's own, as if the user worked in it.
  TmuxServer tmux;
  int status = 0;
  // A window named once, so that tmux's own renaming cannot change it meanwhile.
  tmux.Run({"new-session", "-d", "-s", "work", "-n", "editor", "-x", "90", "-y", "30", "printf 'untouched'; sleep 600"},
           &status);
  ASSERT_EQ(status, 0);
  const std::vector<std::vector<std::string>> looks = {
      {"list-sessions", "-F", "#{session_name} #{session_windows} #{session_attached} #{window_width}x#{window_height}"},
      {"list-clients"},
      {"list-windows", "-a", "-F", "#{window_id} #{window_name} #{window_panes}"},
      {"show-options", "-g"},
      {"capture-pane", "-e", "-p", "-t", "work"}};
  for (int wait = 0; wait < 3000 && tmux.Run({"capture-pane", "-p", "-t", "work"}).find("untouched") == std::string::npos;
       ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::vector<std::string> before;
  for (const auto& look : looks) before.push_back(tmux.Run(look));

  PtyOptions options;
  options.rows = 30;  // room for the recording's line below the screen
  options.extraEnvironment = {"TMUX=" + tmux.SocketPath().substr(0, tmux.SocketPath().size() - 1) + ",1,0"};
  PtySession session({kSlidekit, "record", "-o", folder / "shots", "--", "/bin/sh", folder / "paint.sh", folder.Path()},
                     options);
  for (int n = 1; n <= 3; ++n) {
    const std::string marker = "Screen " + std::to_string(n);
    ASSERT_TRUE(session.WaitForText(marker, 30)) << marker;
    session.Send(kF12);
    ASSERT_TRUE(WaitForFile(session, folder / ("shots/s" + std::to_string(n - 1) + ".scp"))) << marker;
    // The line below the screen tells what was saved.
    ASSERT_TRUE(session.WaitForText(std::to_string(n) + " saved", 30)) << session.Screen().RowText(25);
    session.Send("n\r");
  }
  const std::optional<int> exit = session.WaitForExit(30);
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(*exit, 0) << session.Output().substr(session.Output().size() > 2000 ? session.Output().size() - 2000 : 0);

  for (int n = 1; n <= 3; ++n)
    ExpectScreen(ReadFile(folder / ("shots/s" + std::to_string(n - 1) + ".scp")), PaintedScreen(n),
                 "screen " + std::to_string(n));
  EXPECT_FALSE(Exists(folder / "shots/s3.scp"));
  // The program got the lines typed, and nothing of the key.
  const Bytes keys = ReadFile(folder / "keys.log");
  EXPECT_EQ(std::string(keys.begin(), keys.end()), "n\nn\nn\n");

  // The terminal is back as it was: line mode with echo, the cursor shown, the
  // main screen with the hint, and then the list of what was saved.
  EXPECT_TRUE(session.InLineModeWithEcho());
  EXPECT_TRUE(session.Screen().CursorVisible());
  EXPECT_TRUE(session.Screen().Contains("slidekit record: F12 saves the screen as the next sN.scp in"));
  EXPECT_TRUE(session.Screen().Contains("slidekit record: saved 3 screens: " + folder / "shots/s0.scp"));
  EXPECT_FALSE(session.Screen().Contains("Screen 3"));
  EXPECT_EQ(session.Screen().Bells(), 0);  // the line below the screen told of each save

  std::vector<std::string> after;
  for (const auto& look : looks) after.push_back(tmux.Run(look));
  EXPECT_EQ(after, before);
}

TEST(ToolRecord, SavesEverySecondsAfterTheFilesAlreadyThere) {
  testing::TemporaryFolder folder;
  WriteBytes(folder / "s5.scp", Bytes(4000, 0x41));
  WriteBytes(folder / "S2.SCP", Bytes(4000, 0x42));
  PtySession session({kSlidekit, "record", "-o", folder.Path(), "--every", "0.2", "--", "/bin/sh", "-c",
                      "printf '\\033[44m\\033[2JWaiting'; sleep 600"});
  // A screen saved once the program has drawn (the timer does not wait for it).
  ASSERT_TRUE(session.WaitForText("Waiting", 30));
  const int next = std::max(7, slidekit::NextScreenNumber(folder.Path()));
  const std::string drawn = folder / ("s" + std::to_string(next) + ".scp");
  ASSERT_TRUE(WaitForFile(session, drawn));
  session.Send("\x03");  // Ctrl-C, to the program: it ends, and the recording with it
  const std::optional<int> exit = session.WaitForExit(30);
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(*exit, 130);  // the program's status
  EXPECT_TRUE(session.Screen().Contains("slidekit record: saved "));
  EXPECT_TRUE(session.Screen().Contains("slidekit record: /bin/sh was ended by signal 2 (Interrupt)")) << session.Output();
  EXPECT_GT(session.Screen().Bells(), 0);  // no room below the screen: the bell tells of each save
  EXPECT_EQ(ReadFile(folder / "s5.scp"), Bytes(4000, 0x41));
  EXPECT_EQ(ReadFile(folder / "s6.scp").size(), 4000u);  // the first after the highest there
  const Bytes screen = ReadFile(drawn);
  ASSERT_EQ(screen.size(), 4000u);
  EXPECT_EQ(screen[0], 'W');
  EXPECT_EQ(screen[1], 0x17);
  EXPECT_EQ(screen[3999], 0x17);
}

TEST(ToolRecord, ScreensSavedIntoANewShowPlayAtOnce) {
  testing::TemporaryFolder parent;
  const std::string show = parent / "show";
  PtySession made({kSlidekit, "new", show});
  ASSERT_EQ(made.WaitForExit(30), std::optional<int>(0));
  ASSERT_EQ(slidekit::ReadExecutableSettings(show + "/Demo.exe").lastScreenNumber, 1);
  PtySession session({kSlidekit, "record", "-o", show, "--every", "0.2", "--", "/bin/sh", "-c",
                      "printf 'Recorded'; sleep 600"});
  ASSERT_TRUE(session.WaitForText("Recorded", 30));
  ASSERT_TRUE(WaitForFile(session, show + "/s2.scp"));
  session.Send("\x03");
  ASSERT_TRUE(session.WaitForExit(30).has_value());
  // SCREENS follows the highest screen saved, so the new show plays them all.
  const int highest = slidekit::NextScreenNumber(show) - 1;
  EXPECT_GE(highest, 2);
  EXPECT_EQ(slidekit::ReadExecutableSettings(show + "/Demo.exe").lastScreenNumber, highest);
}

TEST(ToolRecord, EndedBySignalHandsTheTerminalBackAndEndsTheProgram) {
  testing::TemporaryFolder folder;
  PtySession session({kSlidekit, "record", "-o", folder.Path(), "--", "/bin/sh", "-c",
                      "echo $$ > " + folder / "pid" + "; printf 'Running'; exec sleep 600"});
  ASSERT_TRUE(session.WaitForText("Running", 30));
  ASSERT_TRUE(WaitForFile(session, folder / "pid"));
  session.Signal(SIGTERM);
  const std::optional<int> exit = session.WaitForExit(30);
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(*exit, 1);
  EXPECT_TRUE(session.InLineModeWithEcho());
  EXPECT_TRUE(session.Screen().Contains("slidekit record: the recording was ended by signal 15"));
  EXPECT_TRUE(session.Screen().Contains("slidekit record: no screen saved"));
  // The program went with it.
  const Bytes pidText = ReadFile(folder / "pid");
  const pid_t program = std::stoi(std::string(pidText.begin(), pidText.end()));
  EXPECT_NE(::kill(program, 0), 0);
}

// A program that writes what the emulator could not take as it was: the
// recording goes on to its end, and the terminal is handed back.
TEST(ToolRecord, AProgramWritingHostileSequencesIsRecordedToItsEnd) {
  testing::TemporaryFolder folder;
  PtySession session({kSlidekit, "record", "-o", folder.Path(), "--", "printf",
                      "\\033[;;;;;;;;;;;;;;;;mA\\302\\205\\302\\205\\033H\\033[38:2:1:2:3:4:5:6:7:8:9:1:2:3:4:5:6:7:8mB"});
  const std::optional<int> exit = session.WaitForExit(30);
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(*exit, 0) << session.Output().substr(session.Output().size() > 2000 ? session.Output().size() - 2000 : 0);
  EXPECT_TRUE(session.InLineModeWithEcho());
  EXPECT_TRUE(session.Screen().Contains("slidekit record: no screen saved"));
}

// Four recorders saving into one folder at once, each every tenth of a
// second: every screen each says it saved is there, under a name of its own,
// and none was lost to another that took its number.
TEST(ToolRecord, RecordersSavingIntoOneFolderAtOnceLoseNoScreen) {
  testing::TemporaryFolder folder;
  std::vector<std::unique_ptr<PtySession>> sessions;
  for (int i = 0; i < 4; ++i)
    sessions.push_back(std::make_unique<PtySession>(std::vector<std::string>{
        kSlidekit, "record", "-o", folder / "shots", "--every", "0.1", "--", "/bin/sh", "-c",
        "printf 'Recorder " + std::to_string(i) + "'; sleep 3"}));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (bool running = true; running && std::chrono::steady_clock::now() < end;) {
    running = false;
    for (auto& session : sessions) running = !session->WaitForExit(0).has_value() || running;
  }
  std::size_t said = 0;
  for (auto& session : sessions) {
    ASSERT_EQ(session->WaitForExit(0), std::optional<int>(0)) << session->Output();
    EXPECT_FALSE(session->Screen().Contains("not saved")) << session->Output();
    const std::string text = session->Output();
    const std::size_t at = text.find("slidekit record: saved ");
    ASSERT_NE(at, std::string::npos) << text;
    said += static_cast<std::size_t>(std::stoi(text.substr(at + 23)));
  }
  EXPECT_GE(said, 4u * 10);
  std::size_t files = 0;
  for (int n = 0; n < 1000; ++n)
    if (Exists(folder / ("shots/s" + std::to_string(n) + ".scp"))) {
      ++files;
      EXPECT_EQ(ReadFile(folder / ("shots/s" + std::to_string(n) + ".scp")).size(), 4000u) << n;
    }
  EXPECT_EQ(files, said);
  EXPECT_EQ(slidekit::NextScreenNumber(folder / "shots"), static_cast<int>(said));  // no gap either
}

// A program in raw mode that asks the terminal far more than it reads fills
// its terminal's input with answers: the recording goes on reading it, its
// keys and its signals, and SIGTERM ends it within a second, the terminal
// handed back.
TEST(ToolRecord, AProgramThatAsksAndNeverReadsCannotHoldTheRecording) {
  testing::TemporaryFolder folder;
  PtySession session({kSlidekit, "record", "-o", folder.Path(), "--", "python3", "-c",
                      "import os,tty,time; tty.setraw(0); os.write(1,b'\\x1b[c'*40000); os.write(1,b'Flooded'); "
                      "time.sleep(30)"});
  ASSERT_TRUE(session.WaitForText("Flooded", 30)) << session.Output().substr(0, 2000);
  session.Drain(0.3);
  const auto signalled = std::chrono::steady_clock::now();
  session.Signal(SIGTERM);
  const std::optional<int> exit = session.WaitForExit(30);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
  ASSERT_TRUE(exit.has_value());
  EXPECT_LT(seconds, 1.0);
  EXPECT_EQ(*exit, 1);
  EXPECT_TRUE(session.InLineModeWithEcho());
  EXPECT_TRUE(session.Screen().Contains("slidekit record: the recording was ended by signal 15"));
}

TEST(ToolRecord, SaysWhatItNeedsOfTheTerminalAndTheCommandLine) {
  PtyOptions narrow;
  narrow.columns = 79;
  PtySession tooNarrow({kSlidekit, "record", "--", "/bin/true"}, narrow);
  EXPECT_EQ(tooNarrow.WaitForExit(30), std::optional<int>(1));
  EXPECT_NE(tooNarrow.Output().find("slidekit record: needs a terminal of at least 80 columns and 2 rows; this one is "
                                    "79 x 25"),
            std::string::npos)
      << tooNarrow.Output();

  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"record"}, "no command to record (give it after --)"},
      {{"record", "--key", "F13", "--", "true"}, "--key takes F1 to F12"},
      {{"record", "--every", "0", "--", "true"}, "--every wants seconds from 0.1 to 86400"},
      {{"record", "--every", "x", "--", "true"}, "--every wants seconds"},
  };
  for (const auto& c : cases) {
    slidekit::ToolIo io;
    EXPECT_EQ(slidekit::RunTool(c.args, io), 2) << c.says;
    EXPECT_NE(io.err.find(c.says), std::string::npos) << io.err;
  }
  // After "--", --help belongs to the program.
  slidekit::ToolIo help;
  EXPECT_NE(slidekit::RunTool({"record", "--", "prog", "--help"}, help), 0);
  EXPECT_EQ(help.out.find("Usage:"), std::string::npos);
}

// The size most terminals open at records at once: the rows that fit are
// shown, the line below the screen over the last of them says which rows it
// hides, and the screen saved has all 25.
TEST(ToolRecord, InAnEightyByTwentyFourTerminalRecordsAtOnceAndSaysWhatItHides) {
  testing::TemporaryFolder folder;
  PtyOptions options;
  options.rows = 24;
  PtySession session({kSlidekit, "record", "-o", folder.Path(), "--", "/bin/sh", "-c",
                      "printf '\\033[1;1HTop\\033[24;1HRow24\\033[25;1HBottom\\033[1;4H'; read x"},
                     options);
  ASSERT_TRUE(session.WaitForText("Top", 30)) << session.Output();
  ASSERT_TRUE(session.WaitForText("hidden but saved", 30));
  EXPECT_EQ(session.Screen().RowText(23).rfind("Rows 24-25 hidden but saved. F12 saves the screen. Nothing saved yet.", 0),
            0u)
      << session.Screen().RowText(23);
  EXPECT_FALSE(session.Screen().Contains("Row24"));
  EXPECT_FALSE(session.Screen().Contains("Bottom"));
  session.Send(kF12);
  ASSERT_TRUE(WaitForFile(session, folder / "s0.scp"));
  ASSERT_TRUE(session.WaitForText("1 saved", 30)) << session.Screen().RowText(23);
  session.Send("\r");
  ASSERT_EQ(session.WaitForExit(30), std::optional<int>(0));
  EXPECT_EQ(session.Screen().Bells(), 0);  // the line told of the save

  const Bytes saved = ReadFile(folder / "s0.scp");
  ASSERT_EQ(saved.size(), 4000u);
  const auto text = [&](int row, std::size_t length) {
    std::string cells;
    for (std::size_t c = 0; c < length; ++c) cells += static_cast<char>(saved[static_cast<std::size_t>(row) * 160 + 2 * c]);
    return cells;
  };
  EXPECT_EQ(text(0, 3), "Top");
  EXPECT_EQ(text(23, 5), "Row24");
  EXPECT_EQ(text(24, 6), "Bottom");

  // The first line says so, and ends as a line ends: no control byte of the
  // tool's own shown escaped.
  const std::string& output = session.Output();
  const std::string first = output.substr(0, output.find('\n'));
  EXPECT_EQ(first.find('?'), std::string::npos) << first;
  EXPECT_TRUE(first.ends_with("This terminal shows rows 1-23 of the 25; all are saved.\r")) << first;
  EXPECT_FALSE(first.ends_with("\r\r")) << first;
}

// A program recorded in a terminal with room for the line below the screen:
// it draws, reads a line, changes its screen and reads another.
class MirrorRun {
 public:
  explicit MirrorRun(const std::string& script)
      : session_({kSlidekit, "record", "-o", folder_.Path(), "--", "/bin/sh", "-c", script}, Options()) {}
  PtySession& Session() { return session_; }
  // Once `drawn` shows, the first Enter: the bytes the mirror sent for the
  // change, once `changed` holds.
  std::size_t BytesOfTheChange(std::string_view drawn, const std::function<bool(const slidekit::VtermScreen&)>& changed) {
    if (!session_.WaitForText(drawn, 30) || !session_.WaitForText("Nothing saved yet", 30)) {
      ADD_FAILURE() << session_.Output();
      return 0;
    }
    session_.Drain(0.2);
    const std::size_t before = session_.Output().size();
    session_.Send("\r");
    EXPECT_TRUE(session_.WaitFor(changed, 30));
    session_.Drain(0.2);
    return session_.Output().size() - before;
  }
  // The second Enter ends the program, and the recording with it.
  void End() {
    session_.Send("\r");
    EXPECT_EQ(session_.WaitForExit(30), std::optional<int>(0));
  }

 private:
  static PtyOptions Options() {
    PtyOptions options;
    options.rows = 26;
    return options;
  }
  testing::TemporaryFolder folder_;
  PtySession session_;
};

// The user's terminal gets the cells that changed, as the player sends
// them: one cell changed in a coloured screen costs a few bytes, not its row.
TEST(ToolRecord, TheMirrorSendsOnlyTheCellsThatChanged) {
  MirrorRun run(
      "printf '\\033[44;33m\\033[2J'; for i in $(seq 25); do printf '\\033[%d;1Hrow %d of the painted screen' $i $i; "
      "done; printf '\\033[1;1H'; read x; printf '\\033[5;10H\\033[31mX\\033[1;1H'; read y");
  const std::size_t sent = run.BytesOfTheChange(
      "row 25 of the painted screen", [](const slidekit::VtermScreen& s) { return s.Cell(4, 9).text == "X"; });
  // A move, a colour and the glyph, and the cursor back: far less than a row.
  EXPECT_LE(sent, 40u);
  const slidekit::VtermScreen& screen = run.Session().Screen();
  for (int row = 0; row < 25; ++row)
    EXPECT_EQ(screen.RowText(row).rfind(row == 4 ? "row 5 of Xhe" : "row " + std::to_string(row + 1) + " of", 0), 0u)
        << screen.RowText(row);
  const slidekit::VtermCell changed = screen.Cell(4, 9), beside = screen.Cell(4, 8);
  EXPECT_EQ(changed.background, beside.background);
  EXPECT_NE(changed.foreground, beside.foreground);
  EXPECT_EQ(screen.CursorRow(), 0);
  EXPECT_EQ(screen.CursorColumn(), 0);
  run.End();
}

// Output that scrolls costs the new line and a few bytes, not the screen
// again; the terminal's line below the screen stays where it is.
TEST(ToolRecord, TheMirrorScrollsWithTheProgram) {
  MirrorRun run(
      "stty -echo; for i in $(seq 25); do printf '\\r\\n\\033[33;44mline %d of the log\\033[0m' $i; done; "
      "read x; printf '\\r\\n\\033[32mline 26 of the log\\033[0m'; read y");
  const std::size_t sent = run.BytesOfTheChange(
      "line 25 of the log", [](const slidekit::VtermScreen& s) { return s.Contains("line 26 of the log"); });
  EXPECT_LE(sent, 100u);  // the whole screen again is over 2000
  const slidekit::VtermScreen& screen = run.Session().Screen();
  for (int row = 0; row < 25; ++row)
    EXPECT_EQ(screen.RowText(row).rfind("line " + std::to_string(row + 2) + " of the log", 0), 0u)
        << row << ": " << screen.RowText(row);
  EXPECT_EQ(screen.RowText(25).rfind("F12 saves the screen. Nothing saved yet.", 0), 0u) << screen.RowText(25);
  // The rows moved keep their colours; the new one has its own.
  EXPECT_EQ(screen.Cell(0, 0).background, screen.Cell(23, 0).background);
  EXPECT_NE(screen.Cell(24, 0).foreground, screen.Cell(23, 0).foreground);
  run.End();
}

// Blinking cells blink in the mirror as the player blinks them: drawn hidden
// and visible in turn, whatever the user's terminal does with a blink of its own.
TEST(ToolRecord, TheMirrorBlinksAsThePlayerDoes) {
  MirrorRun run("printf '\033[5;31mBLINK\033[0m steady'; read x");
  PtySession& session = run.Session();
  ASSERT_TRUE(session.WaitForText("BLINK steady", 30)) << session.Output();
  const auto shows = [&](const char* glyph) {
    return session.WaitFor([&](const slidekit::VtermScreen& s) { return s.Cell(0, 0).text == glyph; }, 5);
  };
  EXPECT_TRUE(shows(" "));
  EXPECT_EQ(session.Screen().Cell(0, 6).text, "s");
  EXPECT_TRUE(shows("B"));
  EXPECT_TRUE(shows(" "));
  run.End();
}

// The last line on the session's screen, without its trailing blanks.
std::string LastLine(const PtySession& session) {
  const slidekit::VtermScreen& screen = session.Screen();
  for (int row = screen.Rows() - 1; row >= 0; --row) {
    std::string text = screen.RowText(row);
    text.erase(text.find_last_not_of(' ') + 1);
    if (!text.empty()) return text;
  }
  return {};
}

std::string Hex(std::string_view bytes) {
  static const char* const kDigits = "0123456789abcdef";
  std::string out;
  for (const unsigned char c : bytes) out += {kDigits[c >> 4], kDigits[c & 15]};
  return out;
}

// A menu that sets application cursor keys: one Down moves to the second
// entry, Enter chooses it, and the recording ends with the program's status.
TEST(ToolRecordKeys, DialogsMenuIsSteppedWithDownAndLeftWithEnter) {
  SLIDAROO_REQUIRE(std::vector<testing::Outside>{testing::Program("dialog", "dialog")});
  testing::TemporaryFolder folder;
  PtyOptions options;
  options.rows = 26;
  PtySession session({kSlidekit, "record", "-o", folder / "shots", "--", "/bin/sh", "-c",
                      "dialog --menu Choose: 15 50 5 a A b B c C 2> " + folder / "choice"},
                     options);
  ASSERT_TRUE(session.WaitForText("Choose:", 30)) << session.Output();
  session.Drain(0.3);
  session.Send("\x1b[B");  // Down, as this terminal sends it
  session.Drain(0.3);
  session.Send("\r");
  const std::optional<int> exit = session.WaitForExit(30);
  ASSERT_TRUE(exit.has_value());
  const Bytes choice = ReadFile(folder / "choice");
  EXPECT_EQ(std::string(choice.begin(), choice.end()), "b");
  EXPECT_EQ(*exit, 0) << LastLine(session);
  EXPECT_EQ(LastLine(session), "slidekit record: no screen saved");

  // Esc leaves the menu with the status 255, which the recording ends with.
  PtySession left({kSlidekit, "record", "-o", folder / "shots", "--", "dialog", "--menu", "Choose:", "15", "50", "5", "a",
                   "A", "b", "B"},
                  options);
  ASSERT_TRUE(left.WaitForText("Choose:", 30)) << left.Output();
  left.Drain(0.3);
  left.Send("\x1b");
  EXPECT_EQ(left.WaitForExit(30), std::optional<int>(255));
  EXPECT_EQ(LastLine(left), "slidekit record: dialog exited with status 255");
}

// A program that set application cursor keys and the keypad's application
// mode, and one that set neither, get each key in their own form.
TEST(ToolRecordKeys, AProgramGetsTheKeysInTheModeItSet) {
  testing::TemporaryFolder folder;
  const auto reader = [&](const std::string& modes, const std::string& file) {
    // Raw, and every byte until "!" into the file.
    return std::vector<std::string>{
        kSlidekit, "record", "-o", folder / "shots", "--", "python3", "-c",
        "import os,sys,tty,termios\n"
        "tty.setraw(0, termios.TCSANOW)\n"
        "os.write(1, b'" + modes + "Ready')\n"
        "data = b''\n"
        "while not data.endswith(b'!'): data += os.read(0, 100)\n"
        "open('" + file + "', 'wb').write(data[:-1])\n"};
  };
  PtyOptions options;
  options.rows = 26;
  PtySession application(reader("\\x1b[?1h\\x1b=", folder / "application"), options);
  PtySession normal(reader("", folder / "normal"), options);
  // Down, Home, keypad 8 as the recorder's terminal sends them, and F12 between.
  const std::string typed = "\x1b[B\x1b[H\x1b[24~\x1bOx!";
  for (PtySession* session : {&application, &normal}) {
    ASSERT_TRUE(session->WaitForText("Ready", 30)) << session->Output();
    session->Send(typed);
  }
  EXPECT_EQ(application.WaitForExit(30), std::optional<int>(0));
  EXPECT_EQ(normal.WaitForExit(30), std::optional<int>(0));
  const Bytes inApplication = ReadFile(folder / "application"), inNormal = ReadFile(folder / "normal");
  EXPECT_EQ(Hex(std::string(inApplication.begin(), inApplication.end())), Hex("\x1bOB\x1bOH\x1bOx"));
  EXPECT_EQ(Hex(std::string(inNormal.begin(), inNormal.end())), Hex("\x1b[B\x1b[H" "8"));
  EXPECT_TRUE(application.Screen().Contains("slidekit record: saved 1 screen:"));
}

// The recording ends with the program's status, and its last line says how
// the program ended.
TEST(ToolRecordKeys, EndsWithTheProgramsStatusAndSaysHowItEnded) {
  const struct {
    std::string script;
    int status;
    std::string last;
  } cases[] = {
      {"printf Drawn; exit 3", 3, "slidekit record: /bin/sh exited with status 3"},
      {"printf Drawn; kill -TERM $$", 128 + SIGTERM, "slidekit record: /bin/sh was ended by signal 15 (Terminated)"},
      {"printf Drawn; exit 0", 0, "slidekit record: no screen saved"},
  };
  for (const auto& c : cases) {
    testing::TemporaryFolder folder;
    PtySession session({kSlidekit, "record", "-o", folder.Path(), "--", "/bin/sh", "-c", c.script});
    EXPECT_EQ(session.WaitForExit(30), std::optional<int>(c.status)) << c.script;
    EXPECT_EQ(LastLine(session), c.last) << c.script;
    EXPECT_TRUE(session.InLineModeWithEcho()) << c.script;
  }
}

// A terminal that answers the colour question as a terminal showing 24-bit
// colour does (the tests' emulator answers the rendition asked back and the
// device attributes): the mirror draws in 24-bit colour, and keys typed
// before the answers reach the program in their order, the answers never.
TEST(ToolRecordKeys, AsksTheTerminalsColoursAsThePlayerDoesAndKeepsTheKeysTypedAhead) {
  testing::TemporaryFolder folder;
  PtyOptions options;
  options.rows = 26;
  options.term = "xterm";  // 8 colours by its entry: the player asks for more
  PtySession session({kSlidekit, "record", "-o", folder / "shots", "--", "python3", "-c",
                      "import os,tty,termios\n"
                      "tty.setraw(0, termios.TCSANOW)\n"
                      "os.write(1, b'\\x1b[44mReady')\n"
                      "data = b''\n"
                      "while not data.endswith(b'!'): data += os.read(0, 100)\n"
                      "open('" + folder / "typed" + "', 'wb').write(data[:-1])\n"},
                     options);
  session.Send("ab");  // typed at once, before the question is even asked
  ASSERT_TRUE(session.WaitForText("Ready", 30)) << session.Output();
  session.Send("\x1b[B!");
  ASSERT_EQ(session.WaitForExit(30), std::optional<int>(0)) << LastLine(session);
  const Bytes typed = ReadFile(folder / "typed");
  EXPECT_EQ(Hex(std::string(typed.begin(), typed.end())), Hex("ab\x1b[B"));
  // The PC's blue, drawn as a 24-bit background.
  EXPECT_NE(session.Output().find("48;2;0;0;170"), std::string::npos);
  EXPECT_EQ(session.Output().find("\x1b[44"), std::string::npos);
}

TEST(ToolRecord, KnowsTheKeysTerminalsSendAndTheNextNumber) {
  EXPECT_EQ(slidekit::KeySequences("F12"), std::vector<std::string>{"\x1b[24~"});
  EXPECT_EQ(slidekit::KeySequences("f1"), (std::vector<std::string>{"\x1bOP", "\x1b[11~", "\x1b[[A"}));
  EXPECT_TRUE(slidekit::KeySequences("F0").empty());
  EXPECT_TRUE(slidekit::KeySequences("F01").empty());
  EXPECT_TRUE(slidekit::KeySequences("x").empty());
  testing::TemporaryFolder folder;
  EXPECT_EQ(slidekit::NextScreenNumber(folder.Path()), 0);
  for (const char* name : {"s3.scp", "S10.SCP", "s9x.scp", "banner.scp", "s.scp"}) WriteBytes(folder / name, Bytes{1});
  EXPECT_EQ(slidekit::NextScreenNumber(folder.Path()), 11);
}

}  // namespace
}  // namespace slidaroo
