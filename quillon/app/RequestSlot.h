#pragma once
// The worker's requests and how they wait for it. The window stores a request from its
// triggers (start, device-change notifications, the timers, Apply, OK, factory reset); the one
// worker takes them one at a time, so device exchanges never overlap.
//
// How requests are held, so that a user's request is never lost and a notification is never
// missed: a rescan waits once however many notifications asked for it; Apply, OK and the
// factory reset wait in the order they came, behind the rescan when one was waiting first;
// a poll is taken only when nothing else waits, and a new poll is refused while one is
// waiting or running (the poll kind is non-zero exactly then).

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/ui/Thread.h"

namespace app {

enum class Request { None = 0, Rescan = 1, Poll = 2, Apply = 3, FactoryReset = 4, Ok = 5 };
enum class PollKind { None = 0, Battery = 1, Profile = 3 };

class RequestSlot {
public:
  // Rescans and user requests.
  void Store(Request request);
  // Timers 1 and 3: false (nothing stored) while another poll waits or runs.
  bool StorePoll(PollKind kind);

  struct Taken {
    Request request = Request::None;
    PollKind poll = PollKind::None;  // for Request::Poll
  };
  // The next request, or none when nothing waits.
  std::optional<Taken> Take();
  // Waits until a request is there or `Close` was called; none after Close.
  std::optional<Taken> WaitAndTake();
  // The worker finished the poll it took.
  void EndPoll();
  // The worker finished the request it took (any kind).
  void Finished();
  // Wakes the waiting worker for good; nothing is taken afterwards.
  void Close();

  bool Empty() const;
  // Nothing waits and the worker runs nothing.
  bool Idle() const;
  PollKind CurrentPoll() const;

private:
  std::optional<Taken> TakeLocked();

  // The request lock: held only while the requests and the poll kind are read or written.
  mutable CCriticalSection lock_;
  std::condition_variable_any ready_;
  std::deque<Request> waiting_;  // rescans and user requests, in order
  PollKind pollKind_ = PollKind::None;
  bool pollWaiting_ = false;
  bool running_ = false;
  bool closed_ = false;
};

}  // namespace app
