#include "brennic/common/WorkerThread.h"

#include <optional>

#include "platform/sys/Clock.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Wnd.h"

namespace brennic {

WorkerThread::~WorkerThread() { Quit(); }

bool WorkerThread::Start(Handler handler) {
  if (state_) return false;
  handler_ = std::move(handler);
  // Suspended, so the thread id and state are ours before it can run and end.
  CWinThread* thread = AfxBeginThread(&WorkerThread::Main, this, 0, 0, CREATE_SUSPENDED);
  if (!thread) return false;
  threadId_ = thread->m_nThreadID;
  state_ = thread->State();
  thread->ResumeThread();
  return true;
}

UINT WorkerThread::Main(void* self) {
  auto* worker = static_cast<WorkerThread*>(self);
  // Both workers keep time (macro pauses, the mouse's protocol waits); a refusal only costs
  // precision.
  (void)sys::UsePreciseTiming();
  // Thread messages only: this loop reads its own queue, whatever the window layer's backend.
  auto queue = ui::CurrentQueue();
  for (;;) {
    queue->ServeSent();
    MSG msg;
    if (queue->TakePosted(&msg, nullptr, true)) {
      if (msg.message == WM_QUIT) return static_cast<UINT>(msg.wParam);
      worker->handler_(msg);
      continue;
    }
    if (std::optional<int> code = queue->TakeQuit()) return static_cast<UINT>(*code);
    queue->Wait(std::nullopt);
  }
}

bool WorkerThread::Post(UINT message, WPARAM wParam, LPARAM lParam) const {
  return state_ && ::PostThreadMessage(threadId_, message, wParam, lParam);
}

void WorkerThread::Quit() {
  if (!state_) return;
  (void)::PostThreadMessage(threadId_, WM_QUIT, 0, 0);
  ui::WaitForThread(state_, false);
  state_.reset();
  threadId_ = 0;
}

}  // namespace brennic
