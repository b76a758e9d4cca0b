#include "platform/ui/MessageQueue.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>

namespace ui {

MessageQueue::MessageQueue(DWORD threadId) : threadId_(threadId) {}

MessageQueue::~MessageQueue() { Close(); }

bool MessageQueue::Post(const MSG& msg) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    posted_.push_back(msg);
  }
  cv_.notify_all();
  return true;
}

void MessageQueue::PostQuit(int exitCode) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    quit_ = exitCode;
  }
  cv_.notify_all();
}

bool MessageQueue::PushSent(std::shared_ptr<SentCall> call) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    sent_.push_back(std::move(call));
  }
  cv_.notify_all();
  return true;
}

bool MessageQueue::ServeSent() {
  bool any = false;
  for (;;) {
    std::shared_ptr<SentCall> call;
    {
      std::lock_guard lock(mutex_);
      if (sent_.empty()) return any;
      call = std::move(sent_.front());
      sent_.pop_front();
    }
    any = true;
    LRESULT result = call->call ? call->call() : 0;
    Reply(*call, result);
  }
}

void MessageQueue::Reply(SentCall& call, LRESULT result) {
  auto& to = *call.replyTo;
  {
    std::lock_guard lock(to.mutex_);
    call.result = result;
    call.done = true;
  }
  to.cv_.notify_all();
}

LRESULT MessageQueue::WaitReply(const std::shared_ptr<SentCall>& call) {
  for (;;) {
    ServeSent();
    std::unique_lock lock(mutex_);
    if (call->done) return call->result;
    if (!sent_.empty()) continue;
    cv_.wait(lock, [&] { return call->done || !sent_.empty(); });
    if (call->done) return call->result;
  }
}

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

void MessageQueue::Wait(std::optional<std::chrono::steady_clock::time_point> deadline) {
  std::unique_lock lock(mutex_);
  auto ready = [&] { return woken_ || !posted_.empty() || !sent_.empty() || quit_.has_value(); };
  if (deadline) {
    cv_.wait_until(lock, *deadline, ready);
  } else {
    cv_.wait(lock, ready);
  }
  woken_ = false;
}

void MessageQueue::Wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  cv_.notify_all();
}

void MessageQueue::SetTimer(HWND hwnd, UINT_PTR id, std::chrono::nanoseconds interval, std::chrono::nanoseconds now) {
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

DWORD GetCurrentThreadId() { return CurrentQueue()->ThreadId(); }

std::shared_ptr<MessageQueue> QueueOfThread(DWORD threadId) { return QueueRegistry::Instance().Find(threadId); }

std::shared_ptr<MessageQueue> MakeQueueForNewThread() { return QueueRegistry::Instance().Make(); }

void AdoptQueue(std::shared_ptr<MessageQueue> queue) { tlsQueue.queue = std::move(queue); }

}  // namespace ui
