#pragma once
// The mouse-leave request flags that all controls of one class share: a control sets its
// class's flag when it asks for a leave notification and clears it when a leave arrives. As
// the flag is shared, a second control of the same class that the pointer reaches before
// the first has heard its leave does not ask (and does not light up) until then.

#include <atomic>

namespace controls {

class SharedLeaveFlags {
public:
  std::atomic<bool> alphaButton{false};
  std::atomic<bool> checkRadio{false};

  static SharedLeaveFlags& Instance();
  // Back to the state of a fresh program (tests).
  void Reset();
};

}  // namespace controls
