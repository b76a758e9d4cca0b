// Messages between threads: posting, sending with the sender serving its own queue, thread
// messages, and thread ends. Run under ThreadSanitizer with the `threads` label.

#include <atomic>
#include <thread>

#include "platform/ui/MessageQueue.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/Thread.h"
#include "tests/platform/ui/UiFixture.h"

namespace {

// Drives queues, windows and the backend from a second thread and checks which thread the work
// lands on. EchoWnd gives each private message its own answer, so a result shows which handler
// ran. Each test that uses AfxBeginThread creates the worker suspended, takes what it needs from
// the thread object, resumes it and waits with ui::WaitForThread. The context passed to a worker
// lives on the test's stack, so the test may not return before that wait is over. The last two
// tests do without the fixture: one has no desktop at all, the other brings its own backend.
constexpr UINT kPing = WM_APP + 1;
constexpr UINT kPong = WM_APP + 2;

class EchoWnd : public CWnd {
public:
  // Filled by the handler on the window's own thread and read by the test on that same thread, so
  // it has no lock.
  std::vector<WPARAM> received;
  DWORD handlerThread = 0;
  HWND peer = nullptr;  // a window to send to from inside the handler
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == kPing) {
      received.push_back(wParam);
      handlerThread = ui::GetCurrentThreadId();
      // This send is made while the sender of kPing still waits for its answer. The added 1 tells
      // the nested path from the plain one: 7 gives 700 + 1 = 701 with a peer, and 70 without.
      if (peer) return ::SendMessage(peer, kPong, wParam, 0) + 1;
      return static_cast<LRESULT>(wParam * 10);
    }
    if (msg == kPong) return static_cast<LRESULT>(wParam * 100);
    return CWnd::WindowProc(msg, wParam, lParam);
  }
};

using ThreadsTest = UiTest;

// Passed to the worker as a void pointer. The target and the count are filled in before the thread
// is resumed, and the worker only reads them.
struct Job {
  HWND target = nullptr;
  // Atomic because the worker writes it and the test thread reads it.
  std::atomic<LRESULT> result{0};
  int posts = 0;
};

TEST_F(ThreadsTest, PostedMessagesArriveInOrderOnTheWindowThread) {
  EchoWnd w;
  CreateTop(w, {0, 0, 10, 10});
  Job job{w.m_hWnd};
  job.posts = 50;
  CWinThread* t = AfxBeginThread(
      [](void* p) -> UINT {
        auto* j = static_cast<Job*>(p);
        for (int i = 0; i < j->posts; ++i) ::PostMessage(j->target, kPing, static_cast<WPARAM>(i), 0);
        return 0;
      },
      &job, 0, 0, CREATE_SUSPENDED);
  ASSERT_NE(t, nullptr);
  // Taken while the thread is still suspended. After ResumeThread the test looks only at this
  // state and no longer at t.
  auto state = t->State();
  t->ResumeThread();
  ASSERT_TRUE(ui::WaitForThread(state));
  // All fifty posts have been made by now, so one pump handles those that are still queued.
  Pump();
  ASSERT_EQ(w.received.size(), 50u);
  // The worker posted its loop index, so value i must stand at place i. With the size check above,
  // this finds lost, doubled and swapped messages.
  for (size_t i = 0; i < w.received.size(); ++i) EXPECT_EQ(w.received[i], i);
  EXPECT_EQ(w.handlerThread, ui::GetCurrentThreadId());
}

