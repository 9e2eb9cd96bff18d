/*
 * Splits a file into its content and the SAUCE record in its last bytes. It works backwards: the
 * fixed-size record, then the comment block it counts, then one end-of-file byte. The content is a
 * view of the caller's bytes, which must outlive it. Without a record the whole file comes back
 * untouched.
 */
#include "import/sauce_record.h"

#include <algorithm>
#include <string_view>

namespace slidekit {

namespace {

constexpr std::string_view kSauceId = "SAUCE00";
constexpr std::string_view kCommentId = "COMNT";
constexpr std::size_t kCommentLineBytes = 64;
// Where the fields lie in the record.
constexpr std::size_t kDataTypeAt = 94, kFileTypeAt = 95, kInfo1At = 96, kInfo2At = 98, kCommentsAt = 104,
                      kFlagsAt = 105;
constexpr std::uint8_t kDataTypeCharacter = 1, kDataTypeBinaryText = 5;
constexpr std::uint8_t kIceColoursFlag = 0x01;

bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view text) {
  return bytes.size() >= text.size() && std::equal(text.begin(), text.end(), bytes.begin());
}

// Low byte first: 0x50 0x00 gives 80. The caller ensures that `at + 1` is in range.
std::uint16_t Little16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

}  // namespace

SauceSplit SplitSauce(std::span<const std::uint8_t> file) {
  if (file.size() < kSauceBytes) return {file, std::nullopt};
  const std::span<const std::uint8_t> raw = file.subspan(file.size() - kSauceBytes);
  if (!StartsWith(raw, kSauceId)) return {file, std::nullopt};
  SauceRecord record;
  record.dataType = raw[kDataTypeAt];
  record.fileType = raw[kFileTypeAt];
  if (record.dataType == kDataTypeCharacter) {
    record.width = Little16(raw, kInfo1At);
    record.lines = Little16(raw, kInfo2At);
  } else if (record.dataType == kDataTypeBinaryText) {
    // The byte holds half the width: 80 means 160 columns.
    record.width = static_cast<std::uint16_t>(record.fileType * 2);
  }
  record.iceColours = (raw[kFlagsAt] & kIceColoursFlag) != 0 &&
                      (record.dataType == kDataTypeCharacter || record.dataType == kDataTypeBinaryText);

  std::size_t end = file.size() - kSauceBytes;
  // The comment block, when the record counts one and it is really there.
  const std::size_t comments = raw[kCommentsAt];
  // Two comments take 5 + 2 * 64 = 133 bytes.
  const std::size_t commentBytes = kCommentId.size() + comments * kCommentLineBytes;
  // The size test keeps `end - commentBytes` from wrapping below zero; without the matching id,
  // the bytes stay in the content.
  if (comments > 0 && end >= commentBytes && StartsWith(file.subspan(end - commentBytes), kCommentId))
    end -= commentBytes;
  if (end > 0 && file[end - 1] == kEndOfFileByte) --end;
  return {file.first(end), record};
}

}  // namespace slidekit
