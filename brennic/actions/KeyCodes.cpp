#include "brennic/actions/KeyCodes.h"

#include <array>

#include "platform/sys/KeyboardLayout.h"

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

constexpr std::uint8_t kNavigation[] = {44, 145, 19, 45, 36, 33, 46, 35, 34, 39, 37, 40, 38, 144};  // 70..83
constexpr std::uint8_t kKeypadOperators[] = {111, 106, 109, 107, 108};                              // 84..88
constexpr std::uint8_t kKeypadDigits[] = {97, 98, 99, 100, 101, 102, 103, 104, 105, 96, 110};       // 89..99
constexpr std::uint8_t kApplication[] = {93};                                                       // 101
constexpr std::uint8_t kModifiers[] = {162, 160, 164, 91, 163, 161, 165, 92};                       // 224..231
constexpr std::uint8_t kSame[] = {241, 242, 243, 244, 245};                                         // 241..245

constexpr Range kRanges[] = {
    {70, 83, kNavigation},    {84, 88, kKeypadOperators}, {89, 99, kKeypadDigits},
    {101, 101, kApplication}, {224, 231, kModifiers},     {241, 245, kSame},
};

}  // namespace

std::uint16_t VirtualKeyOfKeyCode(std::uint8_t code) {
  if (code >= 4 && code <= 69) {
    std::uint8_t scan = kScanCodes[code - 4];
    return scan ? sys::VirtualKeyOfScanCode(scan) : 0;
  }
  for (const Range& r : kRanges) {
    if (code >= r.first && code <= r.last) return r.keys[code - r.first];
  }
  return 0;
}

std::uint16_t GenericModifier(std::uint16_t virtualKey) {
  switch (virtualKey) {
    case 160:
    case 161: return 16;
    case 162:
    case 163: return 17;
    case 164:
    case 165: return 18;
    default: return virtualKey;
  }
}

}  // namespace brennic
