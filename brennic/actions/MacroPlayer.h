#pragma once
// The macro player: the steps of the macro being played, the flags the window's thread and
// MacroThread share, and the playback itself.
//
// The window's thread calls StartOrStop for a press of a macro button: it copies the macro
// in and asks for a play, or, while one plays, asks it to stop. MacroThread calls Play.
// Each pause counts from the moment the input before it was injected: a quick injection
// keeps the macro's rhythm exactly, and one that stalls (a busy display connection) delays
// the steps after it without squeezing their pauses to catch up.

#include <atomic>
#include <cstdint>
#include <vector>

#include "brennic/settings/KeyCodeNames.h"
#include "brennic/settings/SettingsBlock.h"
#include "platform/sys/Clock.h"
#include "platform/input/InputInjector.h"

namespace brennic {

inline constexpr int kLongPressMs = 500;
inline constexpr int kLongPressRepeatMs = 33;
inline constexpr int kReleaseGapMs = 50;

class MacroPlayer {
public:
  MacroPlayer(sys::Clock& clock, input::InputInjector& injector);

  enum class Request {
    kNone,  // not a macro, or a macro without steps
    kStop,  // a macro was playing: it stops at its next step
    kPlay,  // the macro was copied in: post the play message to MacroThread
  };
  // Window's thread. kPlay marks the player busy until Play has run; a caller that cannot
  // post the play message calls CancelStart.
  Request StartOrStop(const ButtonRecord& record);
  void CancelStart();

  // MacroThread: plays the copied macro for its repeat count, or until a stop request.
  // At the end, stopped or not, it releases every key and button it still holds, the most
  // recent first, 50 ms apart.
  void Play();

  bool Playing() const { return playing_.load(); }
  bool StopRequested() const { return stop_.load(); }
  int CurrentStep() const { return current_.load(); }
  void RequestStop() { stop_ = true; }

private:
  // Waits until `ms` after the last injection.
  void Pause(int ms);
  void Inject(std::uint8_t code, bool down);

  sys::Clock& clock_;
  input::InputInjector& injector_;

  // Written by the window's thread only while not playing; read by MacroThread.
  MacroEvent steps_[kMacroEventCount] = {};
  int stepCount_ = 0;
  int repeatCount_ = 1;

  // Set from the accepted start until the play has ended, so a second press in between
  // stops it instead of rewriting the steps under the player.
  std::atomic<bool> playing_{false};
  std::atomic<bool> stop_{false};
  std::atomic<int> current_{0};

  // MacroThread only.
  std::vector<std::uint8_t> held_;
  sys::Duration lastInjection_{0};
};

}  // namespace brennic
