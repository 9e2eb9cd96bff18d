// The settings records: their values as built, the value encoding, and where
// the records stand in the built Demo.exe.
#include <gtest/gtest.h>

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "settings/find_settings_record.h"
#include "settings/settings_records.h"

namespace slidaroo {
namespace {

TEST(SettingsRecords, AsBuilt) {
  EXPECT_EQ(RecordKey(TimeoutRecord()) + RecordDigits(TimeoutRecord()), "TIMEOUT030");
  EXPECT_EQ(RecordKey(ScreensRecord()) + RecordDigits(ScreensRecord()), "SCREENS009");
  EXPECT_EQ(LastScreenNumber(), 9);
  EXPECT_EQ(TimeoutSeconds(), 30.0);
}

TEST(SettingsRecords, ValueEncoding) {
  const struct {
    std::int16_t value;
    const char* digits;
  } cases[] = {
      {0, "000"},      {1, "001"},     {5, "005"},      {30, "030"},     {999, "999"},
      {1000, "000"},   {1500, "500"},  {-1, "999"},     {-995, " 5"},    {-1000, " 0"},
      {-1005, "-5"},   {-1010, "-10"}, {-1100, "100"},  {31767, "767"},  {31768, "768"},  // sum wraps to -32768
      {32767, "769"},  // 33767 wraps to -31769
      {-32768, "768"},  // -31768
  };
  for (const auto& c : cases) EXPECT_EQ(EncodeSettingValue(c.value), c.digits) << c.value;
}

// Where the built program stands: its bytes and its ELF section headers.
class BuiltProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ifstream in(SLIDAROO_DEMO_EXE, std::ios::binary);
    ASSERT_TRUE(in) << SLIDAROO_DEMO_EXE;
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes_.size(), sizeof(Elf64_Ehdr));
    ASSERT_EQ(std::memcmp(bytes_.data(), ELFMAG, SELFMAG), 0);
  }

  // The flags of the section that holds these file offsets, or nothing.
  std::optional<std::uint64_t> SectionFlagsAt(std::size_t offset, std::size_t size) const {
    Elf64_Ehdr header;
    std::memcpy(&header, bytes_.data(), sizeof header);
    for (int i = 0; i < header.e_shnum; ++i) {
      Elf64_Shdr section;
      std::memcpy(&section, bytes_.data() + header.e_shoff + static_cast<std::size_t>(i) * header.e_shentsize,
                  sizeof section);
      if (section.sh_type != SHT_NOBITS && offset >= section.sh_offset &&
          offset + size <= section.sh_offset + section.sh_size)
        return section.sh_flags;
    }
    return std::nullopt;
  }

  std::string bytes_;
};

TEST_F(BuiltProgram, EachKeyFirstStandsInItsRecordWhereNoWindowCutsIt) {
  const struct {
    const char* key;
    const char* digits;
  } records[] = {{"TIMEOUT", "030"}, {"SCREENS", "009"}};
  std::size_t found[2] = {};
  for (int r = 0; r < 2; ++r) {
    SCOPED_TRACE(records[r].key);
    const std::size_t at = bytes_.find(records[r].key);
    ASSERT_NE(at, std::string::npos);
    found[r] = at;
    EXPECT_EQ(bytes_.substr(at + kRecordKeyLength, kRecordDigitCount), records[r].digits);
    // In the program's loaded constant data: allocated, neither code nor writable.
    const auto flags = SectionFlagsAt(at, kRecordLength);
    ASSERT_TRUE(flags);
    EXPECT_TRUE(*flags & SHF_ALLOC);
    EXPECT_FALSE(*flags & (SHF_EXECINSTR | SHF_WRITE));
    // Windows start at 1 + 4900k and are 5000 bytes long: a record that starts
    // at 4992 + 4900k .. 4994 + 4900k has its key in a window that cuts its digits.
    const auto position = static_cast<std::int64_t>(at) + 1;
    const auto step = kSearchWindowSize - kSearchWindowOverlap;
    const auto firstCut = kSearchWindowSize - static_cast<std::int64_t>(kRecordLength) + 2;  // 4992
    EXPECT_FALSE(position >= firstCut && (position - firstCut) % step <= 2) << "record at " << position;
  }
  // Both records of the one constant object, the screens 12 bytes behind the timeout.
  EXPECT_EQ(found[1], found[0] + 12);
}

// Nowhere else in the whole file, debug sections included: a second copy
// would be found and rewritten when the first record is damaged.
TEST_F(BuiltProgram, EachKeyStandsInTheWholeFileExactlyOnce) {
  for (const std::string key : {"TIMEOUT", "SCREENS"}) {
    std::vector<std::size_t> at;
    for (std::size_t i = bytes_.find(key); i != std::string::npos; i = bytes_.find(key, i + 1)) at.push_back(i);
    EXPECT_EQ(at.size(), 1u) << key << " stands in the file " << at.size() << " times";
  }
}

}  // namespace
}  // namespace slidaroo
