#pragma once
// MacroThread: plays the player's macro on UM_PLAY_MACRO (1648) until WM_QUIT. The window's
// thread starts and stops macros through StartOrStop.
//
// A macro's pauses must hold while the machine is busy, so the thread asks for real-time
// scheduling as it starts (platform/sys/RealtimeThread.h: directly, else through rtkit, with
// its CPU time bounded); refused, it plays with normal scheduling. One trace line says which.

#include "brennic/actions/MacroPlayer.h"
#include "brennic/common/WorkerThread.h"
#include "platform/sys/RealtimeThread.h"

namespace brennic {

inline constexpr unsigned kPlayMacroMessage = 1648;  // UM_PLAY_MACRO
// Within rtkit's default ceiling (20); the thread sleeps between steps, so it takes little.
inline constexpr int kMacroRealtimePriority = 10;

class MacroThread {
public:
  explicit MacroThread(MacroPlayer& player, sys::RealtimeWays& realtime = sys::SystemRealtimeWays())
      : player_(player), realtime_(realtime) {}

  [[nodiscard]] bool Start();
  void Quit();

  // A press of macro button `record`: starts its macro, or stops the one playing.
  MacroPlayer::Request StartOrStop(const ButtonRecord& record);
  // A macro that plays stops at its next step and lets go of what it holds.
  void Stop();

private:
  void AskRealtime();
  void Play();

  MacroPlayer& player_;
  sys::RealtimeWays& realtime_;
  WorkerThread thread_;
  bool realtimeGranted_ = false;  // the thread's own
};

}  // namespace brennic
