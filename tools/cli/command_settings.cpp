// settings: the two settings of a show's Demo.exe, shown or changed by the
// player's own settings commands.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "kit/player_settings.h"
#include "kit/tool_files.h"
#include "kit/tool_messages.h"
#include "settings/settings_commands.h"

namespace slidekit {

namespace {

// One change asked for on the command line. It keeps the number and the text it came from, because
// a number too long for 64 bits is replaced by a limit, and a refusal should still quote what was
// typed.
struct SettingChange {
  std::string key;
  std::int64_t value;
  std::string given;
};

std::string UpperCase(std::string word) {
  // The parameter is an unsigned char because toupper is undefined for negative values, which a
  // plain char can give for bytes above 127.
  std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::toupper(c); });
  return word;
}

// The words after the folder: KEY VALUE pairs, each key once.
std::vector<SettingChange> ReadChanges(const std::vector<std::string>& words) {
  const std::string timeout = TimeoutKey(), screens = ScreensKey();
  std::vector<SettingChange> changes;
  // Word 0 is the folder, so the pairs begin at 1: in ". timeout 45 screens 9" the keys are words
  // 1 and 3 and their values words 2 and 4.
  for (std::size_t i = 1; i < words.size(); i += 2) {
    const std::string key = UpperCase(words[i]);
    if (key != timeout && key != screens)
      throw UsageError{"no setting \"" + Shown(words[i]) + "\" (" + timeout + " or " + screens + ")"};
    // Compares the upper-case forms, so "screens 4 SCREENS 5" is also refused as given twice.
    if (std::any_of(changes.begin(), changes.end(), [&](const SettingChange& c) { return c.key == key; }))
      throw UsageError{key + " given twice"};
    // Must come before the value is read, as words[i + 1] would lie past the end when the last key
    // stands alone.
    if (i + 1 == words.size()) throw UsageError{key + " needs a value"};
    std::optional<std::int64_t> value = WholeNumber(words[i + 1]);
    // A whole number too long for 64 bits is as far out of range as one that fits.
    const std::string_view digits = std::string_view(words[i + 1]).substr(words[i + 1].starts_with('-') ? 1 : 0);
    // Keeps an overlong number apart from a word that is no number. Twenty nines become INT64_MAX
    // and are later refused as out of range; "abc" and a lone "-" stay without a value and count
    // as a wrong command line.
    if (!value && !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos)
      value = words[i + 1].starts_with('-') ? INT64_MIN : INT64_MAX;
    if (!value) throw UsageError{key + " takes a whole number, not \"" + Shown(words[i + 1]) + "\""};
    changes.push_back({key, *value, words[i + 1]});
  }
  return changes;
}

// Reads one stored setting or throws the refusal. It serves both to show a value and, with its
// result ignored, to make sure that the record can be found before a change.
SettingResult StoredSetting(const std::string& folder, const std::string& key) {
  SettingResult result = ShowStoredSetting(folder, key);
  if (result.outcome != SettingOutcome::Shown) throw ToolError{SettingRefusal(result, folder, key, "")};
  return result;
}

// Shows both settings, or makes the changes: each value checked, and both
// records found, before the first is changed.
int RunSettings(const CommandLine& line, ToolIo& io) {
  const std::string& folder = line.files[0];
  // The words are read before the folder is looked at, so a mistyped key or value is reported even
  // when the folder is wrong too.
  const std::vector<SettingChange> changes = ReadChanges(line.files);
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    throw ToolError{Shown(folder) + " is not a folder (give the folder of the show)"};
  if (changes.empty()) {
    for (const std::string& key : {TimeoutKey(), ScreensKey()})
      SayLine(io, key + " " + std::to_string(StoredSetting(folder, key).stored));
    return 0;
  }
  // This first pass stores nothing. Joined with the loop below, it would let a bad second value be
  // found only after the first had been written.
  for (const SettingChange& change : changes) {
    // The player refuses such a value before it opens anything.
    if (!slidaroo::IsStorableSetting(static_cast<int>(std::clamp<std::int64_t>(change.value, -1, 1000)))) {
      const int value = static_cast<int>(std::clamp<std::int64_t>(change.value, INT32_MIN, INT32_MAX));
      // The change is asked for only to obtain the player's own refusal, which is thrown whatever
      // it says. The message gets the text as typed, not the clamped number.
      throw ToolError{SettingRefusal(ChangeStoredSetting(folder, change.key, value), folder, change.key, change.given)};
    }
    // Called for its throw alone: a record that cannot be found stops the run here, before the
    // second pass.
    StoredSetting(folder, change.key);
  }
  for (const SettingChange& change : changes) {
    // The cast loses nothing, since the first pass let through only values that can be stored.
    const int value = static_cast<int>(change.value);
    const SettingResult result = ChangeStoredSetting(folder, change.key, value);
    if (result.outcome != SettingOutcome::Changed)
      throw ToolError{SettingRefusal(result, folder, change.key, change.given)};
    // Both numbers come from the result of the change itself, not from the earlier check, so the
    // old value shown is the one actually replaced.
    SayLine(io, change.key + " " + std::to_string(result.changedTo) + " (was " + std::to_string(result.stored) + ")");
  }
  return 0;
}

}  // namespace

// The limit of five words is the folder and two pairs of key and value. Too few words within a
// pair are left for ReadChanges to find.
extern const Command kSettingsCommand{
    .name = "settings",
    .synopsis = "DIR [TIMEOUT N] [SCREENS N]",
    .summary = "show or change the settings of the Demo.exe in DIR",
    .details = "Without values, writes the two settings of the show's Demo.exe, one a line:\n"
               "\"TIMEOUT 30\" (the seconds each screen stays up) and \"SCREENS 9\" (the\n"
               "highest screen number the show plays). With TIMEOUT N, SCREENS N or both,\n"
               "changes them, each N from 1 to 999, and writes each new value with the one\n"
               "it replaced. The change is Demo.exe's own: \"./Demo.exe SCREENS 4\" in DIR does\n"
               "the same, with the same lock and the same atomic replace of the file, but\n"
               "always ends with status 0; this command tells with its status. Every value\n"
               "is checked, and both records found, before the first is changed.\n"
               "Exit status: 0 shown or changed; 1 refused (a value out of range, a Demo.exe\n"
               "that cannot be rewritten, no Demo.exe in DIR, or one that holds no settings\n"
               "records and so is not the player), nothing changed; 2 a wrong command line.\n",
    .options = {},
    .minFiles = 1,
    .maxFiles = 5,
    .run = RunSettings,
};

}  // namespace slidekit
