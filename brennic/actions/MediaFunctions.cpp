#include "brennic/actions/MediaFunctions.h"

#include <linux/input-event-codes.h>

#include "brennic/common/MonitorMessages.h"

namespace brennic {

namespace {

constexpr UINT kVolumeRepeatMs = 300;

std::uint16_t VolumeKey(int code) { return code == kMediaVolumeUp ? KEY_VOLUMEUP : KEY_VOLUMEDOWN; }

}  // namespace

void MediaFunctions::Action(int code, bool release, int player) {
  switch (code) {
    case kMediaPlayer:
      if (!release) players_.StartOrRaise(player);
      break;
    case kMediaNext:
    case kMediaPrevious:
    case kMediaPlayPause:
    case kMediaStop: {
      if (release) break;
      constexpr MediaCommand kCommands[] = {MediaCommand::kNext, MediaCommand::kPrevious, MediaCommand::kPlayPause,
                                            MediaCommand::kStop};
      players_.Command(player, kCommands[code - kMediaNext]);
      break;
    }
    case kMediaMute:
      if (!release) TapKey(KEY_MUTE);
      break;
    case kMediaVolumeUp:
    case kMediaVolumeDown:
      volumeCode_ = code;
      if (release) {
        timers_.StopTimer(kVolumeRepeatTimer);
        break;
      }
      TapKey(VolumeKey(code));
      timers_.StartTimer(kVolumeRepeatTimer, kVolumeRepeatMs);
      break;
    default: break;
  }
}

void MediaFunctions::OnVolumeTimer() { TapKey(VolumeKey(volumeCode_)); }

void MediaFunctions::StopVolumeRepeat() { timers_.StopTimer(kVolumeRepeatTimer); }

void MediaFunctions::TapKey(std::uint16_t key) {
  keys_.Key(key, true);
  keys_.Key(key, false);
}

}  // namespace brennic
