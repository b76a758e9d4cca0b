#pragma once
// The timers of the monitor's window as the objects that keep a repeat or a wait see them. The
// window owns the timers (their numbers are fixed, MonitorMessages.h) and hands each tick to
// the object that started it; a test starts and ticks them by hand.

#include "platform/ui/Defs.h"

namespace brennic {

class WindowTimers {
public:
  virtual ~WindowTimers() = default;
  // (Re)starts timer `id` with a period of `ms`.
  virtual void StartTimer(UINT_PTR id, UINT ms) = 0;
  virtual void StopTimer(UINT_PTR id) = 0;
};

}  // namespace brennic
