#pragma once
// Threads as the programs start them: a worker function (AfxBeginThread) or a CWinThread
// subclass with its own message loop, each with a message queue that is ready before the
// thread runs, so PostThreadMessage right after the start reaches it. Plus the critical
// section the programs guard their shared slots with.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/ui/Defs.h"

class CWnd;

namespace ui {

class MessageQueue;

// What outlives a thread object: whether the thread has ended and its exit code.
class ThreadState {
public:
  void Finish(UINT exitCode);
  bool Done() const;
  UINT ExitCode() const;
  // Wakes `queue` when the thread ends (a window thread that waits while serving messages).
  void AddWaiter(std::shared_ptr<MessageQueue> queue);
  // A thread started suspended waits here until resumed.
  void Resume();
  void WaitResumed();

private:
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  bool done_ = false;
  bool resumed_ = false;
  UINT exitCode_ = 0;
  std::vector<std::shared_ptr<MessageQueue>> waiters_;
  friend bool WaitForThread(const std::shared_ptr<ThreadState>&, bool);
};

// Waits for the thread to end. With `serveMessages`, the calling thread keeps answering
// messages sent to it meanwhile (and keeps painting and running posted messages when it owns
// windows), so a worker that sends to a window of this thread cannot lock up with it.
bool WaitForThread(const std::shared_ptr<ThreadState>& thread, bool serveMessages = true);

}  // namespace ui

using AFX_THREADPROC = UINT (*)(void* param);

// Starts a thread that waits for ResumeThread, so the caller can read or change the thread
// object (m_bAutoDelete) before the thread may delete it.
constexpr DWORD CREATE_SUSPENDED = 0x4;

class CWinThread {
public:
  CWinThread();
  CWinThread(AFX_THREADPROC proc, void* param);
  virtual ~CWinThread();
  CWinThread(const CWinThread&) = delete;
  CWinThread& operator=(const CWinThread&) = delete;

  // Starts the thread; for a subclass: InitInstance, then Run's loop, then ExitInstance.
  BOOL CreateThread(DWORD flags = 0, UINT stackSize = 0);
  // Thread loop overridables (subclass form).
  virtual BOOL InitInstance() { return FALSE; }
  virtual int Run();
  virtual int ExitInstance() { return 0; }
  virtual BOOL PreTranslateMessage(MSG* msg) { return FALSE; }
  // A thread message (hwnd null) taken by Run's loop.
  virtual void OnThreadMessage(const MSG& msg) {}

  DWORD ResumeThread();

protected:
  // The loop of Run: thread messages to OnThreadMessage, window messages through
  // PreTranslateMessage to their windows, until WM_QUIT; returns WM_QUIT's wParam.
  WPARAM PumpMessages();

public:
  BOOL PostThreadMessage(UINT msg, WPARAM wParam, LPARAM lParam) const;
  std::shared_ptr<ui::ThreadState> State() const { return state_; }

  DWORD m_nThreadID = 0;
  // Deleted by its own thread when it ends (the framework's default for started threads).
  bool m_bAutoDelete = true;
  CWnd* m_pMainWnd = nullptr;

private:
  void Main();
  AFX_THREADPROC proc_ = nullptr;
  void* param_ = nullptr;
  std::shared_ptr<ui::MessageQueue> queue_;
  std::shared_ptr<ui::ThreadState> state_;
};

CWinThread* AfxBeginThread(AFX_THREADPROC proc, void* param, int priority = 0, UINT stackSize = 0, DWORD flags = 0);

// A recursive lock, as the platform's critical section is.
class CCriticalSection {
public:
  void Lock() { mutex_.lock(); }
  void Unlock() { mutex_.unlock(); }
  bool TryLock() { return mutex_.try_lock(); }
  // For std::lock_guard.
  void lock() { Lock(); }
  void unlock() { Unlock(); }

private:
  std::recursive_mutex mutex_;
};
