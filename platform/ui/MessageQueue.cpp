/*
 * Carries posts, sent calls, quit requests and timers to one thread, and finds a thread's queue by
 * its id. Senders change the state under mutex_ and then signal an eventfd; the owner checks the
 * state under the lock before it sleeps in ppoll, so an arrival between the check and the sleep
 * still ends the sleep. A call from another thread enters by PushSent, runs in the target's
 * ServeSent and returns through Reply to the sender's WaitReply. A thread-local slot holds each
 * thread's queue and closes it when the thread ends, while the registry keeps only weak pointers.
 */
#include "platform/ui/MessageQueue.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <unordered_map>

namespace ui {

// The descriptor is non-blocking, so neither the write in Signal() nor the read in Block() can put
// a thread to sleep.
MessageQueue::MessageQueue(DWORD threadId) : threadId_(threadId), wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  // Without its descriptor a queue could never wake its thread: running out of them is fatal.
  assert(wakeFd_ >= 0);
}

MessageQueue::~MessageQueue() {
  // Answers calls that are still queued; does nothing when the queue was closed before.
  Close();
  if (wakeFd_ >= 0) close(wakeFd_);
}

void MessageQueue::Signal() {
  const std::uint64_t one = 1;
  // A full counter (never in practice) or EAGAIN still leaves the descriptor readable.
  [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof one);
}

void MessageQueue::Block(std::optional<std::chrono::nanoseconds> timeout, int extraFd) {
  pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {extraFd, POLLIN, 0}};
  timespec ts{};
  if (timeout) {
    // A deadline already past gives a negative timeout, which becomes 0: poll once and return. 1.5
    // s splits into 1 s and 500000000 ns.
    auto ns = std::max<std::int64_t>(0, timeout->count());
    ts.tv_sec = static_cast<time_t>(ns / 1000000000);
    ts.tv_nsec = static_cast<long>(ns % 1000000000);
  }
  int r = ppoll(fds, extraFd >= 0 ? 2 : 1, timeout ? &ts : nullptr, nullptr);
  // ppoll also returns early, with -1, when a signal interrupts it; Block then returns as after a
  // timeout, so callers look at the state again.
  if (r > 0 && (fds[0].revents & POLLIN)) {
    std::uint64_t count;
    // One read resets the counter, so several signals merge into one wake-up. Callers must
    // therefore take all that is queued and not count wake-ups. extraFd is left unread for its
    // owner.
    [[maybe_unused]] ssize_t n = read(wakeFd_, &count, sizeof count);
  }
}

bool MessageQueue::Post(const MSG& msg, Origin origin) {
  // With 9000 messages waiting another program is refused, while this process can still post up to
  // 10000.
  const std::size_t limit = origin == Origin::kThisProcess ? kPostLimit : kForeignPostLimit;
  {
    std::lock_guard lock(mutex_);
    if (closed_ || posted_.size() >= limit) return false;
    posted_.push_back(msg);
  }
  Signal();
  return true;
}

std::size_t MessageQueue::PostedCount() const {
  std::lock_guard lock(mutex_);
  return posted_.size();
}

// A second request made before the first is taken replaces its exit code. The post limit does not
// apply.
void MessageQueue::PostQuit(int exitCode) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    quit_ = exitCode;
  }
  Signal();
}

bool MessageQueue::PushSent(std::shared_ptr<SentCall> call) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    sent_.push_back(std::move(call));
  }
  Signal();
  return true;
}

bool MessageQueue::ServeSent() {
  bool any = false;
  for (;;) {
    std::shared_ptr<SentCall> call;
    {
      std::lock_guard lock(mutex_);
      if (sent_.empty()) return any;
      // The call leaves the queue before it runs, and runs without the lock: it may post, send or
      // serve calls on this same queue, and a nested ServeSent must not run it twice.
      call = std::move(sent_.front());
      sent_.pop_front();
    }
    any = true;
    LRESULT result = call->call ? call->call() : 0;
    Reply(*call, result);
  }
}

