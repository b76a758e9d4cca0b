/*
 * Finds, starts and steers the players listed in kPlayers, chosen by an index from 0. StartOrRaise
 * turns the index into a program path read from the registry and hands it to the ProgramStarter.
 * Command looks the player's window up afresh on each call and posts the message that this player
 * takes. Player 0 differs: its commands go to the monitor's own window_ as application commands,
 * so SetWindow must come before Command. An index outside the table does nothing.
 */
#include "brennic/actions/MediaPlayers.h"

#include <linux/input-event-codes.h>

#include <cstdlib>

#include "platform/sys/Text.h"
#include "platform/ui/WindowQuery.h"
#include "platform/ui/Wnd.h"

namespace brennic {

namespace {

// Wait between two posted key messages; the four strokes of next or previous contain three waits,
// 300 ms in all, spent inside Command.
constexpr int kKeyPauseMs = 100;

// How one player's path is read from the registry and turned into something that can be opened.
struct PlayerInfo {
  const char* registryPath;
  const char* valueName;    // "" = the key's default value
  const char* mustContain;  // lower case; null = no check
  bool quotedCommand;       // the value is a command line whose first quoted part is the path
  bool expandEnvironment;
};

// Indexed directly by the MediaPlayer value, so the rows must stay in the order of that enum.
constexpr PlayerInfo kPlayers[] = {
    {"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\wmplayer.exe", "", nullptr, false, true},
    {"SOFTWARE\\Apple Computer, Inc.\\iPod\\RegisteredApps\\4", "path", "itunes", false, false},
    {"SOFTWARE\\Classes\\Applications\\RealPlay.exe\\shell\\open\\command", "", "realplay", true, false},
    {"SOFTWARE\\Classes\\Winamp.File\\shell\\open\\command", "", "winamp", true, false},
};

bool ValidPlayer(int player) { return player >= 0 && player < static_cast<int>(std::size(kPlayers)); }

// %NAME% replaced by the environment variable NAME; unknown names stay as they are.
std::string ExpandEnvironment(const std::string& text) {
  // Text put in for a name is not scanned again. With NAME=C:\P, "%NAME%\a.exe" gives
  // "C:\P\a.exe"; "%%" stays "%%", and a percent sign without a partner is copied with the rest of
  // the text.
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t open = text.find('%', i);
    const std::size_t close = open == std::string::npos ? std::string::npos : text.find('%', open + 1);
    if (close == std::string::npos) {
      out += text.substr(i);
      break;
    }
    out += text.substr(i, open - i);
    const std::string name = text.substr(open + 1, close - open - 1);
    const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
    out += value ? std::string(value) : text.substr(open, close - open + 1);
    // Goes on after the closing percent sign even when the name was unknown, so that sign cannot
    // open the next name.
    i = close + 1;
  }
  return out;
}

// Keyboard messages of the key strokes that drive player 1.
struct KeyMessage {
  UINT message;
  WPARAM key;
  LPARAM lParam;
};

}  // namespace

// The inverse direction of Command's player 0 case: application command numbers to key numbers of
// linux/input-event-codes.h, for example 11 to KEY_NEXTSONG.
std::uint16_t MediaKeyOfAppCommand(unsigned command) {
  switch (command) {
    case APPCOMMAND_MEDIA_NEXTTRACK: return KEY_NEXTSONG;
    case APPCOMMAND_MEDIA_PREVIOUSTRACK: return KEY_PREVIOUSSONG;
    case APPCOMMAND_MEDIA_STOP: return KEY_STOPCD;
    case APPCOMMAND_MEDIA_PLAY_PAUSE: return KEY_PLAYPAUSE;
    default: return 0;
  }
}

MediaPlayers::MediaPlayers(sys::RegistryStore& registry, ProgramStarter& programs, sys::Clock& clock)
    : registry_(registry), programs_(programs), clock_(clock) {}

// Works in a fixed order: expand, check, then cut out the quoted part. A missing value reads as
// "", which ends as an empty path for each player.
std::string MediaPlayers::PlayerPath(int player) const {
  if (!ValidPlayer(player)) return {};
  const PlayerInfo& info = kPlayers[player];
  std::string value =
      registry_.ReadValue(sys::RegistryRoot::kLocalMachine, info.registryPath, info.valueName).value_or("");
  if (info.expandEnvironment) value = ExpandEnvironment(value);
  // The check looks at the whole value in lower case, arguments included, so mustContain has to be
  // written in lower case to match.
  if (info.mustContain && sys::Lower(value).find(info.mustContain) == std::string::npos) return {};
  // The value "C:\W\winamp.exe" "%1" gives C:\W\winamp.exe. Without a closing quote the rest after
  // the first one is taken; without quotes the value stays whole.
  if (info.quotedCommand) {
    const std::size_t first = value.find('"');
    if (first != std::string::npos) {
      const std::size_t second = value.find('"', first + 1);
      value = value.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    }
  }
  return value;
}

