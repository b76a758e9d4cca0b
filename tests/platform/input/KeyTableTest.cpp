// The key table: usages, key numbers and virtual keys, each way.

#include "platform/input/KeyTable.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <algorithm>

namespace {

TEST(KeyTable, UsagesGiveTheirKeysAndTheKeysTheirVirtualKeys) {
  struct Case {
    int usage;
    int key;
    int vk;  // of the key
  };
  const Case cases[] = {
      // Character keys: the layout's virtual keys.
      {0x04, KEY_A, 'A'},
      {0x1D, KEY_Z, 'Z'},
      {0x27, KEY_0, '0'},
      {0x28, KEY_ENTER, 0x0D},
      {0x31, KEY_BACKSLASH, 0xDC},
      {0x45, KEY_F12, 0x7B},
      {0x64, KEY_102ND, 0xE2},
      // Keys with virtual keys of their own: navigation, keypad, modifiers, volume.
      {0x4A, KEY_HOME, 0x24},
      {0x53, KEY_NUMLOCK, 0x90},
      {0x58, KEY_KPENTER, 0x6C},
      {0x5F, KEY_KP7, 0x67},
      {0x62, KEY_KP0, 0x60},
      {0x65, KEY_COMPOSE, 0x5D},
      {0x7F, KEY_MUTE, 0xAD},
      {0xE0, KEY_LEFTCTRL, 0xA2},
      {0xE6, KEY_RIGHTALT, 0xA5},
      {0xE7, KEY_RIGHTMETA, 0x5C},
      // No key: no usage, the ISO key the kernel folds into backslash, unassigned usages.
      {0x00, 0, 0},
      {0x03, 0, 0},
      {0x32, 0, 0},
      {0x66, 0, 0},
      {0xE8, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.usage);
    const std::uint16_t key = input::KeyOfUsage(static_cast<std::uint8_t>(c.usage));
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(input::VirtualKeyOfKey(key), c.vk);
  }
}

TEST(KeyTable, VirtualKeysGiveTheirKeys) {
  const std::pair<int, int> cases[] = {
      {'A', KEY_A},
      {0x0D, KEY_ENTER},
      {0x10, KEY_LEFTSHIFT},
      {0x11, KEY_LEFTCTRL},
      {0x12, KEY_LEFTALT},
      {0xA1, KEY_RIGHTSHIFT},
      {0x0C, KEY_KP5},
      {0x65, KEY_KP5},
      {0x24, KEY_HOME},
      {0x6C, KEY_KPENTER},
      {0xB3, KEY_PLAYPAUSE},
      {0xB1, KEY_PREVIOUSSONG},
      {0xF1, 0},
      {0x00, 0},
      {0xFF, 0},
  };
  for (auto [vk, key] : cases) EXPECT_EQ(input::KeyOfVirtualKey(static_cast<std::uint16_t>(vk)), key) << vk;
}

// Two rows that claimed one virtual key, or a key whose virtual key leads elsewhere, would send
// a virtual key's injection to the wrong key.
TEST(KeyTable, EveryKeyIsFoundAgainByItsVirtualKey) {
  const std::vector<std::uint16_t> keys = input::InjectableKeys();
  ASSERT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
  for (std::uint16_t key : keys) {
    const std::uint16_t vk = input::VirtualKeyOfKey(key);
    ASSERT_NE(vk, 0) << "key " << key;
    EXPECT_EQ(input::KeyOfVirtualKey(vk), key) << "key " << key << ", virtual key " << vk;
  }
  EXPECT_EQ(input::VirtualKeyOfKey(KEY_F13), 0);
}

}  // namespace