void MessageQueue::Reply(SentCall& call, LRESULT result) {
  if (!call.replyTo) return;  // nobody waits for this one
  auto& to = *call.replyTo;
  {
    // The lock is that of the waiting queue, since WaitReply reads done and result under it. The
    // caller's shared pointer keeps the call, and through it that queue, alive until the signal is
    // sent.
    std::lock_guard lock(to.mutex_);
    call.result = result;
    call.done = true;
  }
  to.Signal();
}

// The call's replyTo must be this queue, because done is read under this queue's mutex. Block may
// use up a signal that came with a post, but the post stays in posted_, where the next Wait()
// finds it before sleeping.
LRESULT MessageQueue::WaitReply(const std::shared_ptr<SentCall>& call) {
  for (;;) {
    ServeSent();
    {
      std::lock_guard lock(mutex_);
      if (call->done) return call->result;
      if (!sent_.empty()) continue;
    }
    Block(std::nullopt, -1);
  }
}

// An empty filter accepts everything, and messages passed over keep their place. The filter runs
// with mutex_ held, so it must not call back into this queue's locking methods.
bool MessageQueue::TakePosted(MSG* out, const std::function<bool(HWND)>& matches, bool remove) {
  std::lock_guard lock(mutex_);
  for (auto it = posted_.begin(); it != posted_.end(); ++it) {
    if (matches && !matches(it->hwnd)) continue;
    *out = *it;
    if (remove) posted_.erase(it);
    return true;
  }
  return false;
}

// Does not look at posted_: a caller that wants quit to come last takes the posted messages first.
std::optional<int> MessageQueue::TakeQuit() {
  std::lock_guard lock(mutex_);
  auto q = quit_;
  quit_.reset();
  return q;
}

bool MessageQueue::HasPosted() const {
  std::lock_guard lock(mutex_);
  return !posted_.empty() || quit_.has_value();
}

// Call with mutex_ held. Timers do not count here; they reach Wait() as its deadline.
bool MessageQueue::ReadyLocked() const { return woken_ || !posted_.empty() || !sent_.empty() || quit_.has_value(); }

void MessageQueue::Wait(std::optional<std::chrono::steady_clock::time_point> deadline, int extraFd) {
  {
    std::lock_guard lock(mutex_);
    if (ReadyLocked()) {
      // The descriptor may still be readable from the signal that came with this state, so a later
      // Wait() can return with nothing new. Callers loop.
      woken_ = false;
      return;
    }
  }
  // Anything that arrives from here on has signalled the descriptor, so poll() sees it.
  std::optional<std::chrono::nanoseconds> timeout;
  if (deadline) timeout = *deadline - std::chrono::steady_clock::now();
  Block(timeout, extraFd);
  std::lock_guard lock(mutex_);
  woken_ = false;
}

void MessageQueue::WaitForSent(std::optional<std::chrono::steady_clock::time_point> deadline, int extraFd) {
  {
    std::lock_guard lock(mutex_);
    if (!sent_.empty()) return;
  }
  std::optional<std::chrono::nanoseconds> timeout;
  if (deadline) timeout = *deadline - std::chrono::steady_clock::now();
  Block(timeout, extraFd);
}

void MessageQueue::Wake() {
  {
    std::lock_guard lock(mutex_);
    // The flag outlasts the signal: if the thread is not in Wait() now, the next Wait() sees it
    // and returns at once.
    woken_ = true;
  }
  Signal();
}

void MessageQueue::SetTimer(HWND hwnd, UINT_PTR id, std::chrono::nanoseconds interval, std::chrono::nanoseconds now) {
  // A timer with the same window and id is replaced. KillTimer takes the lock itself, so it runs
  // before the lock below.
  KillTimer(hwnd, id);
  std::lock_guard lock(mutex_);
  timers_.push_back({hwnd, id, interval, now + interval});
}

