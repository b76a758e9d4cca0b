#include "brennic/actions/KeyCodes.h"

#include <linux/input-event-codes.h>

#include "brennic/settings/KeyCodeNames.h"

namespace brennic {

namespace {

// Codes the monitor passes on as the virtual keys of the same numbers.
constexpr std::uint8_t kFirstSameCode = 241;
constexpr std::uint8_t kLastSameCode = 245;

std::uint16_t LeftModifier(std::uint16_t key) {
  switch (key) {
    case KEY_RIGHTSHIFT: return KEY_LEFTSHIFT;
    case KEY_RIGHTCTRL: return KEY_LEFTCTRL;
    case KEY_RIGHTALT: return KEY_LEFTALT;
    default: return key;
  }
}

}  // namespace

std::uint16_t KeyOfKeyCode(std::uint8_t code) { return IsKeyCode(code) ? LeftModifier(input::KeyOfUsage(code)) : 0; }

std::uint16_t VirtualKeyOfKeyCode(std::uint8_t code) {
  if (code >= kFirstSameCode && code <= kLastSameCode) return code;
  return IsKeyCode(code) ? input::VirtualKeyOfKey(input::KeyOfUsage(code)) : 0;
}

}  // namespace brennic
