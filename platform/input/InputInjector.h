#pragma once
// Synthesised keyboard and mouse input for the user's session: what a macro or a button
// function types and clicks, and where it puts the cursor. The X11 backend injects through
// XTest; tests record.
//
// Keys are the kernel's key numbers (linux/input-event-codes.h), the keys of KeyTable.h; a
// program that holds other key codes (USB HID usages, virtual keys) looks them up there first.
// Calls may come from any one thread at a time.

#include <cstdint>

#include "platform/input/KeyTable.h"

namespace input {

enum class InjectedButton : std::uint8_t {
  kLeft,
  kRight,
  kMiddle,
  kExtra2,  // the forward side button (X button 2, pointer button 9)
  kExtra1,  // the back side button (X button 1, pointer button 8)
};

class InputInjector {
public:
  virtual ~InputInjector() = default;
  // A key press or release by its key number; a key the table does not have is dropped.
  virtual void Key(std::uint16_t key, bool down) = 0;
  virtual void Button(InjectedButton button, bool down) = 0;
  // Wheel notches: positive turns the wheel away from the user, or, horizontal, to the right.
  virtual void Wheel(int notches, bool horizontal) = 0;
  // Puts the cursor at a screen position.
  virtual void MoveCursor(int x, int y) = 0;

  // A key by the virtual key it gives; dropped when no key gives it.
  void VirtualKey(std::uint16_t virtualKey, bool down) {
    if (std::uint16_t key = KeyOfVirtualKey(virtualKey)) Key(key, down);
  }
};

}  // namespace input
