// The two settings records kept in the program's own constant data, and the
// values the running program reads from its loaded copy.
//
// A record is ten bytes of plain text: a seven-letter key and three decimal
// digits ("TIMEOUT030"). The bytes stand verbatim in Demo.exe, where the
// settings commands find and rewrite the digits; the running program reads
// them through volatile access, so a rewritten file changes the next run and
// no value is ever fixed in code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace slidaroo {

inline constexpr std::size_t kRecordKeyLength = 7;
inline constexpr std::size_t kRecordDigitCount = 3;
inline constexpr std::size_t kRecordLength = kRecordKeyLength + kRecordDigitCount;

struct SettingsRecord {
  char bytes[kRecordLength];
};

// The loaded copies, read only through volatile access.
const volatile SettingsRecord& TimeoutRecord();
const volatile SettingsRecord& ScreensRecord();

// The key (bytes 1-7) and the digits (bytes 8-10) of a loaded record. The
// settings commands compare command words with RecordKey, so that no copy of
// a key is planted in the program's code ahead of the records.
std::string RecordKey(const volatile SettingsRecord& record);
std::string RecordDigits(const volatile SettingsRecord& record);

// The highest screen number of the demo, from the loaded ScreensRecord.
std::int16_t LastScreenNumber();
// The seconds each screen stays up, from the loaded TimeoutRecord.
double TimeoutSeconds();

// The digits stored for a value: the last three characters of the decimal
// text (a blank or "-", then the digits) of value + 1000 in 16-bit signed
// arithmetic; the whole text when it is shorter (-1000 gives " 0").
std::string EncodeSettingValue(std::int16_t value);

}  // namespace slidaroo
