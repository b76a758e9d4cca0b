#pragma once
// Synthesised keyboard and mouse-button input for the user's session: what a macro or a
// button function types and clicks. The X11 backend injects through XTest; tests record.

#include <cstdint>

namespace sys {

enum class InjectedButton : std::uint8_t {
  kLeft,
  kRight,
  kMiddle,
  kExtra2,  // the forward side button
  kExtra1,  // the back side button
};

class InputInjector {
public:
  virtual ~InputInjector() = default;
  // `usage` is a USB HID keyboard usage (page 7); the backend maps it to its own key and
  // drops a usage it has no key for. Called from any one thread at a time.
  virtual void Key(std::uint8_t usage, bool down) = 0;
  virtual void Button(InjectedButton button, bool down) = 0;
};

}  // namespace sys
