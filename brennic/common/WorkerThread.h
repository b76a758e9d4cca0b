#pragma once
// A worker thread that waits in its own message loop and hands each thread message to a
// handler, until WM_QUIT. MacroThread and DeviceJobThread are two of these. The thread's
// queue exists before it runs, so a message posted right after Start is not lost.

#include <functional>
#include <memory>

#include "platform/ui/Defs.h"
#include "platform/ui/Thread.h"

namespace brennic {

class WorkerThread {
public:
  using Handler = std::function<void(const MSG&)>;

  WorkerThread() = default;
  ~WorkerThread();  // quits and waits, if still running
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  [[nodiscard]] bool Start(Handler handler);
  [[nodiscard]] bool Post(UINT message, WPARAM wParam, LPARAM lParam) const;
  // Posts WM_QUIT and waits for the thread to end; the messages posted before it are handled.
  void Quit();

  bool Running() const { return state_ != nullptr; }
  DWORD ThreadId() const { return threadId_; }

private:
  static UINT Main(void* self);

  Handler handler_;
  DWORD threadId_ = 0;
  std::shared_ptr<ui::ThreadState> state_;
};

}  // namespace brennic
