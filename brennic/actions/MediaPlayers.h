#pragma once
// The media functions of the mouse's buttons: starting or raising the player the profile
// chooses (MediaOption 0..3), its next, previous, play/pause and stop commands, and the volume
// keys. Players are found by their window titles and classes and started from the paths their
// installers leave in the registry.

#include <cstdint>
#include <filesystem>
#include <string>

#include "brennic/actions/ProgramStarter.h"
#include "platform/input/InputInjector.h"
#include "platform/sys/Clock.h"
#include "platform/sys/RegistryStore.h"
#include "platform/ui/Defs.h"

namespace brennic {

enum MediaPlayer : int { kMediaPlayerClassic = 0, kMediaPlayerTunes = 1, kMediaPlayerReal = 2, kMediaPlayerAmp = 3 };

enum class MediaCommand { kNext, kPrevious, kPlayPause, kStop };

// Commands of WM_APPCOMMAND (lParam = command << 16) and the media keys they stand for.
inline constexpr unsigned APPCOMMAND_MEDIA_NEXTTRACK = 11;
inline constexpr unsigned APPCOMMAND_MEDIA_PREVIOUSTRACK = 12;
inline constexpr unsigned APPCOMMAND_MEDIA_STOP = 13;
inline constexpr unsigned APPCOMMAND_MEDIA_PLAY_PAUSE = 14;
// The media key (its key number) of an application command; 0 for other commands.
std::uint16_t MediaKeyOfAppCommand(unsigned command);

class MediaPlayers {
public:
  // `window` is the monitor's own window (application commands go through it).
  MediaPlayers(sys::RegistryStore& registry, ProgramStarter& programs, sys::Clock& clock);
  void SetWindow(HWND window) { window_ = window; }

  // The path the player starts from, or "" when its installer left none (or one that fails
  // the player's check).
  std::string PlayerPath(int player) const;
  void StartOrRaise(int player);
  void Command(int player, MediaCommand command);

private:
  HWND PlayerWindow(int player) const;

  sys::RegistryStore& registry_;
  ProgramStarter& programs_;
  sys::Clock& clock_;
  HWND window_ = nullptr;
  bool ampPlaying_ = false;  // the play/pause toggle of player 3, clear at start
};

}  // namespace brennic
