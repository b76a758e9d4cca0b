#include "brennic/actions/MacroThread.h"

namespace brennic {

bool MacroThread::Start() {
  return thread_.Start([this](const MSG& msg) {
    if (msg.message == kPlayMacroMessage) player_.Play();
  });
}

void MacroThread::Quit() {
  Stop();
  thread_.Quit();
}

void MacroThread::Stop() {
  if (player_.Playing()) player_.RequestStop();
}

MacroPlayer::Request MacroThread::StartOrStop(const ButtonRecord& record) {
  const MacroPlayer::Request request = player_.StartOrStop(record);
  if (request == MacroPlayer::Request::kPlay && !thread_.Post(kPlayMacroMessage, 0, 0)) {
    player_.CancelStart();
    return MacroPlayer::Request::kNone;
  }
  return request;
}

}  // namespace brennic
