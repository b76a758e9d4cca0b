/*
 * Hands work to the worker one item at a time, from a queue of requests and a single poll place
 * under one lock. Requests go first, in order of arrival; a poll is taken only when none waits.
 * Finished must follow each take, and a poll also needs EndPoll before another is accepted.
 */
#include "quillon/app/RequestSlot.h"

#include <algorithm>

namespace app {

void RequestSlot::Store(Request request) {
  if (request == Request::None || request == Request::Poll) return;
  {
    std::lock_guard lock(lock_);
    if (closed_) return;
    // One waiting rescan serves every notification that came before it starts.
    if (request == Request::Rescan && std::find(waiting_.begin(), waiting_.end(), Request::Rescan) != waiting_.end()) {
      return;
    }
    waiting_.push_back(request);
  }
  ready_.notify_all();
}

bool RequestSlot::StorePoll(PollKind kind) {
  if (kind == PollKind::None) return false;
  {
    std::lock_guard lock(lock_);
    // The kind stays set while the poll runs, so a battery tick during a profile poll is dropped,
    // not queued.
    if (closed_ || pollKind_ != PollKind::None) return false;
    pollKind_ = kind;
    pollWaiting_ = true;
  }
  ready_.notify_all();
  return true;
}

std::optional<RequestSlot::Taken> RequestSlot::TakeLocked() {
  if (closed_) return std::nullopt;
  if (!waiting_.empty()) {
    const Request r = waiting_.front();
    waiting_.pop_front();
    // Set under the same lock that removes the request, so Idle sees no gap between waiting and
    // running.
    running_ = true;
    return Taken{r, PollKind::None};
  }
  if (pollWaiting_) {
    pollWaiting_ = false;
    running_ = true;
    return Taken{Request::Poll, pollKind_};
  }
  return std::nullopt;
}

std::optional<RequestSlot::Taken> RequestSlot::Take() {
  std::lock_guard lock(lock_);
  return TakeLocked();
}

std::optional<RequestSlot::Taken> RequestSlot::WaitAndTake() {
  std::unique_lock lock(lock_);
  ready_.wait(lock, [&] { return closed_ || !waiting_.empty() || pollWaiting_; });
  return TakeLocked();
}

void RequestSlot::EndPoll() {
  std::lock_guard lock(lock_);
  pollKind_ = PollKind::None;
}

void RequestSlot::Finished() {
  std::lock_guard lock(lock_);
  running_ = false;
}

void RequestSlot::Close() {
  {
    std::lock_guard lock(lock_);
    // Requests still queued are no longer handed out but stay there, so Idle can remain false
    // after closing.
    closed_ = true;
  }
  ready_.notify_all();
}

bool RequestSlot::Empty() const {
  std::lock_guard lock(lock_);
  return waiting_.empty() && !pollWaiting_;
}

bool RequestSlot::Idle() const {
  std::lock_guard lock(lock_);
  return waiting_.empty() && !pollWaiting_ && !running_;
}

PollKind RequestSlot::CurrentPoll() const {
  std::lock_guard lock(lock_);
  return pollKind_;
}

}  // namespace app
