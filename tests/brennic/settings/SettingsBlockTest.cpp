/*
 * Each test prepares raw memory, calls one of the settings functions on it and checks both the
 * result and the neighbouring bytes. A block is reset and its profile index looked up; a button
 * record gets a macro name that must stay inside its field.
 */
#include "brennic/settings/SettingsBlock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using brennic::ButtonRecord;

TEST(SettingsBlock, ResetLeavesOnlyTheCurrentProfileSet) {
  auto block = std::make_unique<brennic::SettingsBlock>();
  std::memset(block.get(), 0xFF, sizeof *block);
  brennic::ResetSettings(*block);
  EXPECT_EQ(block->currentProfile, -1);
  EXPECT_EQ(brennic::CurrentProfile(*block), nullptr);
  const auto* bytes = reinterpret_cast<const unsigned char*>(block.get());
  for (std::size_t i = 4; i < sizeof *block; ++i) ASSERT_EQ(bytes[i], 0) << "offset " << i;
  block->currentProfile = 4;
  EXPECT_EQ(brennic::CurrentProfile(*block), &block->profiles[4]);
  block->currentProfile = 5;
  EXPECT_EQ(brennic::CurrentProfile(*block), nullptr);
}

TEST(SettingsBlock, AMacroNameNeverReachesTheRepeatCount) {
  struct Case {
    std::string name;
    std::string kept;
  };
  // At most 21 bytes are kept. In the last case one letter and six three-byte characters make 19;
  // a seventh would need 22, so it is dropped whole.
  const Case cases[] = {
      {"combo", "combo"},
      {std::string(24, 'a'), std::string(21, 'a')},  // a full-length name from the mouse
      {"a\xE5\xAE\x8F\xE5\xAE\x8F\xE5\xAE\x8F\xE5\xAE\x8F\xE5\xAE\x8F\xE5\xAE\x8F\xE5\xAE\x8F",
       "a\xE5\xAE\x8F\xE5\xAE\x8F\xE5\xAE\x8F\xE5\xAE\x8F\xE5\xAE\x8F\xE5\xAE\x8F"},  // whole characters
  };
  for (const Case& c : cases) {
    ButtonRecord record{};
    record.repeatCount = 7;
    brennic::SetMacroName(record, c.name);
    EXPECT_EQ(brennic::MacroName(record), c.kept);
    EXPECT_EQ(record.repeatCount, 7);
  }
  ButtonRecord legacy{};  // a name written without a terminator still reads within its field
  std::memset(legacy.name, 'x', sizeof legacy.name);
  // A read running on into this field would pick up y's.
  legacy.repeatCount = 0x00797979;
  EXPECT_EQ(brennic::MacroName(legacy), std::string(22, 'x'));
}

}  // namespace
