#pragma once
// The backend as its parts (the tray host, the XTest driver) see it: the event thread's
// connection, its root window and atoms, where input goes, and the two facts the backend
// keeps for them. The backend owns its parts and is the one implementation; through this
// face the parts never include the backend, so backend and parts form no circle.

// The window layer's headers come before Xlib's, whose macros would stand in for its names.
#include "platform/ui/DisplayScale.h"
#include "platform/ui/DisplaySink.h"
// clang-format off
#include <X11/Xlib.h>
// clang-format on

#include "platform/x11/Atoms.h"

namespace x11 {

class Connection {
public:
  virtual Display* display() const = 0;
  virtual ::Window root() const = 0;
  virtual const Atoms& atoms() const = 0;
  // Where the events of our windows go (null before the desktop attached).
  virtual ui::DisplaySink* sink() const = 0;
  // Between the window layer's logical pixels and the display's.
  virtual const ui::DisplayScale& scale() const = 0;
  // How long two left presses on a tray icon count as a double click.
  virtual int DoubleClickTime() const = 0;
  // The time of the last input event the server reported (for focus requests).
  virtual Time LastUserTime() const = 0;
  // Sends what is queued and waits until the server has handled it.
  virtual void Sync() = 0;

protected:
  ~Connection() = default;
};

}  // namespace x11
