#include "brennic/actions/KeyCodes.h"

#include <array>

#include "platform/input/KeyboardLayout.h"
#include "platform/ui/Defs.h"

namespace brennic {

namespace {

// Scan codes of key codes 4..69, in code order.
constexpr std::array<std::uint8_t, 66> kScanCodes = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50, 49, 24, 25, 16, 19, 31, 20, 22, 47,  // a..z
    17, 45, 21, 44,                                                                          //
    2,  3,  4,  5,  6,  7,  8,  9,  10, 11,                                                  // 1..9, 0
    28, 1,  14, 15, 57, 12, 13, 26, 27, 43,                                                  // 40..49
    0,                                                                                       // 50: no key
    39, 40, 41, 51, 52, 53, 58,                                                              // 51..57
    59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 87, 88,                                          // F1..F12
};

struct Range {
  std::uint8_t first;
  std::uint8_t last;
  const std::uint8_t* keys;  // virtual keys of first..last
};

constexpr std::uint8_t kNavigation[] = {VK_SNAPSHOT, VK_SCROLL, VK_PAUSE, VK_INSERT, VK_HOME,  // 70..83
                                        VK_PRIOR,    VK_DELETE, VK_END,   VK_NEXT,   VK_RIGHT,
                                        VK_LEFT,     VK_DOWN,   VK_UP,    VK_NUMLOCK};
constexpr std::uint8_t kKeypadOperators[] = {VK_DIVIDE, VK_MULTIPLY, VK_SUBTRACT, VK_ADD, VK_SEPARATOR};  // 84..88
constexpr std::uint8_t kKeypadDigits[] = {VK_NUMPAD1, VK_NUMPAD2, VK_NUMPAD3, VK_NUMPAD4,                 // 89..99
                                          VK_NUMPAD5, VK_NUMPAD6, VK_NUMPAD7, VK_NUMPAD8,
                                          VK_NUMPAD9, VK_NUMPAD0, VK_DECIMAL};
constexpr std::uint8_t kApplication[] = {VK_APPS};                                 // 101
constexpr std::uint8_t kModifiers[] = {VK_LCONTROL, VK_LSHIFT, VK_LMENU, VK_LWIN,  // 224..231
                                       VK_RCONTROL, VK_RSHIFT, VK_RMENU, VK_RWIN};
// Codes 241..245 are passed on as the virtual keys of the same numbers.
constexpr std::uint8_t kSame[] = {241, 242, 243, 244, 245};

constexpr Range kRanges[] = {
    {70, 83, kNavigation},    {84, 88, kKeypadOperators}, {89, 99, kKeypadDigits},
    {101, 101, kApplication}, {224, 231, kModifiers},     {241, 245, kSame},
};

}  // namespace

std::uint16_t VirtualKeyOfKeyCode(std::uint8_t code) {
  if (code >= 4 && code <= 69) {
    std::uint8_t scan = kScanCodes[code - 4];
    return scan ? input::VirtualKeyOfScanCode(scan) : 0;
  }
  for (const Range& r : kRanges) {
    if (code >= r.first && code <= r.last) return r.keys[code - r.first];
  }
  return 0;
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

}  // namespace brennic
