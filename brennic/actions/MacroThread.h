#pragma once
// MacroThread: plays the player's macro on UM_PLAY_MACRO (1648) until WM_QUIT. The window's
// thread starts and stops macros through StartOrStop.

#include "brennic/actions/MacroPlayer.h"
#include "brennic/common/WorkerThread.h"

namespace brennic {

inline constexpr unsigned kPlayMacroMessage = 1648;  // UM_PLAY_MACRO

class MacroThread {
public:
  explicit MacroThread(MacroPlayer& player) : player_(player) {}

  [[nodiscard]] bool Start();
  void Quit();

  // A press of macro button `record`: starts its macro, or stops the one playing.
  MacroPlayer::Request StartOrStop(const ButtonRecord& record);
  // A macro that plays stops at its next step and lets go of what it holds.
  void Stop();

private:
  MacroPlayer& player_;
  WorkerThread thread_;
};

}  // namespace brennic
