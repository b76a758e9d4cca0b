#include "brennic/actions/MacroPlayer.h"

#include <algorithm>
#include <cstring>

#include "brennic/actions/KeyCodes.h"
#include "brennic/common/MonitorTrace.h"

namespace brennic {

namespace {

constexpr std::uint8_t kPress = 1;

}  // namespace

MacroPlayer::MacroPlayer(sys::Clock& clock, input::InputInjector& injector) : clock_(clock), injector_(injector) {}

MacroPlayer::Request MacroPlayer::StartOrStop(const ButtonRecord& record) {
  if (record.type != kFunctionMacro || record.eventCount == 0) return Request::kNone;
  bool idle = false;
  // Test and claim are one atomic step. If it fails, a play is pending or running, and its steps
  // must not be touched.
  if (!playing_.compare_exchange_strong(idle, true)) {
    stop_ = true;
    return Request::kStop;
  }
  repeatCount_ = record.repeatCount > 0 ? record.repeatCount : 1;
  stepCount_ = std::min<int>(record.eventCount, kMacroEventCount);
  std::memcpy(steps_, record.events, sizeof steps_);
  // Clears a stop left over from an earlier play, before the caller posts the new one.
  stop_ = false;
  current_ = 0;
  return Request::kPlay;
}

void MacroPlayer::CancelStart() { playing_ = false; }

void MacroPlayer::Inject(std::uint8_t code, bool down) {
  if (IsMacroMouseButton(code)) {
    injector_.Button(static_cast<input::InjectedButton>(code - kMacroMouseLeft), down);
  } else if (std::uint16_t key = KeyOfKeyCode(code)) {
    injector_.Key(key, down);
  }
  lastInjection_ = clock_.Now();
}

void MacroPlayer::Pause(int ms) {
  // With a pause of 100 ms, an injection 30 ms ago leaves 70 ms to sleep; one 120 ms ago leaves
  // none.
  const sys::Duration left = lastInjection_ + sys::Millis(ms) - clock_.Now();
  if (left > sys::Duration::zero()) clock_.Sleep(left);
}

void MacroPlayer::Play() {
  playing_ = true;
  lastInjection_ = clock_.Now();
  const int first = 0;
  current_ = first;
  for (int pass = 0; pass < repeatCount_; ++pass) {
    for (int i = first; i < stepCount_; ++i) {
      current_ = i;
      if (stop_) break;
      const MacroEvent step = steps_[i];
      const int pause = step.pauseMs != 0 ? step.pauseMs : 1;
      const bool press = step.state == kPress;
      if (press) {
        held_.push_back(step.key);
      } else if (auto it = std::find(held_.rbegin(), held_.rend(), step.key); it != held_.rend()) {
        held_.erase(std::next(it).base());
      }
      Inject(step.key, press);
      if (IsMacroMouseButton(step.key) || !press || pause <= kLongPressMs) {
        Pause(pause);
        continue;
      }
      // A key held longer than the typematic delay repeats the way a held key does.
      Pause(kLongPressMs);
      for (int left = pause - kLongPressMs; left > 0; left -= kLongPressRepeatMs) {
        Inject(step.key, false);
        Inject(step.key, true);
        if (stop_) break;
        Pause(kLongPressRepeatMs);
      }
    }
    if (stop_) break;
  }
  trace.Printf("g_iCurAction= %d,start=%d,end=%d\n", current_.load(), first, stepCount_);
  // Everything still held is released, also what an earlier pass pressed: after a stop, and
  // after a macro whose steps press a key they never let go, which would stay down for the
  // whole session otherwise.
  while (!held_.empty()) {
    const std::uint8_t code = held_.back();
    held_.pop_back();
    trace.Printf("g_iCurAction= %d,Map=%x\n", current_.load(), code);
    if (current_ > first) --current_;
    Inject(code, false);
    Pause(kReleaseGapMs);
  }
  playing_ = false;
}

}  // namespace brennic
