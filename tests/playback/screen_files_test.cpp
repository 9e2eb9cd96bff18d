// Screen files: names, recognition by length, the two halves of a window file,
// layering over earlier screens, monochrome attributes and failures.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#include "playback/display.h"
#include "playback/name_lookup.h"
#include "playback/playback_state.h"
#include "playback/screen_files.h"
#include "support/playback_test_support.h"

namespace slidaroo {
namespace {

using namespace playback_testing;

TEST(PlaybackScreenFiles, FindsTheExtensionDotPastUpToFivePathSteps) {
  const struct {
    std::string name;
    int position;
    std::string opened;
  } cases[] = {
      {"Banner", 0, "Banner.scp"},
      {"s12", 0, "s12.scp"},
      {"pic.xyz", 4, "pic.xyz"},
      {"..\\s1", 0, "..\\s1.scp"},
      {".\\s1", 0, ".\\s1.scp"},
      {"..\\dir.v2\\s1", 7, "..\\dir.v2\\s1"},
      {"..\\..\\..\\..\\..\\s1", 0, "..\\..\\..\\..\\..\\s1.scp"},
      {"..\\..\\..\\..\\..\\..\\s1", 16, "..\\..\\..\\..\\..\\..\\s1"},
      {"a.b.c", 2, "a.b.c"},
      {"", 0, ".scp"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindExtensionDot(c.name), c.position) << c.name;
    EXPECT_EQ(ScreenFileName(c.name), c.opened) << c.name;
  }
}

TEST(PlaybackScreenFiles, MapsColourAttributesForMonochrome) {
  const std::pair<int, int> cases[] = {
      {0x07, 0x0F}, {0x1E, 0x7F}, {0x70, 0x70}, {0x40, 0x70}, {0x80, 0x70}, {0x8E, 0x7F},
      {0x08, 0x00}, {0x18, 0x10}, {0x88, 0x80}, {0x78, 0x70}, {0x00, 0x00}, {0xF8, 0xF0},
      {0x0F, 0x0F}, {0xF1, 0x7F}, {0x09, 0x0F},
  };
  for (auto [in, out] : cases)
    EXPECT_EQ(MapMonoAttribute(static_cast<std::uint8_t>(in)), out) << std::hex << in;
  // Every result is one of the four plain forms, or black on dark grey's own background.
  for (int a = 0; a < 256; ++a) {
    const int m = MapMonoAttribute(static_cast<std::uint8_t>(a));
    if ((a & 15) == 8)
      EXPECT_EQ(m, a & 0xF0);
    else
      EXPECT_TRUE(m == 0x00 || m == 0x0F || m == 0x70 || m == 0x7F) << a;
  }
}

class PlaybackScreenFileTest : public ::testing::Test {
 protected:
  void Start(bool monochrome) {
    backend_ = HeadlessBackend(HeadlessBackend::Options{.monochrome = monochrome});
    StartAfresh(backend_);
    Playback.MonoDisplay = monochrome ? -1 : 0;
  }
  void SetUp() override { Start(false); }
  void TearDown() override { FileCalls() = RealFileCalls(); }

