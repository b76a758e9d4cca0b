/*
 * Puts the simulated mouse behind the bridge and drives it from two sides: callers exchange
 * feature reports, while the monitor thread polls the control reader and applies its commands to
 * the same model. mutex_ serializes the two, and the state is saved under it. StartMonitor makes
 * the reader and the stop descriptor before the thread that polls them; StopMonitor joins that
 * thread before it releases them.
 */
#include "hidlink/SimBackend.h"

#include "hidlink/BridgeTrace.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace hidlink {

SimBackend::SimBackend(std::string statePath) : statePath_(std::move(statePath)) {
  if (statePath_.empty()) {
    trace.Diagnostic("sim: HIDLINK_SIM_STATE not set; the mouse lives in memory, no control channel");
    return;
  }
  struct stat st {};
  if (::stat(statePath_.c_str(), &st) != 0) {
    persist_ = true;
    SaveLocked();  // no other thread yet
  } else if (mouse_.Load(statePath_)) {
    persist_ = true;
  } else {
    trace.Diagnostic("sim: " + statePath_ + " is not a valid state file; running from factory state, not saving");
  }
}

// The thread must be joined before the members go: destroying a joinable std::thread terminates
// the process.
SimBackend::~SimBackend() { StopMonitor(); }

// The caller holds mutex_, except in the constructor. A failed save is only reported; persist_
// stays set, so the next change tries again.
void SimBackend::SaveLocked() {
  if (persist_ && !mouse_.Save(statePath_)) {
    trace.Diagnostic("sim: cannot save " + statePath_);
  }
}

bool SimBackend::StartMonitor(NoticeSink sink) {
  if (thread_.joinable()) {
    return true;
  }
  if (statePath_.empty()) {
    return true;  // nothing can ever be reported
  }
  std::string error;
  control_ = sim::ControlReader::Create(sim::ControlPathFor(statePath_), &error);
  if (!control_) {
    trace.Diagnostic("sim: no control channel: " + error);
    return false;
  }
  stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (stopFd_ < 0) {
    trace.Diagnostic("sim: eventfd failed");
    control_.reset();
    return false;
  }
  // Stored before the thread starts, because MonitorLoop calls it without a lock.
  sink_ = std::move(sink);
  thread_ = std::thread([this] { MonitorLoop(); });
  return true;
}

void SimBackend::StopMonitor() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    // Makes stopFd_ readable, which wakes the poll. It has no timeout, so the join could otherwise
    // wait forever.
    [[maybe_unused]] const ssize_t n = ::write(stopFd_, &one, sizeof one);
    thread_.join();
  }
  if (stopFd_ >= 0) {
    ::close(stopFd_);
    stopFd_ = -1;
  }
  control_.reset();
  sink_ = nullptr;
}

void SimBackend::MonitorLoop() {
  pollfd fds[2] = {{control_->Fd(), POLLIN, 0}, {stopFd_, POLLIN, 0}};
  for (;;) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      trace.Diagnostic("sim: poll failed; monitor stopped");
      return;
    }
    // Checked first: when both descriptors are ready, the stop wins and waiting commands stay
    // unread.
    if (fds[1].revents != 0) {
      return;
    }
    if (fds[0].revents == 0) {
      continue;
    }
    for (const auto& command : control_->ReadAvailable()) {
      sim::ControlOutcome outcome;
      {
        std::lock_guard lock(mutex_);
        outcome = sim::ApplyControl(mouse_, command);
        if (outcome.report == sim::ControlOutcome::Report::Removed) {
          open_ = false;  // the handle dies with the device
        }
        if (outcome.changedState) SaveLocked();
      }
      // mutex_ is released by now, so a sink may call OpenDevice or SetFeature without
      // deadlocking.
      switch (outcome.report) {
        case sim::ControlOutcome::Report::None: break;
        case sim::ControlOutcome::Report::Connected: sink_({Notice::Kind::Connected}); break;
        case sim::ControlOutcome::Report::Removed: sink_({Notice::Kind::Removed}); break;
        case sim::ControlOutcome::Report::Input:
          // The same road as the real mouse's reports.
          if (auto notice = NoticeOfInputReport("sim", outcome.input)) sink_(*notice);
          break;
      }
    }
  }
}

bool SimBackend::OpenDevice() {
  std::lock_guard lock(mutex_);
  // Opening again while the mouse is unplugged also clears an earlier open_.
  open_ = mouse_.State().plugged;
  return open_;
}

void SimBackend::CloseDevice() {
  std::lock_guard lock(mutex_);
  open_ = false;
}

bool SimBackend::SetFeature(std::span<const std::uint8_t> report) {
  std::lock_guard lock(mutex_);
  const bool ok = open_ && mouse_.SetFeature(report);
  TraceExchange("sim set", report, ok);
  if (ok) SaveLocked();
  return ok;
}

bool SimBackend::GetFeature(std::span<std::uint8_t> report) {
  std::lock_guard lock(mutex_);
  const bool ok = open_ && mouse_.GetFeature(report);
  TraceExchange("sim get", report, ok);
  if (ok) SaveLocked();
  return ok;
}

}  // namespace hidlink
