/*
 * Runs the macro player on a worker thread driven by posted messages. StartOrStop decides on the
 * caller's thread and posts the play message; the handler then plays the macro to its end. The
 * handler is busy meanwhile, so a stop goes through the player's flag and not through a message.
 */
#include "brennic/actions/MacroThread.h"

#include "brennic/common/MonitorTrace.h"

namespace brennic {

namespace {
// The thread's first message, to itself: the scheduling is asked for on the thread it is for.
constexpr unsigned kAskRealtimeMessage = kPlayMacroMessage + 0x100;
}  // namespace

bool MacroThread::Start() {
  const bool started = thread_.Start([this](const MSG& msg) {
    if (msg.message == kAskRealtimeMessage) AskRealtime();
    if (msg.message == kPlayMacroMessage) Play();
  });
  return started && thread_.Post(kAskRealtimeMessage, 0, 0);
}

void MacroThread::AskRealtime() {
  const sys::RealtimeOutcome outcome = sys::MakeThreadRealtime(kMacroRealtimePriority, realtime_);
  realtimeGranted_ = outcome.grant != sys::RealtimeGrant::kRefused;
  trace.Line(realtimeGranted_ ? "macro thread: real-time, " + outcome.how
                               : "macro thread: no real-time scheduling (" + outcome.how + "); normal scheduling");
}

void MacroThread::Play() {
  player_.Play();
  if (realtimeGranted_ && sys::RealtimeWithdrawn()) {
    // Cleared so that the loss is reported once, not after each later macro.
    realtimeGranted_ = false;
    trace.Line("macro thread: ran past its real-time CPU bound; normal scheduling from now on");
  }
}

void MacroThread::Quit() {
  // The stop comes first, so that the quit need not wait for a long macro to finish.
  Stop();
  thread_.Quit();
}

void MacroThread::Stop() {
  if (player_.Playing()) player_.RequestStop();
}

MacroPlayer::Request MacroThread::StartOrStop(const ButtonRecord& record) {
  const MacroPlayer::Request request = player_.StartOrStop(record);
  if (request == MacroPlayer::Request::kPlay && !thread_.Post(kPlayMacroMessage, 0, 0)) {
    // Without a play to clear it, the busy flag would turn each later press into a stop.
    player_.CancelStart();
    return MacroPlayer::Request::kNone;
  }
  return request;
}

}  // namespace brennic