  InFreshFolder folder_;
  HeadlessBackend backend_;
};

// Every window format, on both kinds of display, over an earlier raw screen:
// the tag, the rectangle, the right half's cells in it and the raw screen's
// cells everywhere else, whatever the 2-byte fields hold.
TEST_F(PlaybackScreenFileTest, WindowFormatsFillTheirRectangleFromTheRightHalf) {
  for (bool monochrome : {false, true}) {
    for (const ScreenFormat& format : kScreenFormats) {
      if (format.tag == kRawTag) continue;
      SCOPED_TRACE(::testing::Message() << format.length << (monochrome ? " mono" : " colour"));
      Start(monochrome);
      // Attributes the monochrome mapping leaves as they are, so the raw screen's cells
      // read back unchanged on both displays.
      WriteBytes("s0.scp", RawScreen([](int r, int c) {
                   return std::pair<std::uint8_t, std::uint8_t>{static_cast<std::uint8_t>(r + c), 0x70};
                 }));
      const Bytes window = WindowFile(format, Marked('C'), Marked('M'), static_cast<std::uint8_t>(format.length));
      ASSERT_EQ(window.size(), static_cast<std::size_t>(format.length));
      WriteBytes("s1.scp", window);
      ASSERT_EQ(LoadScreenFile("s0"), LoadOutcome::Loaded);
      ASSERT_EQ(LoadScreenFile("s1"), LoadOutcome::Loaded);
      EXPECT_EQ(ErrorFlag, 0);
      EXPECT_EQ(Playback.FormatTag, std::string(1, format.tag));
      EXPECT_EQ(Playback.ScreenWindow, format.window);
      const CellPattern inside = Marked(monochrome ? 'M' : 'C');
      int wrong = 0;
      for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) {
          const bool in = r >= format.window.topRow && r < format.window.topRow + format.window.rows &&
                          c >= format.window.leftColumn && c < format.window.leftColumn + format.window.columns;
          const auto want = in ? inside(r, c) : std::pair<std::uint8_t, std::uint8_t>{static_cast<std::uint8_t>(r + c), 0x70};
          if (Playback.ScreenImage[ImageOffset(r, c)] != want.first || Playback.ScreenImage[ImageOffset(r, c) + 1] != want.second) ++wrong;
        }
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST_F(PlaybackScreenFileTest, AWindowShownFirstLeavesZeroCellsAroundIt) {
  WriteBytes("s1.scp", WindowFile(kScreenFormats[5], Marked('C'), Marked('M')));
  ASSERT_EQ(LoadScreenFile("s1"), LoadOutcome::Loaded);
  EXPECT_EQ(Playback.FormatTag, "L");
  EXPECT_EQ(Playback.ScreenWindow, (WindowRect{11, 10, 20, 60}));
  EXPECT_EQ(Playback.ScreenImage[ImageOffset(10, 79)], 0);
  EXPECT_EQ(Playback.ScreenImage[ImageOffset(11, 19) + 1], 0);
  EXPECT_EQ(Playback.ScreenImage[ImageOffset(21, 20)], 0);
  EXPECT_EQ(Playback.ScreenImage[ImageOffset(11, 20)], 'C');
  EXPECT_EQ(Playback.ScreenImage[ImageOffset(20, 79)], 'C');
}

TEST_F(PlaybackScreenFileTest, RawScreenOnMonochromeKeepsCharactersAndMapsAttributes) {
  Start(true);
  WriteBytes("s0.scp", RawScreen([](int r, int c) {
               return std::pair<std::uint8_t, std::uint8_t>{static_cast<std::uint8_t>(0x41 + c % 26),
                                                            static_cast<std::uint8_t>(r * 10 + c)};
             }));
  ASSERT_EQ(LoadScreenFile("s0"), LoadOutcome::Loaded);
  EXPECT_EQ(Playback.FormatTag, "C");
  EXPECT_EQ(Playback.ScreenWindow, (WindowRect{0, 25, 0, 80}));
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      ASSERT_EQ(Playback.ScreenImage[ImageOffset(r, c)], 0x41 + c % 26);
      ASSERT_EQ(Playback.ScreenImage[ImageOffset(r, c) + 1], MapMonoAttribute(static_cast<std::uint8_t>(r * 10 + c)));
    }
  // On colour the raw bytes are taken as they are.
  Start(false);
  const Bytes raw = RawScreen(Marked('x'));
  WriteBytes("s0.scp", raw);
  ASSERT_EQ(LoadScreenFile("s0"), LoadOutcome::Loaded);
  EXPECT_TRUE(std::equal(raw.begin(), raw.end(), Playback.ScreenImage.begin()));
}

// A load writes one empty line before it looks at the length; that is all it
// writes for a file it recognises.
TEST_F(PlaybackScreenFileTest, LoadedFileWritesOnlyAnEmptyLine) {
  WriteBytes("s0.scp", RawScreen(Marked('a')));
  MoveCursor(5, 9);
  ASSERT_EQ(LoadScreenFile("s0"), LoadOutcome::Loaded);
  const auto writes = backend_.EventsOf(ConsoleOp::WriteText);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].text, "");
  EXPECT_EQ(writes[0].a, 1);
  EXPECT_EQ(ConsoleCursor(), (Cursor{6, 1}));
  EXPECT_TRUE(backend_.EventsOf(ConsoleOp::SetColor).empty());
}

TEST_F(PlaybackScreenFileTest, UnknownLengthsWriteTheMessageAndLeaveTheImage) {
  for (std::size_t length : {0u, 4001u, 3999u, 2407u, 8009u}) {
    SCOPED_TRACE(length);
    Start(false);
    WriteBytes("s0.scp", RawScreen(Marked('a')));
    ASSERT_EQ(LoadScreenFile("s0"), LoadOutcome::Loaded);
    const auto before = Playback.ScreenImage;
    WriteBytes("s1.scp", Bytes(length, 0x41));
    MoveCursor(3, 40);
    EXPECT_EQ(LoadScreenFile("s1"), LoadOutcome::Unrecognised);
    EXPECT_EQ(ErrorFlag, -1);
    EXPECT_EQ(Playback.ScreenImage, before);
    EXPECT_EQ(Playback.FormatTag, "C");
    const VideoMemory& v = ConsoleVideo();
    const std::string message = "\x11-format that is not recognizable.";
    for (std::size_t i = 0; i < message.size(); ++i) {
      EXPECT_EQ(v.Character(3, static_cast<int>(i)), static_cast<std::uint8_t>(message[i]));
      EXPECT_EQ(v.Attribute(3, static_cast<int>(i)), 0x0C);
    }
    EXPECT_EQ(ConsoleCursor(), (Cursor{5, 1}));
    EXPECT_EQ(ConsoleAttribute(), 0x0C);
  }
}

TEST_F(PlaybackScreenFileTest, MissingFileIsSkippedWithoutATrace) {
  WriteBytes("s0.scp", RawScreen(Marked('a')));
  ASSERT_EQ(LoadScreenFile("s0"), LoadOutcome::Loaded);
  const auto before = Playback.ScreenImage;
  const std::size_t events = backend_.Events().size();
  ASSERT_EQ(::mkdir("s2.scp", 0755), 0);  // a folder is no screen file either
  for (const char* name : {"s3", "s2", "s0.bak"}) {
    EXPECT_EQ(LoadScreenFile(name), LoadOutcome::Skipped) << name;
    EXPECT_EQ(ErrorFlag, -1);
  }
  EXPECT_EQ(backend_.Events().size(), events);
  EXPECT_EQ(Playback.ScreenImage, before);
  EXPECT_EQ(Playback.FormatTag, "C");
  struct stat st {};
  EXPECT_NE(::stat("s3.scp", &st), 0);  // never created
  // The next load clears the flag again.
  EXPECT_EQ(LoadScreenFile("s0"), LoadOutcome::Loaded);
  EXPECT_EQ(ErrorFlag, 0);
}

TEST_F(PlaybackScreenFileTest, NamesMatchRegardlessOfLetterCaseExactNameFirst) {
  WriteBytes("S1.SCP", RawScreen(Marked('1')));
  WriteBytes("BANNER.Scp", RawScreen(Marked('b')));
  WriteBytes("banner.SCP", RawScreen(Marked('c')));
  WriteBytes("s2.scp", RawScreen(Marked('2')));
  WriteBytes("S2.SCP", RawScreen(Marked('X')));
  const std::pair<const char*, std::uint8_t> cases[] = {{"s1", '1'}, {"Banner", 'b'}, {"s2", '2'}};
  for (auto [base, mark] : cases) {
    ASSERT_EQ(LoadScreenFile(base), LoadOutcome::Loaded) << base;
    EXPECT_EQ(Playback.ScreenImage[0], mark) << base;
  }
  EXPECT_TRUE(SameNameIgnoringCase("s1.scp", "S1.SCP"));
  EXPECT_FALSE(SameNameIgnoringCase("s1.scp", "s1.scpx"));
  EXPECT_FALSE(SameNameIgnoringCase("\x81.scp", "\x9A.scp"));  // only A-Z fold
}

// Sets the current folder's modification time, so that a listing of it is
// not taken as possibly racing a change.
void SetFolderTime(const timespec& when) {
  const timespec times[2] = {when, when};
  ASSERT_EQ(::utimensat(AT_FDCWD, ".", times, 0), 0);
}
timespec FolderTime() {
  struct stat st {};
  ::stat(".", &st);
  return st.st_mtim;
}

// Names not found as written are answered from one listing of the folder,
// read when the first of them needs it and again only when the folder changed:
// another modification time, or a listed name that is gone.
TEST_F(PlaybackScreenFileTest, OneFolderListingAnswersEveryNameNotFoundAsWritten) {
  for (int i = 0; i < 30; ++i) WriteBytes("S" + std::to_string(i) + ".SCP", RawScreen(Marked(static_cast<std::uint8_t>('A' + i))));
  for (int i = 0; i < 40; ++i) WriteBytes("other" + std::to_string(i) + ".txt", Bytes(3, 0));
  WriteBytes("s3.scp", RawScreen(Marked('x')));  // found as written: wins over S3.SCP
  SetFolderTime({1'000'000'000, 0});

  const long before = FolderListingsRead();
  ASSERT_EQ(LoadScreenFile("s3"), LoadOutcome::Loaded);
  EXPECT_EQ(Playback.ScreenImage[0], 'x');
  EXPECT_EQ(FolderListingsRead(), before) << "an exact name needs no listing";
  for (int i = 0; i < 60; ++i) {
    SCOPED_TRACE(i);
    if (i == 3) continue;
    const LoadOutcome outcome = LoadScreenFile("s" + std::to_string(i));
    if (i < 30) {
      ASSERT_EQ(outcome, LoadOutcome::Loaded);
      EXPECT_EQ(Playback.ScreenImage[0], 'A' + i);
    } else {
      EXPECT_EQ(outcome, LoadOutcome::Skipped);
    }
  }
  EXPECT_EQ(FolderListingsRead(), before + 1) << "one listing for 58 names";

  // A new file changes the folder's time: the next name not found reads it again.
  WriteBytes("S40.SCP", RawScreen(Marked('n')));
  ASSERT_EQ(LoadScreenFile("s40"), LoadOutcome::Loaded);
  EXPECT_EQ(Playback.ScreenImage[0], 'n');
  EXPECT_EQ(FolderListingsRead(), before + 2);
  SetFolderTime({1'000'000'100, 0});
  EXPECT_EQ(LoadScreenFile("s41"), LoadOutcome::Skipped);
  EXPECT_EQ(FolderListingsRead(), before + 3);
  EXPECT_EQ(LoadScreenFile("s42"), LoadOutcome::Skipped);
  EXPECT_EQ(FolderListingsRead(), before + 3);

  // A listed name gone while the time stayed (a change within one time stamp).
  const timespec kept = FolderTime();
  ASSERT_EQ(::rename("S7.SCP", "s7.sCP"), 0);
  SetFolderTime(kept);
  ASSERT_EQ(LoadScreenFile("s7"), LoadOutcome::Loaded);
  EXPECT_EQ(Playback.ScreenImage[0], 'A' + 7);
  EXPECT_EQ(FolderListingsRead(), before + 4);
  // Another folder is another listing.
  ASSERT_EQ(::mkdir("sub", 0755), 0);
  WriteBytes("sub/S1.SCP", RawScreen(Marked('u')));
  ASSERT_EQ(LoadScreenFile("sub/s1"), LoadOutcome::Loaded);
  EXPECT_EQ(Playback.ScreenImage[0], 'u');
  ASSERT_EQ(LoadScreenFile("s1"), LoadOutcome::Loaded);
  EXPECT_EQ(Playback.ScreenImage[0], 'A' + 1);
}

// In a folder far larger than the case forms of a name, the forms are asked
// for instead of listing the folder, with the same answer: the first regular
// file in byte order.
TEST_F(PlaybackScreenFileTest, InALargeFolderTheCaseFormsOfAShortNameAreAskedFor) {
  for (int i = 0; i < 4000; ++i) WriteBytes("filler-" + std::to_string(i), Bytes(1, 0));
  ASSERT_EQ(::mkdir("S1.SCP", 0755), 0);           // first in byte order, but a folder
  WriteBytes("S1.sCP", RawScreen(Marked('f')));     // the first file in byte order
  WriteBytes("s1.SCP", RawScreen(Marked('g')));
  WriteBytes("S9.ScP", RawScreen(Marked('9')));
  ASSERT_EQ(::symlink("S9.ScP", "s8.ScP"), 0);     // a link to a file counts
  ASSERT_EQ(::symlink("nowhere", "S7.SCP"), 0);    // a dangling one does not
  const long before = FolderListingsRead();
  const std::pair<const char*, int> cases[] = {{"s1", 'f'}, {"S9", '9'}, {"s8", '9'}, {"s7", 0}, {"s6", 0}};
  for (const auto& [base, mark] : cases) {
    SCOPED_TRACE(base);
    const LoadOutcome outcome = LoadScreenFile(base);
    if (mark == 0) {
      EXPECT_EQ(outcome, LoadOutcome::Skipped);
    } else {
      ASSERT_EQ(outcome, LoadOutcome::Loaded);
      EXPECT_EQ(Playback.ScreenImage[0], mark);
    }
  }
  EXPECT_EQ(FolderListingsRead(), before) << "no listing of 4000 names for these";
}

// A screen file of any format comes in one read of the cells it fills, for a
// colour and a monochrome display alike.
TEST_F(PlaybackScreenFileTest, EveryFormatIsReadInOneRead) {
  for (const bool monochrome : {false, true}) {
    for (const ScreenFormat& format : kScreenFormats) {
      SCOPED_TRACE(::testing::Message() << format.length << (monochrome ? " mono" : " colour"));
      Start(monochrome);
      WriteBytes("s1.scp", format.tag == kRawTag ? RawScreen(Marked('R'))
                                                  : WindowFile(format, Marked('C'), Marked('M')));
      int reads = 0;
      std::size_t bytes = 0;
      FileSystemCalls real = RealFileCalls();
      FileCalls().pread = [&](int fd, void* b, std::size_t n, off_t at) {
        ++reads;
        bytes += n;
        return real.pread(fd, b, n, at);
      };
      FileCalls().read = [&](int fd, void* b, std::size_t n) {
        ++reads;
        return real.read(fd, b, n);
      };
      ASSERT_EQ(LoadScreenFile("s1"), LoadOutcome::Loaded);
      FileCalls() = RealFileCalls();
      EXPECT_EQ(ErrorFlag, 0);
      EXPECT_EQ(reads, 1);
      EXPECT_EQ(bytes, format.tag == kRawTag ? 4000u
                                             : static_cast<std::size_t>(format.window.rows * format.window.columns * 2));
      const int row = format.window.topRow, column = format.window.leftColumn;
      EXPECT_EQ(Playback.ScreenImage[ImageOffset(row, column)], format.tag == kRawTag ? 'R' : monochrome ? 'M' : 'C');
    }
  }
}

// A screen file found as written costs its open and the open's one look at
// it, with no look-up of the name beforehand; a name found only in another
// letter case, a folder of that name and a missing name are looked up after
// the open finds no entry, and end as before.
TEST_F(PlaybackScreenFileTest, ANameFoundAsWrittenIsOpenedWithoutALookUp) {
  WriteBytes("s0.scp", RawScreen(Marked('a')));
  WriteBytes("S1.SCP", RawScreen(Marked('b')));
  ASSERT_EQ(::mkdir("s2.scp", 0755), 0);
  int opens = 0, looks = 0;
  FileSystemCalls real = RealFileCalls();
  FileCalls().open = [&](const char* p, int f, mode_t m) {
    ++opens;
    return real.open(p, f, m);
  };
  FileCalls().lstat = [&](const char* p, struct stat* st) {
    ++looks;
    return real.lstat(p, st);
  };
  FileCalls().stat = [&](const char* p, struct stat* st) {
    ++looks;
    return real.stat(p, st);
  };
  struct Case {
    const char* name;
    LoadOutcome outcome;
    int opens;
    bool lookedUp;
  };
  const Case cases[] = {{"s0", LoadOutcome::Loaded, 1, false},
                        {"s1", LoadOutcome::Loaded, 2, true},
                        {"s2", LoadOutcome::Skipped, 1, false},
                        {"s3", LoadOutcome::Skipped, 2, true}};
  for (const Case& c : cases) {
    opens = looks = 0;
    EXPECT_EQ(LoadScreenFile(c.name), c.outcome) << c.name;
    EXPECT_EQ(ErrorFlag, c.outcome == LoadOutcome::Loaded ? 0 : -1) << c.name;
    EXPECT_EQ(opens, c.opens) << c.name;
    EXPECT_EQ(looks > 0, c.lookedUp) << c.name;
  }
  EXPECT_EQ(Playback.ScreenImage[0], 'b');
}

// Every outcome returns with no file open.
TEST_F(PlaybackScreenFileTest, EveryOutcomeClosesItsFile) {
  int open = 0;
  FileSystemCalls real = RealFileCalls();
  FileCalls().open = [&](const char* p, int f, mode_t m) {
    int fd = real.open(p, f, m);
    if (fd >= 0) ++open;
    return fd;
  };
  FileCalls().close = [&](int fd) {
    --open;
    return real.close(fd);
  };
  WriteBytes("s0.scp", RawScreen(Marked('a')));
  WriteBytes("s1.scp", WindowFile(kScreenFormats[4], Marked('C'), Marked('M')));
  WriteBytes("s2.scp", Bytes(17, 0));
  EXPECT_EQ(LoadScreenFile("s0"), LoadOutcome::Loaded);
  EXPECT_EQ(LoadScreenFile("s1"), LoadOutcome::Loaded);
  EXPECT_EQ(LoadScreenFile("s2"), LoadOutcome::Unrecognised);
  EXPECT_EQ(LoadScreenFile("s3"), LoadOutcome::Skipped);
  EXPECT_EQ(open, 0);
}

// A read that fails is recorded and the load goes on: the cell it was for
// keeps what it held, and every later cell is still read. The failing spot is
// one cell of the file: every read that covers it fails.
TEST_F(PlaybackScreenFileTest, FailedReadIsRecordedAndTheLoadGoesOn) {
  WriteBytes("s0.scp", RawScreen(Marked('o')));
  ASSERT_EQ(LoadScreenFile("s0"), LoadOutcome::Loaded);
  const ScreenFormat& format = kScreenFormats[3];  // 11 x 80 from the top
  WriteBytes("s1.scp", WindowFile(format, Marked('C'), Marked('M')));
  const off_t failing = 2 + ImageOffset(4, 10);
  FileSystemCalls real = RealFileCalls();
  FileCalls().pread = [&](int fd, void* b, std::size_t n, off_t at) -> ssize_t {
    if (at <= failing && failing < at + static_cast<off_t>(n)) {
      errno = EIO;
      return -1;
    }
    return real.pread(fd, b, n, at);
  };
  EXPECT_EQ(LoadScreenFile("s1"), LoadOutcome::Loaded);
  EXPECT_EQ(ErrorFlag, -1);
  EXPECT_EQ(Playback.ScreenImage[ImageOffset(4, 10)], 'o');
  EXPECT_EQ(Playback.ScreenImage[ImageOffset(4, 9)], 'C');
  EXPECT_EQ(Playback.ScreenImage[ImageOffset(4, 11)], 'C');
  EXPECT_EQ(Playback.ScreenImage[ImageOffset(10, 79)], 'C');
  // A raw file whose one read fails keeps the whole earlier image.
  FileCalls() = RealFileCalls();
  const auto before = Playback.ScreenImage;
  WriteBytes("s2.scp", RawScreen(Marked('n')));
  FileCalls().pread = [](int, void*, std::size_t, off_t) -> ssize_t {
    errno = EIO;
    return -1;
  };
  EXPECT_EQ(LoadScreenFile("s2"), LoadOutcome::Loaded);
  EXPECT_EQ(ErrorFlag, -1);
  EXPECT_EQ(Playback.ScreenImage, before);
}

}  // namespace
}  // namespace slidaroo
