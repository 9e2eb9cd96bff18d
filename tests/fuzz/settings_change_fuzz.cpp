// The settings record search and a show or change on any Demo.exe. Holds when
// the search finds the first record of the key in the file (a key followed by
// three digits, wherever the windows fall), a change rewrites exactly those
// digits and nothing else, a show or a refused value changes nothing, and no
// other file is left beside Demo.exe.
//
// libFuzzer's timer (the one behind -timeout) raises SIGALRM every few
// seconds, and its handler returns. The program counts SIGALRM among the
// signals that end it: one that comes while a change copies Demo.exe stops
// the copy, and the change leaves the file as it was and says it could not
// be made (the run would end there). Only where the timer went off during
// the change may the change be missing then; it is made once more.
//
// Input: one byte of choices (bit 0 the key, bit 1 change rather than show),
// the value (2 bytes), the length of a run of filler put ahead of the rest
// (2 bytes, so records fall anywhere among the windows), the filler byte, then
// the rest of the file.
#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/error_trap.h"
#include "runtime/file_access.h"
#include "console/console.h"
#include "console/headless_backend.h"
#include "fuzz_support.h"
#include "settings/find_settings_record.h"
#include "settings/settings_commands.h"
#include "settings/settings_records.h"

using namespace slidaroo;
using slidaroo::fuzz::InputReader;

namespace {

// The 0-based index of the first key that three decimal digits follow.
std::optional<std::size_t> FirstRecord(const std::string& file, const std::string& key) {
  for (std::size_t at = file.find(key); at != std::string::npos; at = file.find(key, at + 1)) {
    if (at + key.size() + 3 > file.size()) return std::nullopt;
    const auto digits = file.substr(at + key.size(), 3);
    if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return at;
  }
  return std::nullopt;
}

// Whether the real-time interval timer expired between two readings of it:
// the time gone by reached what was left of it, or it started again from its
// interval. Never when it is not set, as under -timeout=0.
class AlarmTimer {
 public:
  AlarmTimer() : started_(std::chrono::steady_clock::now()) { getitimer(ITIMER_REAL, &start_); }
  bool ExpiredSince() const {
    itimerval now {};
    getitimer(ITIMER_REAL, &now);
    const auto gone = std::chrono::steady_clock::now() - started_;
    return Left(start_).count() != 0 && (gone >= Left(start_) || Left(now) > Left(start_));
  }

 private:
  static std::chrono::microseconds Left(const itimerval& t) {
    return std::chrono::seconds(t.it_value.tv_sec) + std::chrono::microseconds(t.it_value.tv_usec);
  }
  std::chrono::steady_clock::time_point started_;
  itimerval start_ {};
};

constexpr const char* kNotProcessed = "Tovik Slidaroo was not able to process DEMO.exe.";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterPrivateFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InputReader input(data, size);
  const std::uint8_t choice = input.Byte();
  const auto value = static_cast<std::int16_t>(input.Word());
  const std::size_t fillerLength = input.Word() % 20000;
  const char filler = static_cast<char>(input.Byte());
  const auto rest = input.Rest();
  std::string before(fillerLength, filler);
  before.append(reinterpret_cast<const char*>(rest.data()), rest.size());
  const std::string key = (choice & 1) ? "SCREENS" : "TIMEOUT";
  const bool change = (choice & 2) != 0;

  fuzz::WriteWholeFile("Demo.exe", std::span(reinterpret_cast<const std::uint8_t*>(before.data()), before.size()));
  const auto expectedAt = FirstRecord(before, key);

  ResetErrorTrap();
  {
    ScopedErrorTrap trap;
    int file = OpenFile("Demo.exe", FileMode::Read);
    FUZZ_CHECK(file != kNoFile, "Demo.exe did not open");
    const auto match = FindSettingsRecord(file, key);
    FUZZ_CHECK(match.has_value() == expectedAt.has_value(), "the search found a record where there is none, or none where there is one");
    if (match) {
      FUZZ_CHECK(match->DigitsPosition() - 1 == static_cast<std::int64_t>(*expectedAt + key.size()),
                 "the search found another record than the first");
      FUZZ_CHECK(match->Digits() == before.substr(*expectedAt + key.size(), 3), "the digits shown are not the file's");
      FUZZ_CHECK(match->window.size() <= 5000, "a window larger than 5000 bytes");
    }
    FUZZ_CHECK(ErrorFlag == 0, "a readable file failed a search");
    CloseFile(file);
  }

  const bool changes = change && expectedAt && value >= 1 && value <= 999;
  std::string expected = before;
  if (changes) expected.replace(*expectedAt + key.size(), 3, EncodeSettingValue(value));

  std::string after, said;
  for (int attempt = 1;; ++attempt) {
    HeadlessBackend::Options options;
    options.stream = true;
    HeadlessBackend backend(options);
    StartConsole(backend);
    ResetErrorTrap();
    const AlarmTimer timer;
    if (change)
      ChangeSetting(key, value);
    else
      ShowSetting(key);
    const bool alarm = timer.ExpiredSince();
    CloseAllFiles();
    ResetErrorTrap();
    after = fuzz::ReadWholeFile("Demo.exe");
    said = backend.StreamText();
    if (after == expected || after != before || !alarm) break;
    FUZZ_CHECK(said.find(kNotProcessed) != std::string::npos,
               "a change stopped by a signal did not say that it was not made");
    FUZZ_CHECK(attempt < 10, "the timer went off during every one of ten changes");
  }
  FUZZ_CHECK(after.size() == before.size(), "the file changed its length");
  for (std::size_t i = 0; i < after.size(); ++i)
    if (after[i] != before[i])
      FUZZ_CHECK(expectedAt && i >= *expectedAt + key.size() && i < *expectedAt + key.size() + 3,
                 "a byte other than the record's digits changed at " + std::to_string(i));
  FUZZ_CHECK(after == expected, "the digits written are not the value's");
  FUZZ_CHECK(!changes || said.find(". . . changed to") != std::string::npos, "a change made did not say so");
  FUZZ_CHECK(fuzz::ListWorkingDirectory() == "Demo.exe ", "files left beside Demo.exe: " + fuzz::ListWorkingDirectory());
  return 0;
}
