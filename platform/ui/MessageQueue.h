#pragma once
// The message queue of one thread. Every thread that owns windows or takes thread messages
// has one; it is made the first time the thread asks for it (or by the thread starter before
// the thread runs, so a message posted right after the start is not lost).
//
// Three kinds of traffic arrive here:
//  - posted messages (PostMessage, PostThreadMessage, input), taken in order;
//  - calls sent from other threads (cross-thread SendMessage): each is run on this thread the
//    next time it looks at its queue, and its result goes back to the waiting sender;
//  - a quit request, reported once the posted messages before it are gone.
// Paint and timer messages are not stored: the loop makes them when nothing else is queued.
//
// A waiting thread sleeps in poll() on the queue's wake-up descriptor (an eventfd that every
// arrival signals), on one more descriptor it names (the display connection, on the thread
// that reads the display) and on the deadline of its next timer; nothing wakes it otherwise.

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/ui/Defs.h"

namespace ui {

class MessageQueue;

// One call sent from another thread. The sender waits on its own queue until `done`.
struct SentCall {
  std::function<LRESULT()> call;
  std::shared_ptr<MessageQueue> replyTo;  // null: the sender does not wait
  LRESULT result = 0;
  bool done = false;  // guarded by replyTo's mutex
};

// A timer of a window (or of the thread when hwnd is null).
struct QueueTimer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  std::chrono::nanoseconds interval{0};
  std::chrono::nanoseconds due{0};
};

class MessageQueue : public std::enable_shared_from_this<MessageQueue> {
public:
  explicit MessageQueue(DWORD threadId);
  ~MessageQueue();
  MessageQueue(const MessageQueue&) = delete;
  MessageQueue& operator=(const MessageQueue&) = delete;

  DWORD ThreadId() const { return threadId_; }

  // At most this many posted messages wait in a queue; a post past it is refused, as on the
  // platform the programs were written for, so a flood cannot grow a queue without bound.
  static constexpr std::size_t kPostLimit = 10000;
  // Messages from other programs are refused earlier: the room above this mark stays for the
  // process's own posts (input, its tray, an end request) while another program floods it.
  static constexpr std::size_t kForeignPostLimit = kPostLimit - 1000;
  enum class Origin { kThisProcess, kOtherProgram };

  // False once the owning thread has ended, or when the queue is full for `origin`.
  [[nodiscard]] bool Post(const MSG& msg, Origin origin = Origin::kThisProcess);
  std::size_t PostedCount() const;
  void PostQuit(int exitCode);
  // Queues a call for the owning thread; false (and nothing queued) once the thread ended.
  [[nodiscard]] bool PushSent(std::shared_ptr<SentCall> call);

  // --- Owning thread only ---
  // Runs every call sent so far; true when it ran at least one.
  bool ServeSent();
  // The first posted message for hwnd (any when filter is null; a child of filter counts
  // through `matches`), removed when `remove`.
  bool TakePosted(MSG* out, const std::function<bool(HWND)>& matches, bool remove);
  // The quit request, once: true and the exit code when one is pending.
  std::optional<int> TakeQuit();
  bool HasPosted() const;
  // Blocks until something arrives (a post, a sent call, a wake-up), `extraFd` becomes
  // readable, or the deadline passes (steady-clock time; nullopt waits without limit).
  void Wait(std::optional<std::chrono::steady_clock::time_point> deadline, int extraFd = -1);
  // Blocks until a call is sent to this thread, `extraFd` becomes readable, or the deadline
  // passes; posted messages do not end this wait (a thread that only serves sent calls
  // while it waits for something else).
  void WaitForSent(std::optional<std::chrono::steady_clock::time_point> deadline, int extraFd);
  // Wakes a Wait() of the owning thread, e.g. when a thread it waits for has ended.
  void Wake();
  // Sends the call's result back to its sender.
  static void Reply(SentCall& call, LRESULT result);
  // Waits for the reply to a call this thread sent, serving calls sent to this thread
  // meanwhile so two threads sending to each other do not lock up.
  LRESULT WaitReply(const std::shared_ptr<SentCall>& call);

  // Timers (owning thread only).
  void SetTimer(HWND hwnd, UINT_PTR id, std::chrono::nanoseconds interval, std::chrono::nanoseconds now);
  bool KillTimer(HWND hwnd, UINT_PTR id);
  void KillTimers(HWND hwnd);
  // The earliest timer due at `now`, rescheduled one interval later.
  std::optional<QueueTimer> TakeDueTimer(std::chrono::nanoseconds now);
  std::optional<std::chrono::nanoseconds> NextTimerDue() const;

  // The thread has ended: refuse further traffic and answer the calls still waiting with 0.
  void Close();
  bool Closed() const;

private:
  bool ReadyLocked() const;
  // Wakes a poll() of the owning thread; call after changing the state, outside the lock.
  void Signal();
  // Blocks in poll() on the wake-up descriptor and `extraFd` until one is readable or the
  // timeout (nullopt: none) passes, then consumes the wake-up.
  void Block(std::optional<std::chrono::nanoseconds> timeout, int extraFd);

  const DWORD threadId_;
  const int wakeFd_;  // eventfd
  mutable std::mutex mutex_;
  std::deque<MSG> posted_;
  std::deque<std::shared_ptr<SentCall>> sent_;
  std::optional<int> quit_;
  bool woken_ = false;
  bool closed_ = false;
  std::vector<QueueTimer> timers_;
};

// The queue of the calling thread, made on first use.
std::shared_ptr<MessageQueue> CurrentQueue();
// Our id of the calling thread (not the kernel's), the same one thread messages address.
DWORD GetCurrentThreadId();
// The queue of a live thread, or null.
std::shared_ptr<MessageQueue> QueueOfThread(DWORD threadId);
// Gives a thread that is about to start the queue made for it beforehand.
std::shared_ptr<MessageQueue> MakeQueueForNewThread();
void AdoptQueue(std::shared_ptr<MessageQueue> queue);

}  // namespace ui