bool MessageQueue::KillTimer(HWND hwnd, UINT_PTR id) {
  std::lock_guard lock(mutex_);
  auto it =
      std::find_if(timers_.begin(), timers_.end(), [&](const QueueTimer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == timers_.end()) return false;
  timers_.erase(it);
  return true;
}

void MessageQueue::KillTimers(HWND hwnd) {
  std::lock_guard lock(mutex_);
  std::erase_if(timers_, [&](const QueueTimer& t) { return t.hwnd == hwnd; });
}

std::optional<QueueTimer> MessageQueue::TakeDueTimer(std::chrono::nanoseconds now) {
  std::lock_guard lock(mutex_);
  QueueTimer* best = nullptr;
  for (auto& t : timers_) {
    if (t.due <= now && (!best || t.due < best->due)) best = &t;
  }
  if (!best) return std::nullopt;
  // The caller gets the timer with its old due time. With an interval of 10 ms and due at 100, a
  // timer taken at 103 is next due at 110; taken at 135 it is due 1 ns later. The new time is past
  // `now`, so even a zero interval cannot fire twice for the same `now`.
  QueueTimer fired = *best;
  // A late timer fires once and then keeps its rhythm from now, as a slow loop would see it.
  best->due = std::max(best->due + best->interval, now + std::chrono::nanoseconds(1));
  return fired;
}

std::optional<std::chrono::nanoseconds> MessageQueue::NextTimerDue() const {
  std::lock_guard lock(mutex_);
  std::optional<std::chrono::nanoseconds> next;
  for (const auto& t : timers_) {
    if (!next || t.due < *next) next = t.due;
  }
  return next;
}

void MessageQueue::Close() {
  std::deque<std::shared_ptr<SentCall>> orphans;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    closed_ = true;
    // The calls are moved out and answered after the lock is released. Reply locks the sender's
    // queue, and two queues closing at once could otherwise wait for each other.
    orphans.swap(sent_);
    posted_.clear();
    timers_.clear();
  }
  // A sender must not wait forever for a thread that will never answer.
  for (auto& call : orphans) Reply(*call, 0);
}

bool MessageQueue::Closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

namespace {

// The live queues by thread id: the one process-wide table of the threading model, as thread
// messages address threads by number.
class QueueRegistry {
public:
  static QueueRegistry& Instance() {
    // Never destroyed: a thread that nobody joins may still be ending, and removing its
    // queue, while the process exits.
    static QueueRegistry* registry = new QueueRegistry;
    return *registry;
  }
  std::shared_ptr<MessageQueue> Make() {
    // Ids count up from 1, so a new thread does not take over the id of one that ended.
    auto q = std::make_shared<MessageQueue>(nextId_.fetch_add(1));
    std::lock_guard lock(mutex_);
    queues_[q->ThreadId()] = q;
    return q;
  }
  void Remove(DWORD id) {
    std::lock_guard lock(mutex_);
    queues_.erase(id);
  }
  std::shared_ptr<MessageQueue> Find(DWORD id) {
    std::lock_guard lock(mutex_);
    auto it = queues_.find(id);
    // The result either keeps the queue alive for the caller or is null when its last owner has
    // let go.
    return it == queues_.end() ? nullptr : it->second.lock();
  }

private:
  std::atomic<DWORD> nextId_{1};
  std::mutex mutex_;
  std::unordered_map<DWORD, std::weak_ptr<MessageQueue>> queues_;
};

// Ends the thread's queue when the thread ends.
struct ThreadQueueSlot {
  std::shared_ptr<MessageQueue> queue;
  ~ThreadQueueSlot() {
    if (!queue) return;
    // Closing comes first: someone who looked the queue up earlier and still holds it is then
    // refused by Post and PushSent.
    queue->Close();
    QueueRegistry::Instance().Remove(queue->ThreadId());
  }
};

thread_local ThreadQueueSlot tlsQueue;

}  // namespace

std::shared_ptr<MessageQueue> CurrentQueue() {
  if (!tlsQueue.queue) tlsQueue.queue = QueueRegistry::Instance().Make();
  return tlsQueue.queue;
}

// Asking for the id also makes the queue, so the id can be posted to from then on.
DWORD GetCurrentThreadId() { return CurrentQueue()->ThreadId(); }

std::shared_ptr<MessageQueue> QueueOfThread(DWORD threadId) { return QueueRegistry::Instance().Find(threadId); }

std::shared_ptr<MessageQueue> MakeQueueForNewThread() { return QueueRegistry::Instance().Make(); }

// Call on the new thread before anything there asks for CurrentQueue(); otherwise the thread
// already has another queue, with a different id.
void AdoptQueue(std::shared_ptr<MessageQueue> queue) { tlsQueue.queue = std::move(queue); }

}  // namespace ui
