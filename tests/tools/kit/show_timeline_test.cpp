// The unattended show as the export commands take it from the program: the
// screens in order, each up for the player's time, windows with their notice,
// blink edges, the report, and the settings of the folder's Demo.exe.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "export/export_options.h"
#include "support/export_test_support.h"
#include "playback/screen_image.h"
#include "kit/show_timeline.h"
#include "support/pty_session.h"

namespace slidaroo {
namespace {

using namespace export_testing;
namespace fs = std::filesystem;

std::string RowText(const VideoMemory& video, int row, int column, int length) {
  std::string text;
  for (int c = column; c < column + length; ++c) text += static_cast<char>(video.Character(row, c));
  return text;
}

// The first update of each screen file, in the order they are first shown.
std::vector<std::pair<std::string, std::size_t>> ScreensInOrder(const slidekit::ShowTimeline& timeline) {
  std::vector<std::pair<std::string, std::size_t>> screens;
  for (std::size_t i = 0; i < timeline.updates.size(); ++i) {
    const std::string& name = timeline.updates[i].screenFile;
    if (!name.empty() && (screens.empty() || screens.back().first != name)) screens.push_back({name, i});
  }
  return screens;
}

// A copy of the sample show in a fresh folder, to change.
void CopySample(const testing::TemporaryFolder& folder) {
  for (const auto& entry : fs::directory_iterator(kSampleShow))
    if (entry.path().extension() == ".scp") fs::copy_file(entry.path(), folder / entry.path().filename().string());
}

TEST(ShowTimeline, PlaysTheSampleShowScreenByScreenForThePlayersTime) {
  const slidekit::ShowTimeline timeline = slidekit::PlayShow(kSampleShow, {});
  const auto screens = ScreensInOrder(timeline);
  ASSERT_EQ(screens.size(), 11u);
  const std::vector<std::string> names = SampleScreenFiles();
  for (std::size_t k = 0; k < screens.size(); ++k) {
    SCOPED_TRACE(names[k]);
    EXPECT_EQ(screens[k].first, names[k]);
    // Up for between T - 1.5 and T - 0.5 seconds (plus a tick) from a clock
    // that starts on a whole second.
    const std::int64_t from = timeline.updates[screens[k].second].tick;
    const std::int64_t to =
        k + 1 < screens.size() ? timeline.updates[screens[k + 1].second].tick : timeline.updates.back().tick;
    EXPECT_GE(slidekit::SecondsAt(to - from), 30 - 1.5);
    EXPECT_LE(slidekit::SecondsAt(to - from), 30 - 0.5 + 1 / 18.2);
    // A raw screen shows as its file holds it.
    const std::string file = ReadText(kSampleShow + "/" + names[k]);
    if (file.size() == 4000) {
      EXPECT_EQ(std::string(timeline.updates[screens[k].second].video.bytes.begin(),
                            timeline.updates[screens[k].second].video.bytes.end()),
                file);
    }
  }
  // A window screen: its notice on row 23, bright white on black.
  const VideoMemory& window = timeline.updates[screens[4].second].video;  // s3.scp
  EXPECT_EQ(RowText(window, 22, 12, 57), " Image file displayed in position used by Tovik Choosely ");
  EXPECT_EQ(window.Attribute(22, 12), 0x0F);
  // The end: the success report on a cleared screen.
  const VideoMemory& end = timeline.updates.back().video;
  EXPECT_EQ(RowText(end, 0, 0, 44), " Tovik Slidaroo 1.00 completed successfully.");
  EXPECT_EQ(end.Attribute(0, 1), 0x0A);
  EXPECT_EQ(RowText(end, 12, 0, 80), std::string(80, ' '));
  EXPECT_EQ(timeline.endTick, timeline.updates.back().tick);
}

TEST(ShowTimeline, BlinkEdgesComeEveryFiveTicksWhileBlinkingCellsShow) {
  const slidekit::ShowTimeline timeline = slidekit::PlayShow(kSampleShow, {});
  const std::optional<std::size_t> s1 = slidekit::FirstUpdateShowing(timeline, "S1.SCP");
  const std::optional<std::size_t> s2 = slidekit::FirstUpdateShowing(timeline, "s2.scp");
  ASSERT_TRUE(s1 && s2);
  ASSERT_TRUE(slidekit::ShowsBlinkingCells(timeline.updates[*s1].video, false));
  std::vector<slidekit::ShownFrame> edges;
  for (const auto& frame : slidekit::ShownFrames(timeline))
    if (frame.update == *s1 && frame.tick != timeline.updates[*s1].tick) edges.push_back(frame);
  const std::int64_t up = timeline.updates[*s2].tick - timeline.updates[*s1].tick;
  EXPECT_NEAR(static_cast<double>(edges.size()), static_cast<double>(up) / 5, 1.0);
  for (std::size_t i = 0; i < edges.size(); ++i) {
    EXPECT_EQ(edges[i].tick % 5, 0);
    EXPECT_EQ(edges[i].blinkVisible, edges[i].tick / 5 % 2 == 0);
    if (i > 0) {
      EXPECT_EQ(edges[i].tick - edges[i - 1].tick, 5);
    }
  }
  // Screen 0 has no blinking cells: no edges while it shows.
  const std::optional<std::size_t> s0 = slidekit::FirstUpdateShowing(timeline, "s0.scp");
  ASSERT_FALSE(slidekit::ShowsBlinkingCells(timeline.updates[*s0].video, false));
  for (const auto& frame : slidekit::ShownFrames(timeline)) EXPECT_FALSE(frame.update == *s0 && frame.tick != timeline.updates[*s0].tick);
}

TEST(ShowTimeline, PassesOverAMissingScreenAndEndsInTheFailureReportWhenTheLastIsMissing) {
  testing::TemporaryFolder folder;
  CopySample(folder);
  fs::remove(folder / "s4.scp");
  fs::remove(folder / "s9.scp");
  const slidekit::ShowTimeline timeline = slidekit::PlayShow(folder.Path(), {});
  std::vector<std::string> shown;
  for (const auto& [name, update] : ScreensInOrder(timeline)) shown.push_back(fs::path(name).filename().string());
  EXPECT_EQ(shown, (std::vector<std::string>{"Banner.scp", "s0.scp", "s1.scp", "s2.scp", "s3.scp", "s5.scp",
                                             "s6.scp", "s7.scp", "s8.scp"}));
  // Written at row 1, column 1 over screen 8, which stays.
  const VideoMemory& end = timeline.updates.back().video;
  EXPECT_EQ(RowText(end, 0, 0, 39), " Tovik Slidaroo 1.00 unable to proceed.");
  EXPECT_EQ(end.Attribute(0, 1), 0x0C);
  const VideoMemory& s8 = timeline.updates[*slidekit::FirstUpdateShowing(timeline, "s8.scp")].video;
  EXPECT_EQ(RowText(end, 5, 0, 80), RowText(s8, 5, 0, 80));
}

TEST(ShowTimeline, TakesTheSettingsOfTheFoldersDemoExeAndTheOptionsOverThem) {
  testing::TemporaryFolder folder;
  CopySample(folder);
  EXPECT_EQ(slidekit::ReadShowSettings(folder.Path()).timeoutSeconds, 30);  // no Demo.exe: 30 and 9
  EXPECT_EQ(slidekit::ReadShowSettings(folder.Path()).lastScreenNumber, 9);
  fs::copy_file(SLIDAROO_DEMO_EXE, folder / "Demo.exe");
  // Set as a user sets them, by the program's own settings commands.
  const std::string set = "cd '" + folder.Path() + "' && ./Demo.exe TIMEOUT 5 >/dev/null && ./Demo.exe SCREENS 2 >/dev/null";
  ASSERT_EQ(std::system(set.c_str()), 0);
  const slidekit::ShowSettings settings = slidekit::ReadShowSettings(folder.Path());
  EXPECT_EQ(settings.timeoutSeconds, 5);
  EXPECT_EQ(settings.lastScreenNumber, 2);

  const slidekit::ShowTimeline timeline = slidekit::PlayShow(folder.Path(), settings);
  const auto screens = ScreensInOrder(timeline);
  ASSERT_EQ(screens.size(), 4u);  // the banner, screens 0 to 2
  for (std::size_t k = 0; k + 1 < screens.size(); ++k) {
    const double up = slidekit::SecondsAt(timeline.updates[screens[k + 1].second].tick - timeline.updates[screens[k].second].tick);
    EXPECT_GE(up, 3.5);
    EXPECT_LE(up, 4.5 + 1 / 18.2);
  }

  // The options win over the records.
  const slidekit::ExportRequest request =
      slidekit::ReadExportRequest({folder.Path()}, "out", false, true, "12", "0");
  EXPECT_EQ(request.settings.timeoutSeconds, 12);
  EXPECT_EQ(request.settings.lastScreenNumber, 0);
  EXPECT_TRUE(request.settings.mono);
}

TEST(ShowTimeline, ShowsTheMonochromeHalvesOnAMonochromeDisplay) {
  slidekit::ShowSettings mono;
  mono.mono = true;
  const slidekit::ShowTimeline timeline = slidekit::PlayShow(kSampleShow, mono);
  const std::string s3 = ReadText(kSampleShow + "/s3.scp");  // rows 0-10, columns 20-79
  const VideoMemory& video = timeline.updates[*slidekit::FirstUpdateShowing(timeline, "s3.scp")].video;
  const std::size_t half = s3.size() / 2;
  for (int r = 0; r < 11; ++r)
    for (int c = 0; c < 60; ++c) {
      const std::size_t at = half + 2 + static_cast<std::size_t>((r * 60 + c) * 2);
      ASSERT_EQ(video.Character(r, 20 + c), static_cast<std::uint8_t>(s3[at])) << r << "," << c;
      ASSERT_EQ(video.Attribute(r, 20 + c), static_cast<std::uint8_t>(s3[at + 1])) << r << "," << c;
    }
}

TEST(ShowTimeline, LeavesTheToolWhereItWasAndPlaysTheSameTwice) {
  const fs::path before = fs::current_path();
  const slidekit::ShowTimeline first = slidekit::PlayShow(kSampleShow, {});
  EXPECT_EQ(fs::current_path(), before);
  const slidekit::ShowTimeline second = slidekit::PlayShow(kSampleShow, {});
  ASSERT_EQ(first.updates.size(), second.updates.size());
  for (std::size_t i = 0; i < first.updates.size(); ++i) {
    EXPECT_EQ(first.updates[i].tick, second.updates[i].tick);
    EXPECT_EQ(first.updates[i].video.bytes, second.updates[i].video.bytes);
  }
  EXPECT_THROW(slidekit::PlayShow("/nonexistent/show", {}), slidekit::ToolError);
  EXPECT_EQ(fs::current_path(), before);
}

}  // namespace
}  // namespace slidaroo
