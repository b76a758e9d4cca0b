#pragma once
// Synthesised keyboard and mouse input for the user's session: what a macro or a button
// function types and clicks, and where it puts the cursor. The X11 backend injects through
// XTest; tests record.
//
// Keys are virtual-key codes with the scan code the layout gives them (KeyboardLayout.h); a
// program that holds other key codes (USB HID usages) translates them first. Calls may come
// from any one thread at a time.

#include <cstdint>

#include "platform/input/KeyboardLayout.h"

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
  // A key press or release; a virtual key the backend has no key for is dropped.
  virtual void Key(std::uint16_t virtualKey, std::uint16_t scanCode, bool down) = 0;
  virtual void Button(InjectedButton button, bool down) = 0;
  // Wheel notches: positive turns the wheel away from the user, or, horizontal, to the right.
  virtual void Wheel(int notches, bool horizontal) = 0;
  // Puts the cursor at a screen position.
  virtual void MoveCursor(int x, int y) = 0;

  // A key with the layout's scan code for it.
  void VirtualKey(std::uint16_t virtualKey, bool down) { Key(virtualKey, ScanCodeOfVirtualKey(virtualKey), down); }
};

}  // namespace input
