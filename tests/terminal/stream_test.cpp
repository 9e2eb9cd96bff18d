// A line run stays a stream at the shell's cursor, whatever bytes its command
// word holds: in a pseudo-terminal the bytes that move the cursor act within
// the current line and never clear or address the user's screen; piped, every
// byte of the line is kept as text.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "support/pty_session.h"

namespace slidaroo::testing {
namespace {

const std::string kDemo = SLIDAROO_DEMO_EXE;

struct Case {
  const char* name;
  std::string word;
  std::string firstLine;   // how the message's line starts, as the terminal shows it
  std::string secondLine;  // the line after it, if the word ends one
  std::string piped;       // the message line in a file
};

const Case kCases[] = {
    {"form feed (12)", "FOO\fBAR", "I don't understand the command {FOO ", "BAR}.  Try", "{FOO\u2640BAR}."},
    {"cursor right (28)", "A\x1c" "B", "I don't understand the command {A B}.", "", "{A\u221fB}."},
    // home: the rest of the message is written from column 1 over its start
    {"cursor home (11)", "ABC\x0b" "X", "X}.  Try DEMO HELP.the command {ABC ", "", "{ABC\u2642X}."},
    {"cursor left (29)", "ABC\x1d" "X", "I don't understand the command {ABX}.", "", "{ABC\u2194X}."},
    {"cursor up and down (30, 31)", "A\x1e" "B\x1f" "C", "I don't understand the command {ABC}.", "", "{A\u25b2B\u25bcC}."},
};

TEST(TerminalStream, BytesThatMoveTheCursorActWithinTheLine) {
  TemporaryFolder folder;
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    PtyOptions options;
    options.workingDirectory = folder.Path();
    // Output above that the run must leave alone, and the shell's next line.
    const std::string script = "printf 'ROW ONE\\nROW TWO\\n'; " + kDemo + " \"$1\"; echo AFTER";
    PtySession s({"/bin/sh", "-c", script, "sh", k.word}, options);
    ASSERT_EQ(s.WaitForExit(), 0);
    const VtermScreen& t = s.Screen();
    EXPECT_EQ(t.RowText(0).rfind("ROW ONE", 0), 0u) << "the screen above was touched";
    EXPECT_EQ(t.RowText(1).rfind("ROW TWO", 0), 0u);
    EXPECT_EQ(s.Output().find("\x1b[2J"), std::string::npos) << "the terminal was cleared";
    EXPECT_EQ(s.Output().find("\x1b[H"), std::string::npos) << "a row was addressed";
    int message = -1, after = -1;
    for (int r = 2; r < t.Rows(); ++r) {
      if (message < 0 && t.RowText(r).rfind(k.firstLine, 0) == 0) message = r;
      if (t.RowText(r).rfind("AFTER", 0) == 0) after = r;
    }
    ASSERT_GE(message, 2) << t.RowText(2) << "|" << t.RowText(3) << "|" << t.RowText(4);
    if (!k.secondLine.empty()) {
      EXPECT_EQ(t.RowText(message + 1).rfind(k.secondLine, 0), 0u) << t.RowText(message + 1);
    }
    // The lines that follow the message come below it, the shell's next line last.
    EXPECT_GT(after, message + (k.secondLine.empty() ? 0 : 1)) << "the shell's line is above the message";
    EXPECT_TRUE(s.InLineModeWithEcho());
  }
}

TEST(TerminalStream, PipedOutputKeepsEveryByteOfTheLineAsText) {
  TemporaryFolder folder;
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    const std::string command = "cd '" + folder.Path() + "' && " + kDemo + " \"$(printf '" +
                                [&] {
                                  std::string escaped;
                                  for (const char c : k.word) {
                                    char octal[8];
                                    std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned char>(c));
                                    escaped += octal;
                                  }
                                  return escaped;
                                }() +
                                "')\" >out.txt 2>&1 </dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream out(folder / "out.txt");
    const std::string text((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("I don't understand the command " + k.piped + "  Try DEMO HELP.\n"), std::string::npos) << text;
    EXPECT_EQ(text.find_first_of("\x0b\x0c\x1b\x1c\x1d\x1e\x1f"), std::string::npos) << "a control byte in the file";
  }
}

}  // namespace
}  // namespace slidaroo::testing
