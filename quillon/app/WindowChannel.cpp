#include "quillon/app/WindowChannel.h"

#include <memory>

namespace app {

WindowChannel::WindowChannel(std::function<bool()> wake) : owner_(std::this_thread::get_id()), wake_(std::move(wake)) {}

bool WindowChannel::Enqueue(Step step) {
  std::lock_guard lock(mutex_);
  if (closed_) return false;
  steps_.push_back(std::move(step));
  // One wake-up covers every step queued behind it: RunPending empties the queue.
  if (steps_.size() > 1 || wake_()) return true;
  steps_.clear();
  return false;
}

void WindowChannel::Post(Step step) {
  if (OnOwnerThread()) {
    RunPending();
    step();
    return;
  }
  (void)Enqueue(std::move(step));  // no window: nothing is left to show the step on
}

bool WindowChannel::Call(const Step& step) {
  if (OnOwnerThread()) {
    RunPending();
    step();
    return true;
  }
  // Shared with the queued step, which may outlive this call when the channel closes.
  auto done = std::make_shared<bool>(false);
  const bool queued = Enqueue([this, &step, done] {
    step();
    std::lock_guard lock(mutex_);
    *done = true;
    ran_.notify_all();
  });
  if (!queued) return false;
  std::unique_lock lock(mutex_);
  ran_.wait(lock, [&] { return *done || closed_; });
  return *done;
}

void WindowChannel::RunPending() {
  std::unique_lock lock(mutex_);
  if (running_) return;  // a nested loop inside a step: the outer run goes on after it
  running_ = true;
  while (!steps_.empty()) {
    Step step = std::move(steps_.front());
    steps_.pop_front();
    lock.unlock();
    step();
    lock.lock();
  }
  running_ = false;
}

void WindowChannel::Close() {
  std::deque<Step> dropped;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(steps_);
    ran_.notify_all();
  }
}

bool WindowChannel::Empty() const {
  std::lock_guard lock(mutex_);
  return steps_.empty() && !running_;
}

}  // namespace app
