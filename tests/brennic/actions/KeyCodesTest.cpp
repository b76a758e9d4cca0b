// Key codes of button records and macros become the keys they are injected as, and the
// virtual keys the key functions' table gives them.

#include "brennic/actions/KeyCodes.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

namespace {

using namespace brennic;

TEST(KeyCodes, VirtualKeysOfKeyCodes) {
  struct Case {
    int code;
    int vk;
  };
  // One row per block of the translation: through the scan code for 4..69, direct otherwise.
  const Case cases[] = {
      {0x04, 'A'},  {0x1D, 'Z'},  {0x1E, '1'}, {0x27, '0'},  {0x28, 0x0D}, {0x29, 0x1B}, {0x2C, 0x20},
      {0x2D, 0xBD}, {0x31, 0xDC}, {0x32, 0},   {0x33, 0xBA}, {0x39, 0x14}, {0x3A, 0x70}, {0x44, 0x7A},
      {0x45, 0x7B}, {70, 44},     {83, 144},   {84, 111},    {88, 108},    {89, 97},     {98, 96},
      {99, 110},    {100, 0},     {101, 93},   {102, 0},     {224, 162},   {227, 91},    {229, 161},
      {231, 92},    {241, 241},   {245, 245},  {246, 0},     {0, 0},       {3, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VirtualKeyOfKeyCode(static_cast<std::uint8_t>(c.code)), c.vk) << "code " << c.code;
  }
}

TEST(KeyCodes, KeysOfKeyCodes) {
  const std::pair<int, int> cases[] = {
      {0x04, KEY_A},
      {0x2C, KEY_SPACE},
      {0x45, KEY_F12},
      {0x46, KEY_SYSRQ},
      {0x58, KEY_KPENTER},
      {0x63, KEY_KPDOT},
      {0x65, KEY_COMPOSE},
      {0xE0, KEY_LEFTCTRL},
      {0xE3, KEY_LEFTMETA},
      // Either side's Shift, Ctrl and Alt is the left key; the Windows keys keep their side.
      {0xE4, KEY_LEFTCTRL},
      {0xE5, KEY_LEFTSHIFT},
      {0xE6, KEY_LEFTALT},
      {0xE7, KEY_RIGHTMETA},
      // Usages the translation does not list give no key, even where the keyboard has one.
      {0x32, 0},
      {0x64, 0},
      {0x7F, 0},
      {241, 0},
      {0, 0},
  };
  for (auto [code, key] : cases) EXPECT_EQ(KeyOfKeyCode(static_cast<std::uint8_t>(code)), key) << "code " << code;
}

TEST(KeyCodes, InjectedModifiersAreGeneric) {
  const std::pair<int, int> cases[] = {{160, 16}, {161, 16}, {162, 17}, {163, 17},
                                       {164, 18}, {165, 18}, {91, 91},  {'A', 'A'}};
  for (auto [side, generic] : cases) EXPECT_EQ(GenericModifier(static_cast<std::uint16_t>(side)), generic) << side;
}

}  // namespace
