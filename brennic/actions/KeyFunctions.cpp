#include "brennic/actions/KeyFunctions.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <iterator>

#include "brennic/actions/KeyCodes.h"
#include "brennic/common/MonitorMessages.h"

namespace brennic {

namespace {

constexpr UINT kFirstRepeatMs = 1000;
constexpr UINT kRepeatMs = 100;
// Between one modifier and the next, as a hand would press them.
constexpr int kModifierPauseMs = 1;

// Modifier bits of a key function's modifier byte: bit 0 means "no modifiers".
constexpr std::uint8_t kNoModifiers = 0x01;
struct Modifier {
  std::uint8_t bit;
  std::uint16_t key;
};
// Ctrl, Shift, Alt and the left Windows key, in the order they are pressed; released the other
// way round. Shift, Ctrl and Alt without a side are the left keys.
constexpr Modifier kModifiers[] = {
    {0x04, KEY_LEFTCTRL}, {0x02, KEY_LEFTSHIFT}, {0x08, KEY_LEFTALT}, {0x10, KEY_LEFTMETA}};

bool IsModifierKey(std::uint16_t key) {
  switch (key) {
    case KEY_LEFTSHIFT:
    case KEY_RIGHTSHIFT:
    case KEY_LEFTCTRL:
    case KEY_RIGHTCTRL:
    case KEY_LEFTALT:
    case KEY_RIGHTALT:
    case KEY_LEFTMETA:
    case KEY_RIGHTMETA: return true;
    default: return false;
  }
}

std::uint8_t KeyCodeOf(std::uint32_t keyValue) { return static_cast<std::uint8_t>(keyValue & 0xFF); }
std::uint8_t ModifiersOf(std::uint32_t keyValue) { return static_cast<std::uint8_t>((keyValue >> 8) & 0xFF); }

}  // namespace

std::uint32_t KeyFunctions::KeyValueOf(const ButtonRecord& record) {
  const MacroEvent& e = record.events[0];
  // Key 4 with state 0x02 and no pause gives 0x0204: key code 4 with Shift. The pause takes no
  // part in the injection, but it does count when Release compares values.
  return e.key | (static_cast<std::uint32_t>(e.state) << 8) | (static_cast<std::uint32_t>(e.pauseMs) << 16);
}

void KeyFunctions::Press(std::uint32_t keyValue) {
  repeatKey_ = keyValue;
  KeyDown(keyValue);
  held_.push_back(keyValue);
  firstRepeat_ = true;
  timers_.StartTimer(kKeyRepeatTimer, kFirstRepeatMs);
}

void KeyFunctions::Release(std::uint32_t keyValue) {
  repeatKey_ = keyValue;
  // One timer serves all keys, so any release ends the repeat, even if another key is still held.
  timers_.StopTimer(kKeyRepeatTimer);
  // A key already let go (at a profile switch, say) is not released a second time.
  if (auto held = std::find(held_.rbegin(), held_.rend(), keyValue); held != held_.rend()) {
    // A reverse iterator's base() lies one element further on; stepping first makes it point at
    // the match itself, the latest press of this value.
    held_.erase(std::next(held).base());
    KeyUp(keyValue);
  }
}

void KeyFunctions::OnRepeatTimer() {
  if (firstRepeat_) {
    firstRepeat_ = false;
    timers_.StartTimer(kKeyRepeatTimer, kRepeatMs);
  }
  const std::uint16_t key = KeyOfKeyCode(KeyCodeOf(repeatKey_));
  if (key == 0 || IsModifierKey(key)) return;
  keys_.Key(key, false);
  clock_.SleepMs(kModifierPauseMs);
  keys_.Key(key, true);
}

void KeyFunctions::ReleaseAll() {
  timers_.StopTimer(kKeyRepeatTimer);
  firstRepeat_ = false;
  while (!held_.empty()) {
    const std::uint32_t keyValue = held_.back();
    held_.pop_back();
    KeyUp(keyValue);
  }
}

void KeyFunctions::KeyDown(std::uint32_t keyValue) {
  const std::uint8_t modifiers = ModifiersOf(keyValue);
  if (!(modifiers & kNoModifiers)) {
    for (const Modifier& m : kModifiers) {
      if (!(modifiers & m.bit)) continue;
      keys_.Key(m.key, true);
      clock_.SleepMs(kModifierPauseMs);
    }
  }
  if (std::uint16_t key = KeyOfKeyCode(KeyCodeOf(keyValue))) keys_.Key(key, true);
}

void KeyFunctions::KeyUp(std::uint32_t keyValue) {
  if (std::uint16_t key = KeyOfKeyCode(KeyCodeOf(keyValue))) keys_.Key(key, false);
  const std::uint8_t modifiers = ModifiersOf(keyValue);
  if (modifiers & kNoModifiers) return;
  for (auto m = std::rbegin(kModifiers); m != std::rend(kModifiers); ++m) {
    if (!(modifiers & m->bit)) continue;
    clock_.SleepMs(kModifierPauseMs);
    keys_.Key(m->key, false);
  }
}

}  // namespace brennic