// The window thread waits for a worker that sends to the window: it must keep answering.
TEST_F(ThreadsTest, SendFromWorkerToAWindowWhoseThreadWaitsForItDoesNotLockUp) {
  EchoWnd w;
  CreateTop(w, {0, 0, 10, 10});
  Job job{w.m_hWnd};
  CWinThread* t = AfxBeginThread(
      [](void* p) -> UINT {
        auto* j = static_cast<Job*>(p);
        // Blocks the worker until the window thread answers 4 * 10 = 40.
        j->result = ::SendMessage(j->target, kPing, 4, 0);
        return 3;
      },
      &job, 0, 0, CREATE_SUSPENDED);
  auto state = t->State();
  t->ResumeThread();
  // Nothing else pumps in this test, so the send has to be served inside this wait. A plain join
  // would leave both threads waiting for each other.
  ASSERT_TRUE(ui::WaitForThread(state));
  EXPECT_EQ(job.result.load(), 40);
  EXPECT_EQ(state->ExitCode(), 3u);
  EXPECT_EQ(w.handlerThread, ui::GetCurrentThreadId());
}

// Two window threads sending to each other: the first sender serves the nested send while it
// waits for its own answer.
TEST_F(ThreadsTest, NestedSendsBetweenTwoThreadsAreServedWhileWaiting) {
  EchoWnd mine;
  CreateTop(mine, {0, 0, 10, 10});
  // Null until the other thread's window exists; the test thread spins on it before it sends.
  std::atomic<HWND> theirs{nullptr};
  std::atomic<bool> stop{false};
  std::thread other([&] {
    EchoWnd w;
    // Set before the handle is published, so the first kPing already finds its peer.
    w.peer = mine.m_hWnd;
    ASSERT_TRUE(w.CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 5, 5), nullptr, 0));
    theirs = w.m_hWnd;
    while (!stop) {
      MSG m;
      while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&m);
      // Setting stop does not wake this queue. The 5 ms limit makes the loop look at the flag
      // again.
      ui::CurrentQueue()->Wait(std::chrono::steady_clock::now() + std::chrono::milliseconds(5));
    }
    w.DestroyWindow();
  });
  while (!theirs) std::this_thread::yield();
  // theirs handles kPing by sending kPong back to us: 7 * 100 + 1.
  EXPECT_EQ(::SendMessage(theirs, kPing, 7, 0), 701);
  stop = true;
  other.join();
}

TEST_F(ThreadsTest, ThreadMessagesReachAWorkerLoopThatEndsOnQuit) {
  struct Inbox {
    std::vector<std::pair<WPARAM, LPARAM>> got;
  } inbox;
  CWinThread* t = AfxBeginThread(
      [](void* p) -> UINT {
        auto* in = static_cast<Inbox*>(p);
        MSG m;
        // GetMessage returns zero for WM_QUIT but still fills m, so the quit's wParam is at hand
        // for the return below.
        while (::GetMessage(&m, nullptr, 0, 0)) {
          if (m.message == 1649) in->got.emplace_back(m.wParam, m.lParam);
        }
        return static_cast<UINT>(m.wParam);
      },
      &inbox, 0, 0, CREATE_SUSPENDED);
  auto state = t->State();
  DWORD id = t->m_nThreadID;
  // Posted before the thread even runs: the queue exists from the start.
  EXPECT_TRUE(::PostThreadMessage(id, 1649, 1, 10));
  t->ResumeThread();
  EXPECT_TRUE(::PostThreadMessage(id, 1649, 2, 20));
  // Posted last, so both earlier messages must be taken out before the loop ends. Its wParam 5
  // comes back as the exit code.
  EXPECT_TRUE(::PostThreadMessage(id, WM_QUIT, 5, 0));
  ASSERT_TRUE(ui::WaitForThread(state, false));
  EXPECT_EQ(state->ExitCode(), 5u);
  EXPECT_EQ(inbox.got, (std::vector<std::pair<WPARAM, LPARAM>>{{1, 10}, {2, 20}}));
  // Its queue is gone with it.
  for (int i = 0; i < 1000 && ui::QueueOfThread(id); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The loop above allows up to a thousand sleeps of 1 ms for the queue to go. After that a post
  // to the old id must report failure.
  EXPECT_FALSE(::PostThreadMessage(id, 1649, 3, 30));
}

TEST_F(ThreadsTest, SendToAWindowOfAThreadThatEndedReturnsZero) {
  std::atomic<HWND> orphan{nullptr};
  std::atomic<bool> sent{false};
  // The window is made on the owner thread, but the object is deleted by the test after that
  // thread has ended, so it cannot live on the owner's stack.
  CWnd* w = new CWnd;
  std::thread owner([&] {
    ASSERT_TRUE(w->CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 5, 5), nullptr, 0));
    orphan = w->m_hWnd;
    while (!sent) std::this_thread::yield();
    // Gives the sender time to get into its SendMessage, so that the thread ends while someone
    // waits for its answer.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Ends without ever looking at its queue.
  });
  while (!orphan) std::this_thread::yield();
  std::thread sender([&] {
    // Raised before the send, because the send itself does not return until the owner has gone.
    sent = true;
    EXPECT_EQ(::SendMessage(orphan, kPing, 1, 0), 0);
  });
  sender.join();
  owner.join();
  // The same send once more, now with the owner gone before it starts.
  EXPECT_EQ(::SendMessage(orphan, kPing, 1, 0), 0);
  delete w;  // its window goes without a word, as its thread is gone
  EXPECT_FALSE(IsWindow(orphan));
}

