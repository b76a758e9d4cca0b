// The shared settings block is written by another program: any 39036 bytes (shorter inputs are
// padded with zeros) are made safe by the sanitising, and then everything the monitor does
// with a block stays within it: the current profile, texts and names, the macro player, the
// macro, performance and button reports sent to the mouse.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>

#include "brennic/actions/KeyCodes.h"
#include "brennic/actions/MacroPlayer.h"
#include "brennic/device/DeviceReports.h"
#include "brennic/device/MacroReport.h"
#include "brennic/settings/SettingsBlock.h"
#include "brennic/settings/SharedSettings.h"
#include "platform/input/RecordingInputInjector.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// A player whose macro is stopped after a few steps: a hostile repeat count must not keep the
// fuzzer in one input, and the release of what is held runs too.
constexpr int kStepsBeforeStop = 120;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  brennic::SettingsBlock block;
  std::memset(&block, 0, sizeof block);
  std::memcpy(&block, data, std::min(size, sizeof block));
  const int fallback = size > sizeof block ? static_cast<std::int8_t>(data[sizeof block]) : 0;
  brennic::SanitizeSharedBlock(block, fallback);

  const brennic::ProfileRecord* current = brennic::CurrentProfile(block);
  Check(current != nullptr);
  for (int p = 0; p < brennic::kProfileCount; ++p) {
    const brennic::ProfileRecord& profile = block.profiles[p];
    Check(brennic::FieldText(profile.ProFileName).size() < sizeof profile.ProFileName);
    Check(brennic::FieldText(profile.GameFile).size() < sizeof profile.GameFile);
    (void)brennic::EncodePerformance(profile, p);
    (void)brennic::EncodeButtons(profile, p);
    for (int b = 0; b < brennic::kButtonCount; ++b) {
      const brennic::ButtonRecord& button = profile.buttons[b];
      Check(button.eventCount <= brennic::kMacroEventCount);
      Check(brennic::MacroName(button).size() <= brennic::kMaxNameBytes);
      Check(std::memchr(button.program, 0, sizeof button.program) != nullptr);
      (void)brennic::EncodeButton(button);
      (void)brennic::EncodeMacro(button, p, b);
      (void)brennic::KeyOfKeyCode(button.events[0].key);
    }
  }

  // The current profile's macros play within their steps and let go of what they hold.
  sys::ManualClock clock;
  input::RecordingInputInjector injector(clock);
  brennic::MacroPlayer player(clock, injector);
  int steps = 0;
  clock.SetSleepHook([&](sys::Duration) {
    if (++steps == kStepsBeforeStop) player.RequestStop();
  });
  for (const brennic::ButtonRecord& button : current->buttons) {
    steps = 0;
    if (player.StartOrStop(button) != brennic::MacroPlayer::Request::kPlay) continue;
    player.Play();
    Check(!player.Playing());
    // Nothing stays down once the macro has ended.
    std::map<std::pair<int, int>, int> down;
    for (const input::InjectedInput& input : injector.Inputs()) {
      int& count = down[{static_cast<int>(input.kind), input.code}];
      count = input.down ? count + 1 : std::max(0, count - 1);
    }
    for (const auto& [key, count] : down) Check(count == 0);
    injector.Clear();
  }
  return 0;
}
