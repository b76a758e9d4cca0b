#pragma once
// The media functions of the mouse's buttons, codes 25..32: start or raise the player, next,
// previous, play/pause and stop through the player chosen in the profile, and the volume keys
// (mute once; up and down repeated every 300 ms while the button is held). Window thread only.

#include <cstdint>

#include "brennic/actions/MediaPlayers.h"
#include "brennic/common/WindowTimers.h"
#include "platform/input/InputInjector.h"

namespace brennic {

enum MediaCode : int {
  kMediaPlayer = 25,
  kMediaNext = 26,
  kMediaPrevious = 27,
  kMediaPlayPause = 28,
  kMediaStop = 29,
  kMediaMute = 30,
  kMediaVolumeUp = 31,
  kMediaVolumeDown = 32,
};

class MediaFunctions {
public:
  MediaFunctions(MediaPlayers& players, input::InputInjector& keys, WindowTimers& timers)
      : players_(players), keys_(keys), timers_(timers) {}

  // `code` pressed or released, with `player` the profile's MediaOption.
  void Action(int code, bool release, int player);
  // The volume timer (kVolumeRepeatTimer) ticked: the remembered volume key again.
  void OnVolumeTimer();
  void StopVolumeRepeat();

private:
  void TapKey(std::uint16_t key);

  MediaPlayers& players_;
  input::InputInjector& keys_;
  WindowTimers& timers_;
  int volumeCode_ = 0;  // the volume code last used, 31 or 32
};

}  // namespace brennic