class ShowRecorder : public CWnd {
public:
  std::vector<DWORD> threads;
  void OnShowWindow(BOOL show, UINT) override { threads.push_back(ui::GetCurrentThreadId()); }
};

TEST_F(ThreadsTest, ChangesFromAWorkerAreMadeOnTheWindowThread) {
  CWnd top;
  CreateTop(top, {0, 0, 100, 100});
  ShowRecorder child;
  // Created without WS_VISIBLE, so the worker's ShowWindow is a real change that the window is
  // told of.
  CreateChild(child, top, {0, 0, 10, 10}, 7, WS_CHILD);
  struct Ctx {
    HWND child;
  } ctx{child.m_hWnd};
  CWinThread* t = AfxBeginThread(
      [](void* p) -> UINT {
        CWnd* c = CWnd::FromHandle(static_cast<Ctx*>(p)->child);
        c->ShowWindow(SW_SHOW);
        c->SetWindowText("工作线程");
        c->EnableWindow(FALSE);
        return 0;
      },
      &ctx, 0, 0, CREATE_SUSPENDED);
  auto state = t->State();
  t->ResumeThread();
  ASSERT_TRUE(ui::WaitForThread(state));
  // Exactly one entry: the show was reported once, and on the window's thread rather than the
  // worker's.
  EXPECT_EQ(child.threads, std::vector<DWORD>{ui::GetCurrentThreadId()});
  EXPECT_EQ(child.GetWindowText(), "工作线程");
  EXPECT_FALSE(child.IsWindowEnabled());
}

TEST_F(ThreadsTest, CriticalSectionIsReentrantAndExclusive) {
  CCriticalSection cs;
  int counter = 0;
  auto work = [&] {
    for (int i = 0; i < 10000; ++i) {
      std::lock_guard outer(cs);
      // The second lock by the same thread must not block. The counter is a plain int, so without
      // exclusion between the threads increments could get lost and the sum miss 2 * 10000.
      std::lock_guard inner(cs);
      ++counter;
    }
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  EXPECT_EQ(counter, 20000);
}

}  // namespace

TEST(ThreadQueueWithoutDesktop, APostedQuitEndsTheMessageLoop) {
  // A precondition: no desktop of an earlier test may be left, as the queue has to work without
  // one.
  ASSERT_EQ(ui::Desktop::Current(), nullptr);
  std::atomic<DWORD> id{0};
  std::vector<UINT> seen;
  BOOL last = TRUE;
  std::thread worker([&] {
    MSG m;
    ::PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);  // makes this thread's queue
    // Published only after the peek has made the queue, so the posts below cannot come too early.
    id = ui::GetCurrentThreadId();
    while ((last = ::GetMessage(&m, nullptr, 0, 0)) != FALSE) seen.push_back(m.message);
  });
  while (!id) std::this_thread::yield();
  EXPECT_TRUE(::PostThreadMessage(id, 1648, 0, 0));
  EXPECT_TRUE(::PostThreadMessage(id, WM_QUIT, 0, 0));
  worker.join();
  // The quit is not in the list, because it ends the loop before push_back. The join above makes
  // seen and last readable here.
  EXPECT_EQ(seen, std::vector<UINT>{1648});
  EXPECT_EQ(last, FALSE);
}

