#include "platform/input/EvdevKeys.h"

#include <linux/input-event-codes.h>

#include <algorithm>

#include "platform/input/KeyboardLayout.h"

namespace input {

namespace {

// Scan codes up to F12 are key numbers as they are.
constexpr std::uint16_t kLastPlainScan = 0x58;
static_assert(KEY_ESC == 0x01 && KEY_KPDOT == 0x53 && KEY_102ND == 0x56 && KEY_F12 == kLastPlainScan);

struct ExtendedKey {
  std::uint16_t scan;
  std::uint16_t key;
};

constexpr ExtendedKey kExtendedKeys[] = {
    {0xE010, KEY_PREVIOUSSONG}, {0xE019, KEY_NEXTSONG},   {0xE01C, KEY_KPENTER},    {0xE01D, KEY_RIGHTCTRL},
    {0xE020, KEY_MUTE},         {0xE022, KEY_PLAYPAUSE},  {0xE024, KEY_STOPCD},     {0xE02E, KEY_VOLUMEDOWN},
    {0xE030, KEY_VOLUMEUP},     {0xE035, KEY_KPSLASH},    {0xE037, KEY_SYSRQ},      {0xE038, KEY_RIGHTALT},
    {0xE045, KEY_PAUSE},        {0xE047, KEY_HOME},       {0xE048, KEY_UP},         {0xE049, KEY_PAGEUP},
    {0xE04B, KEY_LEFT},         {0xE04D, KEY_RIGHT},      {0xE04F, KEY_END},        {0xE050, KEY_DOWN},
    {0xE051, KEY_PAGEDOWN},     {0xE052, KEY_INSERT},     {0xE053, KEY_DELETE},     {0xE05B, KEY_LEFTMETA},
    {0xE05C, KEY_RIGHTMETA},    {0xE05D, KEY_COMPOSE},
};

}  // namespace

std::uint16_t EvdevKeyOfScanCode(std::uint16_t scanCode) {
  if ((scanCode & 0xFF00) != kExtendedScan) {
    return scanCode >= KEY_ESC && scanCode <= kLastPlainScan && VirtualKeyOfScanCode(scanCode) ? scanCode : 0;
  }
  for (const ExtendedKey& k : kExtendedKeys) {
    if (k.scan == scanCode) return k.key;
  }
  return 0;
}

std::vector<std::uint16_t> EvdevKeysOfLayout() {
  std::vector<std::uint16_t> keys;
  for (std::uint16_t scan = KEY_ESC; scan <= kLastPlainScan; ++scan) {
    if (std::uint16_t key = EvdevKeyOfScanCode(scan)) keys.push_back(key);
  }
  for (const ExtendedKey& k : kExtendedKeys) keys.push_back(k.key);
  std::sort(keys.begin(), keys.end());
  return keys;
}

}  // namespace input
