#pragma once
// Input for tests and scripted runs sent through the X server (XTest), as a user's would
// come: the server moves the pointer, picks the window under it, and the backend hears the
// events like any others. After each input the driver waits for the server's events and,
// unless told not to, lets the desktop handle what they caused. The backend makes it
// (X11Backend::SyntheticInput).

#include "platform/ui/DisplaySink.h"
#include "platform/ui/InputDriver.h"

namespace x11 {

class Connection;

class XTestDriver final : public ui::InputDriver {
public:
  XTestDriver(Connection& backend, ui::DisplaySink& sink) : backend_(backend), sink_(sink) {}

  void MoveTo(CPoint screen) override;
  void Press(CPoint screen, ui::MouseButtonId button = ui::MouseButtonId::Left) override;
  void Release(CPoint screen, ui::MouseButtonId button = ui::MouseButtonId::Left) override;
  void Wheel(CPoint screen, int notches, bool horizontal = false) override;
  void KeyDown(UINT vk) override;
  void KeyUp(UINT vk) override;
  // Characters of the US keyboard (Shift added where the character needs it).
  void Type(const std::string& utf8) override;
  void SetPumpAfterInput(bool pump) override { pump_ = pump; }

private:
  void Button(CPoint screen, ui::MouseButtonId button, bool down);
  void Key(UINT vk, bool down);
  void Settle();

  Connection& backend_;
  ui::DisplaySink& sink_;
  bool pump_ = true;
};

}  // namespace x11