namespace {

// A backend that notes each call with the thread it came on.
class ThreadNotingBackend final : public ui::Backend {
public:
  struct Call {
    std::string what;
    DWORD thread;
  };
  std::vector<Call> calls;  // event thread only, which is the point

  std::string Name() const override { return "noting"; }
  CSize ScreenSize() const override { return {800, 600}; }
  void CreateTopLevel(HWND, const ui::TopLevelDesc&) override { Note("create"); }
  void DestroyTopLevel(HWND) override { Note("destroy"); }
  void MoveTopLevel(HWND, const CRect&) override { Note("move"); }
  void ShowTopLevel(HWND, bool visible) override { Note(visible ? "show" : "hide"); }
  void SetTopLevelShape(HWND, const std::optional<gdi::Region>&) override { Note("shape"); }
  void SetTopLevelTitle(HWND, const std::string&) override { Note("title"); }
  void Present(HWND, const gdi::Surface&, const CRect&) override { Note("present"); }
  void Restack(const std::vector<HWND>&) override { Note("restack"); }
  void BeginMoveDrag(HWND, CPoint) override { Note("drag"); }
  void WarpPointer(CPoint) override { Note("warp"); }
  ui::TrayIconHost& Tray() override { return tray_; }
  std::unique_ptr<input::InputInjector> MakeInjector() override { return nullptr; }
  pointer::PointerDevice& Pointer() override { return pointer_; }
  ui::InputDriver* SyntheticInput() override { return nullptr; }

private:
  // Runs on the thread that made the backend call and takes no lock; the id noted here is what the
  // test compares.
  void Note(const char* what) { calls.push_back({what, ui::GetCurrentThreadId()}); }
  headless::RecordingTrayHost tray_;
  pointer::RecordingPointerDevice pointer_;
};

class PaintedWnd : public CWnd {
public:
  void OnPaint() override {
    CPaintDC dc(this);
    dc.FillSolidRect(0, 0, 4, 4, RGB(1, 2, 3));
  }
};

TEST(BackendThreads, CallsFromAWorkersWindowRunOnTheEventThread) {
  auto owned = std::make_unique<ThreadNotingBackend>();
  // The desktop takes over the backend, so this pointer is good only as long as the desktop lives.
  ThreadNotingBackend* backend = owned.get();
  ui::Desktop desktop(std::move(owned));
  CWinThread* t = AfxBeginThread(
      [](void*) -> UINT {
        PaintedWnd w;
        w.CreateEx(0, "", "worker", WS_POPUP | WS_VISIBLE, CRect(0, 0, 20, 20), nullptr, 0);
        // Paints now, so that "present" comes before "title" in the expected order.
        w.UpdateWindow();
        w.SetWindowText("renamed");
        w.DestroyWindow();
        return 0;
      },
      nullptr, 0, 0, CREATE_SUSPENDED);
  auto state = t->State();
  t->ResumeThread();
  // The worker never waits for the event thread; its calls run here, in order, while this
  // thread waits for it and afterwards.
  ASSERT_TRUE(ui::WaitForThread(state));
  desktop.PumpPending();
  std::vector<std::string> order;
  for (const auto& c : backend->calls) {
    EXPECT_EQ(c.thread, ui::GetCurrentThreadId()) << c.what;
    // Repeats in a row count as one: two presents give a single entry, while "restack" stays twice
    // because "show" lies between.
    if (order.empty() || order.back() != c.what) order.push_back(c.what);
  }
  EXPECT_EQ(order,
            (std::vector<std::string>{"create", "restack", "show", "restack", "present", "title", "hide", "destroy"}));
}

}  // namespace
