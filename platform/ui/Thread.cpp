/*
 * Starts threads, runs their message loops and lets other threads wait for their end. CreateThread
 * makes the message queue first and then a detached system thread, which runs Main: wait for the
 * resume, adopt the queue, run the worker function or the InitInstance and Run path, then publish
 * the exit code. ThreadState is held by shared pointer, so waiters can still use it after the
 * thread object has deleted itself. One mutex guards its flags, exit code and waiter list.
 */
#include "platform/ui/Thread.h"

#include <thread>

#include "platform/ui/Desktop.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Messages.h"

namespace ui {

void ThreadState::Finish(UINT exitCode) {
  std::vector<std::shared_ptr<MessageQueue>> waiters;
  {
    std::lock_guard lock(mutex_);
    done_ = true;
    exitCode_ = exitCode;
    // The list is taken under the lock and woken after its release, so Wake does not run with
    // mutex_ held.
    waiters.swap(waiters_);
  }
  cv_.notify_all();
  for (auto& q : waiters) q->Wake();
}

void ThreadState::Resume() {
  {
    std::lock_guard lock(mutex_);
    resumed_ = true;
  }
  cv_.notify_all();
}

void ThreadState::WaitResumed() {
  std::unique_lock lock(mutex_);
  cv_.wait(lock, [&] { return resumed_; });
}

bool ThreadState::Done() const {
  std::lock_guard lock(mutex_);
  return done_;
}

UINT ThreadState::ExitCode() const {
  std::lock_guard lock(mutex_);
  return exitCode_;
}

void ThreadState::AddWaiter(std::shared_ptr<MessageQueue> queue) {
  bool done;
  {
    std::lock_guard lock(mutex_);
    // Checking and registering under one lock leaves no gap: Finish either finds the queue in the
    // list or has already set done_, and then the queue is woken here.
    done = done_;
    if (!done) waiters_.push_back(queue);
  }
  if (done) queue->Wake();
}

bool WaitForThread(const std::shared_ptr<ThreadState>& thread, bool serveMessages) {
  if (!thread) return false;
  if (!serveMessages) {
    std::unique_lock lock(thread->mutex_);
    thread->cv_.wait(lock, [&] { return thread->done_; });
    return true;
  }
  auto q = CurrentQueue();
  thread->AddWaiter(q);
  Desktop* d = Desktop::Current();
  while (!thread->Done()) {
    if (d) {
      d->PumpPending();
    } else {
      q->ServeSent();
    }
    if (thread->Done()) break;
    // The thread's end wakes this queue. Timers wait until then, as a thread blocked on
    // another one does not run them.
    if (d) {
      d->WaitForWork(false);
    } else {
      q->Wait(std::nullopt);
    }
  }
  return true;
}

}  // namespace ui

CWinThread::CWinThread() : state_(std::make_shared<ui::ThreadState>()) {}

CWinThread::CWinThread(AFX_THREADPROC proc, void* param)
    : proc_(proc), param_(param), state_(std::make_shared<ui::ThreadState>()) {}

CWinThread::~CWinThread() = default;

BOOL CWinThread::CreateThread(DWORD flags, UINT) {
  if (!(flags & CREATE_SUSPENDED)) state_->Resume();
  queue_ = ui::MakeQueueForNewThread();
  m_nThreadID = queue_->ThreadId();
  try {
    std::thread([this] { Main(); }).detach();
  } catch (const std::system_error&) {
    return FALSE;
  }
  return TRUE;
}

void CWinThread::Main() {
  // This copy keeps the state alive past the delete below; after that delete no member may be
  // touched.
  auto state = state_;
  state->WaitResumed();
  ui::AdoptQueue(queue_);
  queue_.reset();
  UINT code;
  if (proc_) {
    code = proc_(param_);
  } else if (InitInstance()) {
    code = static_cast<UINT>(Run());
  } else {
    // A failed InitInstance still gets its ExitInstance call, made here because the other path
    // makes it inside Run.
    code = static_cast<UINT>(ExitInstance());
  }
  bool autoDelete = m_bAutoDelete;
  if (autoDelete) delete this;
  // The queue closes with the thread; anything still sent to it is answered with 0.
  state->Finish(code);
}

int CWinThread::Run() {
  PumpMessages();
  return ExitInstance();
}

WPARAM CWinThread::PumpMessages() {
  MSG msg;
  while (::GetMessage(&msg, nullptr, 0, 0)) {
    if (!msg.hwnd) {
      if (!PreTranslateMessage(&msg)) OnThreadMessage(msg);
      continue;
    }
    if (PreTranslateMessage(&msg)) continue;
    ui::Desktop* d = ui::Desktop::Current();
    if (d && d->PreTranslate(msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  return msg.wParam;
}

DWORD CWinThread::ResumeThread() {
  state_->Resume();
  return 1;
}

BOOL CWinThread::PostThreadMessage(UINT msg, WPARAM wParam, LPARAM lParam) const {
  return ::PostThreadMessage(m_nThreadID, msg, wParam, lParam);
}

// Unless started with CREATE_SUSPENDED, an auto-deleting thread may end and free the object before
// the caller uses the returned pointer.
CWinThread* AfxBeginThread(AFX_THREADPROC proc, void* param, int, UINT stackSize, DWORD flags) {
  auto* thread = new CWinThread(proc, param);
  if (!thread->CreateThread(flags, stackSize)) {
    delete thread;
    return nullptr;
  }
  return thread;
}
