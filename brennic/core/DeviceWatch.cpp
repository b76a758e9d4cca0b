#include "brennic/core/DeviceWatch.h"

#include "brennic/common/MonitorMessages.h"

namespace brennic {

namespace {

constexpr UINT kForegroundPeriodMs = 2000;
// The first full read waits for the window's start to finish.
constexpr UINT kFirstReadDelayMs = 200;
// A mouse that has just come answers nothing sensible for a few seconds.
constexpr UINT kConnectSettleMs = 8000;

}  // namespace

bool DeviceWatch::Start(std::uintptr_t window, std::uint32_t eventMessage, std::uint32_t presenceMessage) {
  bridge_.OpenDevMonitor(window, eventMessage, presenceMessage);
  const bool present = bridge_.OpenFeatureDevice();
  if (present) {
    timers_.StartTimer(kForegroundTimer, kForegroundPeriodMs);
    timers_.StartTimer(kFirstReadTimer, kFirstReadDelayMs);
  }
  return present;
}

void DeviceWatch::Presence(bool connected) {
  if (connected) {
    if (state_.deviceState.load() == kDeviceConnected || connectPending_) return;
    connectPending_ = true;
    timers_.StartTimer(kConnectSettleTimer, kConnectSettleMs);
    return;
  }
  if (connectPending_) {
    timers_.StopTimer(kConnectSettleTimer);
    connectPending_ = false;
  }
  if (state_.deviceState.load() == kDeviceRemoved) return;
  state_.deviceState = kDeviceRemoved;
  bridge_.CloseFeatureDevice();
  if (state_.jobBusy.load()) state_.jobAbort = true;
  timers_.StopTimer(kForegroundTimer);
  host_.MouseRemoved();
}

void DeviceWatch::OnSettleTimer() {
  timers_.StopTimer(kConnectSettleTimer);
  if (!connectPending_) return;
  connectPending_ = false;
  state_.deviceState = kDeviceConnected;
  (void)bridge_.OpenFeatureDevice();  // a mouse that is not ready yet fails its first job
  (void)jobs_.PostJob(JOB_READ_ALL);  // refused only once the monitor ends
  timers_.StartTimer(kForegroundTimer, kForegroundPeriodMs);
  host_.MouseConnected();
}

void DeviceWatch::OnFirstReadTimer() {
  timers_.StopTimer(kFirstReadTimer);
  (void)jobs_.PostJob(JOB_READ_ALL);  // refused only once the monitor ends
}

void DeviceWatch::Stop() {
  for (UINT_PTR timer : {kForegroundTimer, kFirstReadTimer, kConnectSettleTimer}) timers_.StopTimer(timer);
}

}  // namespace brennic
