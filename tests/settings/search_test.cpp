// The windowed search for a settings record, over small files made to put the
// record where the windows meet.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <cerrno>
#include <fstream>
#include <vector>

#include "runtime/error_trap.h"
#include "runtime/file_access.h"
#include "settings/find_settings_record.h"
#include "support/pty_session.h"

namespace slidaroo {
namespace {

using testing::TemporaryFolder;

struct Placement {
  // Position 1 is the file's first byte; Filler subtracts 1 to index the string, so 0 would wrap
  // to a huge index and make replace throw.
  std::int64_t position;  // 1-based
  std::string text;
};

// Starts from dots, which match no key, and overwrites in list order, so a later placement wins
// where two overlap. The length holds as long as each text fits before the end; one running past
// it would make the file longer.
std::string Filler(std::int64_t length, std::vector<Placement> placements) {
  std::string bytes(static_cast<std::size_t>(length), '.');
  for (const auto& p : placements) bytes.replace(static_cast<std::size_t>(p.position - 1), p.text.size(), p.text);
  return bytes;
}

// Puts a recording wrapper around the pread entry of the shared call table, so a test can compare
// the exact windows read and make a chosen one fail. The bytes themselves still come from the real
// file.
class SettingsSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetErrorTrap();
    // Saved before the entry is replaced, because the wrapper forwards to saved_.pread and
    // TearDown restores from this copy.
    saved_ = FileCalls();
    // Every read the search makes, as (0-based position, size).
    FileCalls().pread = [this](int fd, void* buffer, std::size_t size, off_t offset) {
      // Recorded before the failure check, so a read that is made to fail is listed too.
      reads_.push_back({static_cast<std::int64_t>(offset), static_cast<std::int64_t>(size)});
      if (failReadAt_ && *failReadAt_ == offset) {
        errno = EIO;
        return ssize_t{-1};
      }
      return saved_.pread(fd, buffer, size, offset);
    };
  }
  void TearDown() override {
    CloseAllFiles();
    // The wrapper holds this fixture's pointer, so it must not stay in the table after the test
    // ends.
    FileCalls() = saved_;
    ResetErrorTrap();
  }

  std::optional<SettingsRecordMatch> Search(const std::string& bytes, std::string_view key = "TIMEOUT") {
    const std::string path = folder_ / "fixture.bin";
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // OpenFile looks at them.
    std::ofstream(path, std::ios::binary) << bytes;
    ScopedErrorTrap trap;
    int file = OpenFile(path, FileMode::Read);
    // EXPECT rather than ASSERT, since ASSERT needs a function that returns void.
    EXPECT_NE(file, kNoFile);
    auto match = FindSettingsRecord(file, key);
    CloseFile(file);
    return match;
  }

  // Turns the 0-based offsets into the 1-based starts that the case table uses.
  std::vector<std::int64_t> WindowStarts() const {
    std::vector<std::int64_t> starts;
    for (const auto& r : reads_) starts.push_back(r.first + 1);
    return starts;
  }

  TemporaryFolder folder_;
  FileSystemCalls saved_;
  std::vector<std::pair<std::int64_t, std::int64_t>> reads_;
  // A 0-based offset; empty lets every read through. It is optional because 0 is itself an offset
  // to fail.
  std::optional<off_t> failReadAt_;
};

struct SearchCase {
  const char* name;
  std::int64_t length;
  std::vector<Placement> placements;
  bool found;
  std::int64_t windowStart, keyPosition;  // 1-based, when found
  std::string digits;
  std::vector<std::int64_t> windowsRead;  // 1-based starts
};