HWND MediaPlayers::PlayerWindow(int player) const {
  switch (player) {
    case kMediaPlayerClassic: return ::FindWindow(nullptr, "Windows Media Player");
    case kMediaPlayerTunes: return ::FindWindow("iTunes", "iTunes");
    case kMediaPlayerReal: return ::FindWindow("GeminiWindowClass", nullptr);
    case kMediaPlayerAmp: return ::FindWindow("Winamp v1.x", nullptr);
    default: return nullptr;
  }
}

// Only player 0 is looked for and raised here; for the others the path is opened even when their
// window exists. An empty path starts nothing.
void MediaPlayers::StartOrRaise(int player) {
  if (!ValidPlayer(player)) return;
  const std::string path = PlayerPath(player);
  if (player == kMediaPlayerClassic) {
    if (HWND existing = PlayerWindow(player)) {
      ::SetForegroundWindow(existing);
      return;
    }
  }
  if (!path.empty()) (void)programs_.Open(path);  // a player that does not start is not reported
}

void MediaPlayers::Command(int player, MediaCommand command) {
  switch (player) {
    case kMediaPlayerClassic: {
      // Next is the starting value and the tests below replace it for the other three commands;
      // the cases for players 2 and 3 choose their ids the same way.
      unsigned appCommand = APPCOMMAND_MEDIA_NEXTTRACK;
      if (command == MediaCommand::kPrevious) appCommand = APPCOMMAND_MEDIA_PREVIOUSTRACK;
      if (command == MediaCommand::kPlayPause) appCommand = APPCOMMAND_MEDIA_PLAY_PAUSE;
      if (command == MediaCommand::kStop) appCommand = APPCOMMAND_MEDIA_STOP;
      ::PostMessage(window_, WM_APPCOMMAND, reinterpret_cast<WPARAM>(window_), static_cast<LPARAM>(appCommand) << 16);
      break;
    }
    case kMediaPlayerTunes: {
      const HWND target = PlayerWindow(player);
      if (!target) return;
      // Messages cross to another program only by posting; the pauses keep the strokes' order
      // in time as the player expects them.
      std::vector<KeyMessage> strokes;
      if (command == MediaCommand::kNext || command == MediaCommand::kPrevious) {
        const bool next = command == MediaCommand::kNext;
        // Control goes down first and up last, so the arrow arrives inside it. The lParam follows
        // the Windows key message layout: repeat count 1 in the low word, the scan code in bits
        // 16..23, bit 24 for the extended arrow keys, bits 30 and 31 set on release. So the right
        // arrow is 0x014D0001 down and 0xC14D0001 up.
        strokes = {{WM_KEYDOWN, VK_CONTROL, 0x001D0001},
                   {WM_KEYDOWN, next ? VK_RIGHT : VK_LEFT, next ? 0x014D0001 : 0x014B0001},
                   {WM_KEYUP, next ? VK_RIGHT : VK_LEFT, next ? 0xC14D0001 : 0xC14B0001},
                   {WM_KEYUP, VK_CONTROL, 0xC01D0001}};
      } else {
        strokes = {{WM_KEYDOWN, VK_SPACE, 0x00390001}, {WM_KEYUP, VK_SPACE, 0xC0390001}};
      }
      for (std::size_t i = 0; i < strokes.size(); ++i) {
        // No wait before the first stroke; each later one follows its predecessor by kKeyPauseMs.
        if (i > 0) clock_.SleepMs(kKeyPauseMs);
        ::PostMessage(target, strokes[i].message, strokes[i].key, strokes[i].lParam);
      }
      break;
    }
    case kMediaPlayerReal: {
      const HWND target = PlayerWindow(player);
      if (!target) return;
      WPARAM id = 65739;
      if (command == MediaCommand::kPrevious) id = 65740;
      if (command == MediaCommand::kPlayPause) id = 65736;
      if (command == MediaCommand::kStop) id = 65737;
      ::PostMessage(target, WM_COMMAND, id, 0);
      break;
    }
    case kMediaPlayerAmp: {
      const HWND target = PlayerWindow(player);
      if (!target) return;
      WPARAM id = 40048;
      if (command == MediaCommand::kPrevious) id = 40044;
      if (command == MediaCommand::kStop) id = 40047;
      // One button alternates between two ids: the first press posts 40045, the second 40046, the
      // third 40045 again. The flag turns only when a window was found, because the return above
      // comes first.
      if (command == MediaCommand::kPlayPause) {
        id = ampPlaying_ ? 40046 : 40045;
        ampPlaying_ = !ampPlaying_;
      }
      ::PostMessage(target, WM_COMMAND, id, 0);
      break;
    }
    default: break;
  }
}

}  // namespace brennic
