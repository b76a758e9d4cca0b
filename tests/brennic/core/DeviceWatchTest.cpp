// The presence of the mouse without a window: what the watch asks of the bridge, the timers,
// the job thread and the monitor, in order, for each step of a few histories.

#include "brennic/core/DeviceWatch.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "brennic/common/MonitorMessages.h"

namespace {

using namespace brennic;

// Bridge, timers, job queue and monitor in one, writing down every call in order.
class Recorder final : public DeviceBridge, public WindowTimers, public DeviceJobQueue, public DeviceWatchHost {
public:
  void OpenDevMonitor(std::uintptr_t, std::uint32_t, std::uint32_t) override { Note("monitor"); }
  void CloseDevMonitor() override { Note("monitor closed"); }
  // Noted before the answer is given, so an attempt that fails appears in the log as well.
  bool OpenFeatureDevice() override {
    Note("open");
    return present;
  }
  void CloseFeatureDevice() override { Note("close"); }
  // Reports are refused and not noted: the watch is judged by its jobs and timers, not by traffic
  // with the device.
  bool SetFeature(std::span<const std::uint8_t>) override { return false; }
  bool GetFeature(std::span<std::uint8_t>) override { return false; }
  void StartTimer(UINT_PTR id, UINT ms) override { Note("start " + std::to_string(id) + " " + std::to_string(ms)); }
  void StopTimer(UINT_PTR id) override { Note("stop " + std::to_string(id)); }
  // The interface declares this const, so writing the log needs the cast. It is valid because the
  // tests create their Recorder as a non-const object.
  bool PostJob(DeviceJob job, std::intptr_t) const override {
    const_cast<Recorder*>(this)->Note("job " + std::to_string(job));
    return true;
  }
  void MouseConnected() override { Note("connected"); }
  void MouseRemoved() override { Note("removed"); }

  // Empties the log as it hands it over, so each step is compared with its own calls only.
  std::vector<std::string> Take() { return std::exchange(log_, {}); }
  bool present = true;

private:
  void Note(std::string call) { log_.push_back(std::move(call)); }
  std::vector<std::string> log_;
};

enum class Step { kStart, kConnected, kRemoved, kSettled, kFirstRead };

// `calls` must match in full and in order; an empty list means that the step has to leave
// everything alone.
struct StepCase {
  Step step;
  std::vector<std::string> calls;
  int stateAfter;
};

struct History {
  const char* what;
  bool presentAtStart;
  std::vector<StepCase> steps;
};

TEST(DeviceWatch, FollowsThePresenceOfTheMouse) {
  using V = std::vector<std::string>;
  // Timer entries read "start ID MS". A mouse found at start is opened at once and its full read
  // waits 200 ms on timer 502; one that arrives later waits 8000 ms on timer 503 before it is
  // opened. A second arrival during that wait does not restart it. `present` stays fixed within a
  // history, so in the second one "open" fails again after the pause, and the watch still posts
  // the job and reports the mouse connected.
  const History histories[] = {
      {"present at start: the full read follows",
       true,
       {{Step::kStart, V{"monitor", "open", "start 500 2000", "start 502 200"}, kDeviceConnected},
        {Step::kFirstRead, V{"stop 502", "job 2"}, kDeviceConnected},
        {Step::kConnected, V{}, kDeviceConnected}}},
      {"absent at start, then connected: opened only after its pause",
       false,
       {{Step::kStart, V{"monitor", "open"}, kDeviceAbsentAtStart},
        {Step::kConnected, V{"start 503 8000"}, kDeviceAbsentAtStart},
        {Step::kConnected, V{}, kDeviceAbsentAtStart},
        {Step::kSettled, V{"stop 503", "open", "job 2", "start 500 2000", "connected"}, kDeviceConnected}}},
      {"removed during its pause: never taken",
       false,
       {{Step::kStart, V{"monitor", "open"}, kDeviceAbsentAtStart},
        {Step::kConnected, V{"start 503 8000"}, kDeviceAbsentAtStart},
        {Step::kRemoved, V{"stop 503", "close", "stop 500", "removed"}, kDeviceRemoved},
        {Step::kSettled, V{"stop 503"}, kDeviceRemoved}}},
      {"removed twice: the second changes nothing",
       true,
       {{Step::kStart, V{"monitor", "open", "start 500 2000", "start 502 200"}, kDeviceConnected},
        {Step::kRemoved, V{"close", "stop 500", "removed"}, kDeviceRemoved},
        {Step::kRemoved, V{}, kDeviceRemoved}}},
  };
  for (const History& h : histories) {
    SCOPED_TRACE(h.what);
    Recorder r;
    r.present = h.presentAtStart;
    MonitorState state;
    // The recorder fills four roles at once, which is what puts the calls to all of them into one
    // sequence.
    DeviceWatch watch(r, state, r, r, r);
    for (std::size_t i = 0; i < h.steps.size(); ++i) {
      const StepCase& s = h.steps[i];
      switch (s.step) {
        case Step::kStart:
          // The monitor sets the state once its start has finished.
          state.deviceState =
              watch.Start(1, UM_DEVICE_EVENT, UM_DEVICE_PRESENCE) ? kDeviceConnected : kDeviceAbsentAtStart;
          break;
        case Step::kConnected: watch.Presence(true); break;
        case Step::kRemoved: watch.Presence(false); break;
        // Called whether or not the pause is still running, as a timer message may arrive after a
        // removal. The watch then only stops timer 503.
        case Step::kSettled: watch.OnSettleTimer(); break;
        case Step::kFirstRead: watch.OnFirstReadTimer(); break;
      }
      EXPECT_EQ(r.Take(), s.calls) << "step " << i;
      EXPECT_EQ(state.deviceState.load(), s.stateAfter) << "step " << i;
    }
  }
}

// The abort flag is raised only while a job is busy. Raised without one, it would remain set for
// whichever job came next.
TEST(DeviceWatch, ARemovalCutsARunningJobShort) {
  Recorder r;
  MonitorState state;
  DeviceWatch watch(r, state, r, r, r);
  state.deviceState = watch.Start(1, UM_DEVICE_EVENT, UM_DEVICE_PRESENCE) ? kDeviceConnected : kDeviceAbsentAtStart;
  watch.Presence(false);
  EXPECT_FALSE(state.jobAbort.load()) << "no job ran";

  // Back to connected, because a removal in the removed state changes nothing and would not get as
  // far as the busy job.
  state.deviceState = kDeviceConnected;
  state.jobBusy = true;
  watch.Presence(false);
  EXPECT_TRUE(state.jobAbort.load());
}

}  // namespace
