// Tall art in pieces: from-ansi --row takes 25 rows from any row, and --split
// (from-bin's too) makes one screen per 25 rows after the highest screen of a
// folder; with a SAUCE record's height and without a record.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "cli/command_table.h"
#include "import/ansi_import.h"
#include "support/playback_test_support.h"

namespace slidaroo {
namespace {

using namespace playback_testing;

// 60 rows of 80 columns in code page 437 and a SAUCE record that says so.
// Row r: a bar of 1 + 3r mod 40 full blocks in colour 1 + r mod 7 (bright in
// its first half), three shades, and "row r" at its end in bright white;
// every tenth row instead a band of blanks on blue.
const std::string kArt = std::string(SLIDAROO_SOURCE_DIR) + "/tests/tools/import/art/sixty_rows.ans";

Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string Text(const Bytes& screen, int row, int from, int to) {
  std::string text;
  for (int column = from; column < to; ++column)
    text += static_cast<char>(screen[static_cast<std::size_t>(ImageOffset(row, column))]);
  return text;
}

// Whether `screen` at its row `row` shows the art's row `artRow`.
void ExpectArtRow(const Bytes& screen, int row, int artRow) {
  const std::string where = "screen row " + std::to_string(row) + ", art row " + std::to_string(artRow);
  const auto attribute = [&](int column) { return screen[static_cast<std::size_t>(ImageOffset(row, column)) + 1]; };
  if (artRow % 10 == 0) {
    EXPECT_EQ(Text(screen, row, 0, 80), std::string(80, ' ')) << where;
    EXPECT_EQ(attribute(0), 0x1F) << where;
    EXPECT_EQ(attribute(79), 0x1F) << where;
    return;
  }
  const int bar = 1 + (artRow * 3) % 40;
  const int pc = std::array{0, 4, 2, 6, 1, 5, 3, 7}[static_cast<std::size_t>(1 + artRow % 7)];
  EXPECT_EQ(Text(screen, row, 0, bar), std::string(static_cast<std::size_t>(bar), '\xDB')) << where;
  EXPECT_EQ(attribute(0), pc | 8) << where;
  EXPECT_EQ(attribute(bar - 1), bar == 1 ? (pc | 8) : pc) << where;
  EXPECT_EQ(Text(screen, row, bar, bar + 3), "\xB2\xB1\xB0") << where;
  EXPECT_EQ(attribute(bar), pc << 4) << where;
  char label[9];
  std::snprintf(label, sizeof label, "row %3d ", artRow);
  EXPECT_EQ(Text(screen, row, 72, 80), label) << where;
}

void ExpectBlankRow(const Bytes& screen, int row) {
  for (int column = 0; column < 80; ++column) {
    const auto at = static_cast<std::size_t>(ImageOffset(row, column));
    ASSERT_EQ(std::make_pair(int{screen[at]}, int{screen[at + 1]}), std::make_pair(int{' '}, 0x07))
        << "row " << row << ", column " << column;
  }
}

// The art with its record's height set to `lines`, or without its record.
Bytes ArtWithHeight(int lines) {
  Bytes art = ReadAll(kArt);
  if (lines < 0) {
    art.resize(art.size() - 129);  // the record and the 0x1A before it
    return art;
  }
  const std::size_t record = art.size() - 128;
  art[record + 98] = static_cast<std::uint8_t>(lines & 0xFF);
  art[record + 99] = static_cast<std::uint8_t>(lines >> 8);
  return art;
}

int Slidekit(const std::vector<std::string>& words, slidekit::ToolIo& io) { return slidekit::RunTool(words, io); }

TEST(ToolTallArt, RowTakesTheTwentyFiveRowsFromAnyRow) {
  InFreshFolder folder;
  WriteBytes("art.ans", ReadAll(kArt));
  slidekit::ToolIo io;
  // Without a choice, the art is too tall for a screen, as before.
  EXPECT_EQ(Slidekit({"from-ansi", "art.ans", "-o", "top.scp"}, io), 1);
  EXPECT_NE(io.err.find("text below row 25"), std::string::npos) << io.err;

  for (const int first : {0, 1, 25, 35, 59}) {
    slidekit::ToolIo done;
    const std::string out = "from" + std::to_string(first) + ".scp";
    ASSERT_EQ(Slidekit({"from-ansi", "art.ans", "--row", std::to_string(first), "-o", out}, done), 0) << done.err;
    EXPECT_EQ(done.err, "");
    const Bytes screen = ReadAll(out);
    ASSERT_EQ(screen.size(), 4000u);
    for (int row = 0; row < 25; ++row) {
      if (first + row < 60) ExpectArtRow(screen, row, first + row);
      else ExpectBlankRow(screen, row);
    }
  }

  slidekit::ToolIo past;
  EXPECT_EQ(Slidekit({"from-ansi", "art.ans", "--row", "60", "-o", "past.scp"}, past), 1);
  EXPECT_EQ(past.err, "slidekit from-ansi: art.ans has 60 rows, so there is no row 60\n");
  EXPECT_FALSE(std::filesystem::exists("past.scp"));
  slidekit::ToolIo again;
  EXPECT_EQ(Slidekit({"from-ansi", "art.ans", "--row", "35", "-o", "from35.scp"}, again), 1);  // never over a file
  EXPECT_NE(again.err.find("exists already"), std::string::npos) << again.err;
}

TEST(ToolTallArt, RowOutsideTheArtSaysWhy) {
  InFreshFolder folder;
  WriteBytes("art.ans", ReadAll(kArt));
  const struct {
    std::string row;
    int status;
    std::string says;
  } cases[] = {
      {"x", 2, "--row wants a row number, 0 or more: \"x\" is none"},
      {"-1", 2, "--row wants a row number, 0 or more: \"-1\" is none"},
      {"10000", 2, "--row 10000 is past the last row art can have: tall art has 10000 rows at most (0 to 9999)"},
      {"9999", 1, "art.ans has 60 rows, so there is no row 9999"},
  };
  for (const auto& c : cases) {
    slidekit::ToolIo io;
    EXPECT_EQ(Slidekit({"from-ansi", "art.ans", "--row", c.row, "-o", "out.scp"}, io), c.status) << c.row;
    EXPECT_NE(io.err.find(c.says), std::string::npos) << io.err;
    EXPECT_FALSE(std::filesystem::exists("out.scp"));
  }
}

TEST(ToolTallArt, SplitMakesAScreenPerTwentyFiveRowsAfterTheHighestScreen) {
  // With the record's height, with more height than the art draws, and
  // without a record (as high as the art is drawn).
  const struct {
    int lines;
    int screens;
  } cases[] = {{60, 3}, {70, 3}, {76, 4}, {-1, 3}};
  for (const auto& c : cases) {
    InFreshFolder folder;
    std::filesystem::create_directory("show");
    WriteBytes("art.ans", ArtWithHeight(c.lines));
    const Bytes earlier = RawScreen([](int, int) { return std::make_pair(std::uint8_t{'E'}, std::uint8_t{0x1E}); });
    WriteBytes("show/s1.scp", earlier);
    WriteBytes("show/S4.SCP", earlier);  // the player's look-up takes any letter case
    slidekit::ToolIo io;
    ASSERT_EQ(Slidekit({"from-ansi", "art.ans", "--split", "-o", "show"}, io), 0) << io.err;
    const int rows = c.lines < 0 ? 60 : c.lines;
    EXPECT_EQ(io.out, "made " + std::to_string(c.screens) + " screens of " + std::to_string(rows) +
                          " rows: show/s5.scp to show/s" + std::to_string(4 + c.screens) + ".scp\n");
    for (int s = 0; s < c.screens; ++s) {
      const Bytes screen = ReadAll("show/s" + std::to_string(5 + s) + ".scp");
      ASSERT_EQ(screen.size(), 4000u) << c.lines;
      for (int row = 0; row < 25; ++row) {
        if (s * 25 + row < 60) ExpectArtRow(screen, row, s * 25 + row);
        else ExpectBlankRow(screen, row);
      }
    }
    EXPECT_FALSE(std::filesystem::exists("show/s" + std::to_string(5 + c.screens) + ".scp"));
    EXPECT_EQ(ReadAll("show/s1.scp"), earlier);
    EXPECT_EQ(ReadAll("show/S4.SCP"), earlier);

    // Again: after the ones just made, none of them replaced.
    slidekit::ToolIo again;
    ASSERT_EQ(Slidekit({"from-ansi", "art.ans", "--split", "-o", "show"}, again), 0) << again.err;
    EXPECT_TRUE(std::filesystem::exists("show/s" + std::to_string(4 + 2 * c.screens) + ".scp"));
    EXPECT_EQ(ReadAll("show/s5.scp"), ReadAll("show/s" + std::to_string(5 + c.screens) + ".scp"));
  }
}

TEST(ToolTallArt, SplitStartsAtScreenZeroInANewFolderAndRefusesWhatCannotGoWithIt) {
  InFreshFolder folder;
  WriteBytes("art.ans", ReadAll(kArt));
  slidekit::ToolIo io;
  ASSERT_EQ(Slidekit({"from-ansi", "art.ans", "--split", "-o", "new"}, io), 0) << io.err;
  EXPECT_EQ(io.out, "made 3 screens of 60 rows: new/s0.scp to new/s2.scp\n");
  for (const auto& words : std::vector<std::vector<std::string>>{
           {"from-ansi", "art.ans", "--split", "--row", "3", "-o", "new"},
           {"from-ansi", "art.ans", "--split", "--force", "-o", "new"},
           {"from-ansi", "art.ans", "--split", "-o", "-"},
           {"from-bin", "art.ans", "--split", "--row", "3", "-o", "new"},
           {"from-ansi", "art.ans", "--row", "x", "-o", "x.scp"},
           {"from-ansi", "art.ans", "--row", "-1", "-o", "x.scp"},
       }) {
    slidekit::ToolIo refused;
    EXPECT_EQ(Slidekit(words, refused), 2) << words[3];
    EXPECT_NE(refused.err, "");
  }
  EXPECT_FALSE(std::filesystem::exists("new/s3.scp"));
}

TEST(ToolTallArt, FromBinSplitsToo) {
  InFreshFolder folder;
  // 30 rows of binary text: row r all "A" + r in attribute r.
  Bytes art;
  for (int row = 0; row < 30; ++row)
    for (int column = 0; column < 80; ++column) {
      art.push_back(static_cast<std::uint8_t>('A' + row));
      art.push_back(static_cast<std::uint8_t>(row + 1));
    }
  WriteBytes("art.bin", art);
  std::filesystem::create_directory("show");
  WriteBytes("show/s7.scp", Bytes(4000, 0));
  slidekit::ToolIo io;
  ASSERT_EQ(Slidekit({"from-bin", "art.bin", "--split", "-o", "show"}, io), 0) << io.err;
  EXPECT_EQ(io.out, "made 2 screens of 30 rows: show/s8.scp to show/s9.scp\n");
  const Bytes first = ReadAll("show/s8.scp"), second = ReadAll("show/s9.scp");
  ASSERT_EQ(first.size(), 4000u);
  ASSERT_EQ(second.size(), 4000u);
  EXPECT_EQ(Text(first, 24, 0, 80), std::string(80, static_cast<char>('A' + 24)));
  EXPECT_EQ(Text(second, 4, 0, 80), std::string(80, static_cast<char>('A' + 29)));
  EXPECT_EQ(second[static_cast<std::size_t>(ImageOffset(4, 0)) + 1], 30);
  for (int row = 5; row < 25; ++row) ExpectBlankRow(second, row);
}

TEST(ToolTallArt, TallImportKeepsEveryRowAndAScreenStaysAsItWas) {
  const Bytes art = ReadAll(kArt);
  const slidekit::ImportResult tall = slidekit::ImportAnsiText(art, {.tall = true});
  ASSERT_EQ(tall.error, "");
  EXPECT_EQ(tall.rows, 60);
  EXPECT_EQ(tall.cells.size(), 60u * 160u);
  EXPECT_TRUE(tall.sauce);
  // A text that is a screen gives the same screen either way.
  const std::string small = "\x1b[2J\x1b[1;31mhi\x1b[0m\r\n\x1b[44m\x1b[K\r\nthere";
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(small.data()), small.size());
  const slidekit::ImportResult screen = slidekit::ImportAnsiText(bytes, slidekit::TextEncoding::Utf8);
  const slidekit::ImportResult asTall = slidekit::ImportAnsiText(bytes, {.tall = true});
  ASSERT_EQ(screen.error, "");
  EXPECT_EQ(asTall.image, screen.image);
  EXPECT_EQ(asTall.rows, 25);  // erased in display: the whole screen
  EXPECT_EQ(slidekit::ArtScreen(asTall, 0), screen.image);
}

}  // namespace
}  // namespace slidaroo
