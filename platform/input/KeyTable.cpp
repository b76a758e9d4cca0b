#include "platform/input/KeyTable.h"

#include <linux/input-event-codes.h>

#include <algorithm>

#include "platform/input/KeyboardLayout.h"
#include "platform/input/VirtualKeys.h"

namespace input {

namespace {

struct KeyRow {
  std::uint8_t usage;        // 0: none
  std::uint16_t key;         // kernel key number
  std::uint16_t virtualKey;  // 0: the layout's for the key
};

// Character keys are their scan codes as key numbers, which is what lets the layout answer
// for them.
static_assert(KEY_ESC == 0x01 && KEY_A == 0x1E && KEY_KPDOT == 0x53 && KEY_102ND == 0x56 && KEY_F12 == 0x58);
constexpr std::uint16_t kLastScanCodeKey = KEY_F12;

// In usage order; a key number's first row is the one its virtual key comes from.
constexpr KeyRow kRows[] = {
    // Letters, digits and the main block, F1..F12: the layout's virtual keys.
    {0x04, KEY_A, 0},
    {0x05, KEY_B, 0},
    {0x06, KEY_C, 0},
    {0x07, KEY_D, 0},
    {0x08, KEY_E, 0},
    {0x09, KEY_F, 0},
    {0x0A, KEY_G, 0},
    {0x0B, KEY_H, 0},
    {0x0C, KEY_I, 0},
    {0x0D, KEY_J, 0},
    {0x0E, KEY_K, 0},
    {0x0F, KEY_L, 0},
    {0x10, KEY_M, 0},
    {0x11, KEY_N, 0},
    {0x12, KEY_O, 0},
    {0x13, KEY_P, 0},
    {0x14, KEY_Q, 0},
    {0x15, KEY_R, 0},
    {0x16, KEY_S, 0},
    {0x17, KEY_T, 0},
    {0x18, KEY_U, 0},
    {0x19, KEY_V, 0},
    {0x1A, KEY_W, 0},
    {0x1B, KEY_X, 0},
    {0x1C, KEY_Y, 0},
    {0x1D, KEY_Z, 0},
    {0x1E, KEY_1, 0},
    {0x1F, KEY_2, 0},
    {0x20, KEY_3, 0},
    {0x21, KEY_4, 0},
    {0x22, KEY_5, 0},
    {0x23, KEY_6, 0},
    {0x24, KEY_7, 0},
    {0x25, KEY_8, 0},
    {0x26, KEY_9, 0},
    {0x27, KEY_0, 0},
    {0x28, KEY_ENTER, 0},
    {0x29, KEY_ESC, 0},
    {0x2A, KEY_BACKSPACE, 0},
    {0x2B, KEY_TAB, 0},
    {0x2C, KEY_SPACE, 0},
    {0x2D, KEY_MINUS, 0},
    {0x2E, KEY_EQUAL, 0},
    {0x2F, KEY_LEFTBRACE, 0},
    {0x30, KEY_RIGHTBRACE, 0},
    {0x31, KEY_BACKSLASH, 0},
    // 0x32, the ISO keyboard's key left of Enter, is the key of 0x31 to the kernel.
    {0x33, KEY_SEMICOLON, 0},
    {0x34, KEY_APOSTROPHE, 0},
    {0x35, KEY_GRAVE, 0},
    {0x36, KEY_COMMA, 0},
    {0x37, KEY_DOT, 0},
    {0x38, KEY_SLASH, 0},
    {0x39, KEY_CAPSLOCK, 0},
    {0x3A, KEY_F1, 0},
    {0x3B, KEY_F2, 0},
    {0x3C, KEY_F3, 0},
    {0x3D, KEY_F4, 0},
    {0x3E, KEY_F5, 0},
    {0x3F, KEY_F6, 0},
    {0x40, KEY_F7, 0},
    {0x41, KEY_F8, 0},
    {0x42, KEY_F9, 0},
    {0x43, KEY_F10, 0},
    {0x44, KEY_F11, 0},
    {0x45, KEY_F12, 0},
    // Navigation, the keypad and the modifiers: virtual keys of their own, whatever the layout.
    {0x46, KEY_SYSRQ, VK_SNAPSHOT},
    {0x47, KEY_SCROLLLOCK, VK_SCROLL},
    {0x48, KEY_PAUSE, VK_PAUSE},
    {0x49, KEY_INSERT, VK_INSERT},
    {0x4A, KEY_HOME, VK_HOME},
    {0x4B, KEY_PAGEUP, VK_PRIOR},
    {0x4C, KEY_DELETE, VK_DELETE},
    {0x4D, KEY_END, VK_END},
    {0x4E, KEY_PAGEDOWN, VK_NEXT},
    {0x4F, KEY_RIGHT, VK_RIGHT},
    {0x50, KEY_LEFT, VK_LEFT},
    {0x51, KEY_DOWN, VK_DOWN},
    {0x52, KEY_UP, VK_UP},
    {0x53, KEY_NUMLOCK, VK_NUMLOCK},
    {0x54, KEY_KPSLASH, VK_DIVIDE},
    {0x55, KEY_KPASTERISK, VK_MULTIPLY},
    {0x56, KEY_KPMINUS, VK_SUBTRACT},
    {0x57, KEY_KPPLUS, VK_ADD},
    {0x58, KEY_KPENTER, VK_SEPARATOR},
    {0x59, KEY_KP1, VK_NUMPAD1},
    {0x5A, KEY_KP2, VK_NUMPAD2},
    {0x5B, KEY_KP3, VK_NUMPAD3},
    {0x5C, KEY_KP4, VK_NUMPAD4},
    {0x5D, KEY_KP5, VK_NUMPAD5},
    {0x5E, KEY_KP6, VK_NUMPAD6},
    {0x5F, KEY_KP7, VK_NUMPAD7},
    {0x60, KEY_KP8, VK_NUMPAD8},
    {0x61, KEY_KP9, VK_NUMPAD9},
    {0x62, KEY_KP0, VK_NUMPAD0},
    {0x63, KEY_KPDOT, VK_DECIMAL},
    {0x64, KEY_102ND, 0},  // the ISO keyboard's key right of left Shift: a character key
    {0x65, KEY_COMPOSE, VK_APPS},
    {0x7F, KEY_MUTE, VK_VOLUME_MUTE},
    {0x80, KEY_VOLUMEUP, VK_VOLUME_UP},
    {0x81, KEY_VOLUMEDOWN, VK_VOLUME_DOWN},
    {0xE0, KEY_LEFTCTRL, VK_LCONTROL},
    {0xE1, KEY_LEFTSHIFT, VK_LSHIFT},
    {0xE2, KEY_LEFTALT, VK_LMENU},
    {0xE3, KEY_LEFTMETA, VK_LWIN},
    {0xE4, KEY_RIGHTCTRL, VK_RCONTROL},
    {0xE5, KEY_RIGHTSHIFT, VK_RSHIFT},
    {0xE6, KEY_RIGHTALT, VK_RMENU},
    {0xE7, KEY_RIGHTMETA, VK_RWIN},
    // Media keys, which keyboards send as consumer controls rather than keyboard usages.
    {0, KEY_NEXTSONG, VK_MEDIA_NEXT_TRACK},
    {0, KEY_PREVIOUSSONG, VK_MEDIA_PREV_TRACK},
    {0, KEY_STOPCD, VK_MEDIA_STOP},
    {0, KEY_PLAYPAUSE, VK_MEDIA_PLAY_PAUSE},
};

const KeyRow* RowOfKey(std::uint16_t key) {
  for (const KeyRow& r : kRows) {
    if (r.key == key) return &r;
  }
  return nullptr;
}

}  // namespace

std::uint16_t KeyOfUsage(std::uint8_t usage) {
  if (usage == 0) return 0;
  for (const KeyRow& r : kRows) {
    if (r.usage == usage) return r.key;
  }
  return 0;
}

std::uint16_t VirtualKeyOfKey(std::uint16_t key) {
  const KeyRow* row = RowOfKey(key);
  if (!row) return 0;
  return row->virtualKey ? row->virtualKey : VirtualKeyOfScanCode(row->key);
}

std::uint16_t KeyOfVirtualKey(std::uint16_t virtualKey) {
  if (virtualKey == 0) return 0;
  for (const KeyRow& r : kRows) {
    if (r.virtualKey == virtualKey) return r.key;
  }
  // The layout's key, when it is one of the table's: its scan code is its key number.
  const std::uint16_t scan = ScanCodeOfVirtualKey(virtualKey);
  return scan <= kLastScanCodeKey && RowOfKey(scan) ? scan : 0;
}

std::vector<std::uint16_t> InjectableKeys() {
  std::vector<std::uint16_t> keys;
  for (const KeyRow& r : kRows) keys.push_back(r.key);
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

std::uint16_t GenericModifier(std::uint16_t virtualKey) {
  switch (virtualKey) {
    case VK_LSHIFT:
    case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU: return VK_MENU;
    default: return virtualKey;
  }
}

}  // namespace input
