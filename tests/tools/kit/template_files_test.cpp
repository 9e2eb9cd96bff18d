// Where the tool finds the show template and the sample show from its own
// location, and the settings a folder without Demo.exe takes from them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kit/player_settings.h"
#include "kit/show_timeline.h"
#include "kit/template_files.h"
#include "kit/tool_files.h"
#include "support/pty_session.h"

namespace slidaroo {
namespace {

namespace fs = std::filesystem;
using testing::TemporaryFolder;

void Touch(const std::string& path) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path) << "x";
}

TEST(ToolTemplate, FoundWhereInstalledElseBesideTheToolInTheBuildFolder) {
  TemporaryFolder root;
  const std::string installedTool = root / "usr/bin/slidekit";
  const std::string buildTool = root / "build/slidekit";
  Touch(installedTool);
  Touch(buildTool);
  EXPECT_EQ(slidekit::FindTemplate(installedTool), std::nullopt);
  EXPECT_EQ(slidekit::FindSampleShow(installedTool), std::nullopt);

  // Beside the tool, as the build leaves them.
  Touch(root / "usr/bin/Demo.exe");
  fs::create_directories(root / "usr/bin/sample");
  EXPECT_EQ(slidekit::FindTemplate(installedTool), root / "usr/bin/Demo.exe");
  EXPECT_EQ(slidekit::FindSampleShow(installedTool), root / "usr/bin/sample");
  // Installed: share/slidaroo/ comes first.
  Touch(root / "usr/share/slidaroo/Demo.exe");
  fs::create_directories(root / "usr/share/slidaroo/sample");
  EXPECT_EQ(slidekit::FindTemplate(installedTool), root / "usr/bin/../share/slidaroo/Demo.exe");
  EXPECT_EQ(slidekit::FindSampleShow(installedTool), root / "usr/bin/../share/slidaroo/sample");

  // Only a regular file is a template, only a folder a sample show.
  fs::create_directories(root / "build/Demo.exe");
  Touch(root / "build/sample");
  EXPECT_EQ(slidekit::FindTemplate(buildTool), std::nullopt);
  EXPECT_EQ(slidekit::FindSampleShow(buildTool), std::nullopt);
}

// The video encoder: PREFIX/lib/slidaroo/ once installed, else beside the
// tool; and from there it finds the template and the sample show that
// PREFIX/bin/slidekit finds.
TEST(ToolTemplate, TheVideoEncoderIsFoundInThePackagesPrivateFolderAndFindsWhatTheToolFinds) {
  TemporaryFolder root;
  const std::string installedTool = root / "usr/bin/slidekit";
  const std::string buildTool = root / "build/slidekit";
  const std::string installedEncoder = root / "usr/lib/slidaroo/slidekit-video";
  Touch(installedTool);
  Touch(buildTool);
  EXPECT_EQ(slidekit::FindVideoEncoder(installedTool), std::nullopt);
  EXPECT_EQ(slidekit::FindVideoEncoder(buildTool), std::nullopt);
  Touch(root / "build/slidekit-video");
  EXPECT_EQ(slidekit::FindVideoEncoder(buildTool), root / "build/slidekit-video");
  Touch(installedEncoder);
  EXPECT_EQ(slidekit::FindVideoEncoder(installedTool), root / "usr/bin/../lib/slidaroo/slidekit-video");
  fs::create_directories(root / "usr/bin/slidekit-video");
  EXPECT_EQ(slidekit::FindVideoEncoder(installedTool), root / "usr/bin/../lib/slidaroo/slidekit-video");
  fs::remove(installedEncoder);
  fs::create_directories(installedEncoder);
  EXPECT_EQ(slidekit::FindVideoEncoder(installedTool), std::nullopt);

  EXPECT_EQ(slidekit::FindTemplate(installedEncoder), std::nullopt);
  Touch(root / "usr/share/slidaroo/Demo.exe");
  fs::create_directories(root / "usr/share/slidaroo/sample");
  EXPECT_EQ(slidekit::FindTemplate(installedEncoder), root / "usr/bin/../share/slidaroo/Demo.exe");
  EXPECT_EQ(slidekit::FindSampleShow(installedEncoder), root / "usr/bin/../share/slidaroo/sample");
  // Only the package's own private folder is taken for it.
  const std::string otherEncoder = root / "usr/lib/other/slidekit-video";
  Touch(otherEncoder);
  EXPECT_EQ(slidekit::FindTemplate(otherEncoder), std::nullopt);
}

TEST(ToolTemplate, AFolderWithoutDemoExeTakesTheTemplatesSettingsElseThoseAsBuilt) {
  TemporaryFolder show, templates;
  const std::string templatePath = templates / "Demo.exe";
  fs::copy_file(SLIDAROO_DEMO_EXE, templatePath);
  // Set by the player's own settings commands.
  ASSERT_EQ(slidekit::ChangeStoredSetting(templates.Path(), "TIMEOUT", 7).outcome, slidekit::SettingOutcome::Changed);
  ASSERT_EQ(slidekit::ChangeStoredSetting(templates.Path(), "SCREENS", 3).outcome, slidekit::SettingOutcome::Changed);

  const slidekit::ShowSettings fromTemplate = slidekit::ReadShowSettings(show.Path(), templatePath);
  EXPECT_EQ(fromTemplate.timeoutSeconds, 7);
  EXPECT_EQ(fromTemplate.lastScreenNumber, 3);
  EXPECT_EQ(fromTemplate.source, slidekit::SettingsSource::Template);
  EXPECT_EQ(fromTemplate.executable, templatePath);

  // No template either: the records the tool was built with, as the built player has them.
  const slidekit::ShowSettings built = slidekit::ReadShowSettings(show.Path(), std::nullopt);
  const slidekit::ShowSettings player = slidekit::ReadExecutableSettings(SLIDAROO_DEMO_EXE);
  EXPECT_EQ(built.source, slidekit::SettingsSource::Built);
  EXPECT_EQ(built.timeoutSeconds, player.timeoutSeconds);
  EXPECT_EQ(built.lastScreenNumber, player.lastScreenNumber);

  // The folder's own Demo.exe comes first; one that is not the player is refused.
  fs::copy_file(SLIDAROO_DEMO_EXE, show / "Demo.exe");
  const slidekit::ShowSettings own = slidekit::ReadShowSettings(show.Path(), templatePath);
  EXPECT_EQ(own.source, slidekit::SettingsSource::Folder);
  EXPECT_EQ(own.lastScreenNumber, player.lastScreenNumber);
  std::ofstream(show / "Demo.exe", std::ios::trunc) << "not the player";
  EXPECT_THROW(slidekit::ReadShowSettings(show.Path(), templatePath), slidekit::ToolError);
  fs::remove(show / "Demo.exe");
  std::ofstream(templatePath, std::ios::trunc) << "not the player";
  EXPECT_THROW(slidekit::ReadShowSettings(show.Path(), templatePath), slidekit::ToolError);
}

}  // namespace
}  // namespace slidaroo
