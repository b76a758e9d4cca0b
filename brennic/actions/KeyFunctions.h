#pragma once
// The key functions of the mouse's buttons: a key with its modifiers goes down with the press
// and up with the release, and repeats as a held keyboard key does (typematic), first after
// 1000 ms, then every 100 ms, until the release. Every key still down can be let go at once.
// Window thread only.

#include <cstdint>
#include <vector>

#include "brennic/common/WindowTimers.h"
#include "brennic/settings/SettingsBlock.h"
#include "platform/sys/Clock.h"
#include "platform/input/InputInjector.h"

namespace brennic {

class KeyFunctions {
public:
  KeyFunctions(input::InputInjector& keys, sys::Clock& clock, WindowTimers& timers)
      : keys_(keys), clock_(clock), timers_(timers) {}

  // The key value of a key function's record: the 32-bit word at record bytes 30..33, key
  // code in the low byte, modifier byte above it.
  static std::uint32_t KeyValueOf(const ButtonRecord& record);

  void Press(std::uint32_t keyValue);
  void Release(std::uint32_t keyValue);
  // The repeat timer (kKeyRepeatTimer) ticked.
  void OnRepeatTimer();
  // Stops the repeat and releases every key function still down, the most recent first.
  void ReleaseAll();

private:
  void KeyDown(std::uint32_t keyValue);
  void KeyUp(std::uint32_t keyValue);

  input::InputInjector& keys_;
  sys::Clock& clock_;
  WindowTimers& timers_;
  std::uint32_t repeatKey_ = 0;
  bool firstRepeat_ = false;
  // Pressed and not yet released, in the order they went down.
  std::vector<std::uint32_t> held_;
};

}  // namespace brennic