TEST_F(SettingsSearch, FindsTheFirstRecordWindowByWindow) {
  // The expected starts follow windows of 5000 bytes that advance by 4900, so neighbours share 100
  // bytes and a ten-byte record cut by one lies whole in the next. A key at 4995 thus has position
  // 4995 - 4901 + 1 = 95 in the second window.
  const std::vector<SearchCase> cases = {
      {"record at the start", 40, {{1, "TIMEOUT030"}}, true, 1, 1, "030", {1}},
      {"one window of exactly 5000 bytes, record at its end", 5000, {{4991, "TIMEOUT045"}}, true, 1, 4991, "045", {1}},
      {"5001 bytes: the digits cut by the first window", 5001, {{4992, "TIMEOUT045"}}, true, 4901, 92, "045",
       {1, 4901}},
      {"key across the window boundary", 12000, {{4995, "TIMEOUT123"}}, true, 4901, 95, "123", {1, 4901}},
      {"key ends in the window's last byte, digits in the next", 12000, {{4994, "TIMEOUT777"}}, true, 4901, 94,
       "777", {1, 4901}},
      {"record deep in a long file", 20000, {{14000, "TIMEOUT009"}}, true, 9801, 4200, "009", {1, 4901, 9801}},
      {"record in the file's last ten bytes", 9000, {{8991, "TIMEOUT321"}}, true, 4901, 4091, "321", {1, 4901}},
      {"key alone in the file's last seven bytes", 9000, {{8994, "TIMEOUT"}}, false, 0, 0, "", {1, 4901}},
      {"stray key without digits ahead of the record", 300, {{10, "TIMEOUTXYZ"}, {200, "TIMEOUT045"}}, true, 1, 200,
       "045", {1}},
      {"two digits then a letter are no record", 300, {{10, "TIMEOUT03x"}, {100, "TIMEOUT046"}}, true, 1, 100, "046",
       {1}},
      {"a key that runs into the record", 300, {{50, "TIMEOUTTIMEOUT030"}}, true, 1, 57, "030", {1}},
      {"other letter case is no key", 300, {{10, "TimeOut111"}, {30, "timeout222"}, {60, "TIMEOUT333"}}, true, 1, 60,
       "333", {1}},
      {"stray key cut by the first window, record further on", 9000, {{4994, "TIMEOUT-no"}, {6000, "TIMEOUT555"}},
       true, 4901, 1100, "555", {1, 4901}},
      {"no key: every window read once, up to the file's end", 14800, {}, false, 0, 0, "", {1, 4901, 9801}},
      {"the other key only", 300, {{10, "SCREENS009"}}, false, 0, 0, "", {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one fixture, so the reads of the case before must go.
    reads_.clear();
    const auto match = Search(Filler(c.length, c.placements));
    ASSERT_EQ(match.has_value(), c.found);
    // The exact list also shows that the search stops at the window holding the record.
    EXPECT_EQ(WindowStarts(), c.windowsRead);
    for (const auto& r : reads_) EXPECT_LE(r.second, kSearchWindowSize);
    EXPECT_EQ(ErrorFlag, 0);
    if (!match) continue;
    EXPECT_EQ(match->windowStart, c.windowStart);
    EXPECT_EQ(match->keyPosition, c.keyPosition);
    EXPECT_EQ(match->Digits(), c.digits);
    // The digits' 1-based place in the file, 7 being the length of TIMEOUT: for the 5001-byte case
    // 4901 + 92 - 1 + 7 = 4999, and the record starts at 4992.
    EXPECT_EQ(match->DigitsPosition(), c.windowStart + c.keyPosition - 1 + 7);
    EXPECT_EQ(static_cast<std::int64_t>(match->window.size()), reads_.back().second);
  }
}

TEST_F(SettingsSearch, LastWindowIsCutToTheFileAndEmptyFileHasNone) {
  EXPECT_FALSE(Search(""));
  EXPECT_TRUE(reads_.empty());

  // The empty file added no reads, so the list needs no clearing. The record fills bytes 4992 to
  // 5001 and the first window ends at 5000, one digit short; the second has 5001 - 4900 = 101
  // bytes left.
  ASSERT_TRUE(Search(Filler(5001, {{4992, "SCREENS012"}}), "SCREENS"));
  ASSERT_EQ(reads_.size(), 2u);
  EXPECT_EQ(reads_[0], (std::pair<std::int64_t, std::int64_t>{0, 5000}));
  EXPECT_EQ(reads_[1], (std::pair<std::int64_t, std::int64_t>{4900, 101}));
}

TEST_F(SettingsSearch, AWindowThatCannotBeReadIsPassedOverAndRecorded) {
  // Byte 100 lies in the first window alone, so failing that read hides the record 111, and 222 at
  // byte 7000 is found in the window from 4901.
  failReadAt_ = 0;
  const auto match = Search(Filler(12000, {{100, "TIMEOUT111"}, {7000, "TIMEOUT222"}}));
  ASSERT_TRUE(match);
  EXPECT_EQ(match->Digits(), "222");
  // The failed read stays visible in the flag although a later window gave a match.
  EXPECT_EQ(ErrorFlag, -1);
}

}  // namespace
}  // namespace slidaroo
