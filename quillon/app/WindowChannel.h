#pragma once
// The worker's one road to the window thread. Steps run there one after another in the order
// they were given, whether the worker waits for them (Call) or not (Post): a step that waits
// for the user's answer never overtakes the progress steps posted before it, as a sent call
// would overtake posted messages.
//
// A step given on the window's own thread runs at once, after the steps still queued.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace app {

class WindowChannel {
public:
  using Step = std::function<void()>;

  // `wake` asks the window thread to call RunPending (the window posts itself a message); it
  // is false when there is no window to ask. The channel belongs to the constructing thread.
  explicit WindowChannel(std::function<bool()> wake);
  WindowChannel(const WindowChannel&) = delete;
  WindowChannel& operator=(const WindowChannel&) = delete;

  // Returns at once. A posted step owns what it uses: it may run after the caller has gone on.
  void Post(Step step);
  // Runs `step` behind every step given before it and waits until it has run. False when it
  // could not run: there is no window, or the channel was closed.
  [[nodiscard]] bool Call(const Step& step);
  // Window thread: runs the queued steps in order. A step that runs a nested loop (a message
  // box) is not overtaken by a wake-up that loop dispatches.
  void RunPending();
  // Window thread, once the worker has stopped: what is still queued is dropped unrun.
  void Close();
  // Nothing queued and nothing running.
  bool Empty() const;

private:
  bool OnOwnerThread() const { return std::this_thread::get_id() == owner_; }
  // Queues `step`; false when the window could not be woken for it (the step is dropped).
  bool Enqueue(Step step);

  const std::thread::id owner_;
  const std::function<bool()> wake_;
  mutable std::mutex mutex_;
  std::condition_variable ran_;
  std::deque<Step> steps_;
  bool running_ = false;
  bool closed_ = false;
};

}  // namespace app
