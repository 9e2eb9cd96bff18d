#include "settings/settings_records.h"

#include <cstddef>
#include <cstdlib>

#include "runtime/number_reading.h"

namespace slidaroo {

namespace {

// Both records in one object whose file offset is a multiple of 8 (a loaded
// section's file offset follows its address modulo the page size). Each record
// starts 2 bytes past a multiple of 4, which keeps it clear of the positions
// where a 5000-byte search window with a 100-byte overlap would cut its key
// from its digits: those start at file offsets 4991 + 4900k to 4993 + 4900k,
// that is 3, 0 and 1 modulo 4.
struct RecordBlock {
  char lead[2];
  SettingsRecord timeout;
  char gap[2];
  SettingsRecord screens;
};
static_assert(offsetof(RecordBlock, timeout) % 4 == 2);
static_assert(offsetof(RecordBlock, screens) % 4 == 2);

alignas(8) const RecordBlock records = {
    {0, 0},
    {{'T', 'I', 'M', 'E', 'O', 'U', 'T', '0', '3', '0'}},
    {0, 0},
    {{'S', 'C', 'R', 'E', 'E', 'N', 'S', '0', '0', '9'}},
};

// The loaded copy, through a pointer the compiler cannot follow, read through
// volatile access: no read is folded into a constant, and the object itself
// stays in the program's read-only data.
const volatile RecordBlock& LoadedRecords() {
  const RecordBlock* block = &records;
  __asm__("" : "+r"(block));
  return *block;
}

std::string ReadBytes(const volatile SettingsRecord& record, std::size_t first, std::size_t count) {
  std::string text(count, '\0');
  for (std::size_t i = 0; i < count; ++i) text[i] = record.bytes[first + i];
  return text;
}

}  // namespace

const volatile SettingsRecord& TimeoutRecord() { return LoadedRecords().timeout; }
const volatile SettingsRecord& ScreensRecord() { return LoadedRecords().screens; }

std::string RecordKey(const volatile SettingsRecord& record) { return ReadBytes(record, 0, kRecordKeyLength); }

std::string RecordDigits(const volatile SettingsRecord& record) {
  return ReadBytes(record, kRecordKeyLength, kRecordDigitCount);
}

std::int16_t LastScreenNumber() { return RoundToInt16(ReadNumber(RecordDigits(ScreensRecord()))); }

double TimeoutSeconds() { return ReadNumber(RecordDigits(TimeoutRecord())); }

std::string EncodeSettingValue(std::int16_t value) {
  // The sum wraps as 16-bit signed arithmetic does.
  const auto sum = static_cast<std::int16_t>(static_cast<std::uint16_t>(value + 1000));
  const std::string text = (sum < 0 ? "-" : " ") + std::to_string(std::abs(static_cast<int>(sum)));
  return text.size() <= kRecordDigitCount ? text : text.substr(text.size() - kRecordDigitCount);
}

}  // namespace slidaroo
