#pragma once
// The program in front on an X11 desktop: the window the X server gives the keyboard focus
// (_NET_ACTIVE_WINDOW while a window manager keeps it, else the server's input focus), and
// its process (_NET_WM_PID, else the X-Resource extension's client id of the window's maker).
// Read from the display's backend when asked, on the window's thread: the server is one round
// trip away and tells the truth at that moment, so nothing is kept and no thread listens.
//
// Also the source of the headless backend, whose foreground window a test sets.

#include "platform/focus/FrontProgram.h"

namespace focus {

class DisplayFrontSource final : public FrontProgramSource {
public:
  std::string Desktop() const override { return "X11"; }
  FrontAnswer Front() override;
  bool SeesWindowUnderPointer() const override { return true; }
};

}  // namespace focus
