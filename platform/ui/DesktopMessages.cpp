// Messages between threads and the message loops: sending (run at once on the window's
// thread, or carried there while the sender serves its own sent calls), posting, the loop's
// parts, the wait of an idle thread, and timers.

#include <algorithm>

#include "platform/ui/Desktop.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Wnd.h"

namespace ui {

// There are three routes: a window of another program, a window of this thread (a plain call into
// Deliver), and a window of another thread, whose queue takes the call while this thread waits for
// the reply. A window that is gone answers 0, which callers cannot tell from a handler's own 0.
LRESULT Desktop::Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (IsForeign(hwnd)) {
    // Only WM_COPYDATA carries its data to another program; other messages would carry
    // pointers into this one.
    if (msg != WM_COPYDATA || !lParam) return 0;
    const auto& data = *reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    LRESULT result = 0;
    // WithBackend returns only after the lambda has run on the event thread, so the references to
    // result and data stay valid for it.
    WithBackend([&](Backend& b) { result = b.SendCopyData(hwnd, reinterpret_cast<HWND>(wParam), data); });
    return result;
  }
  std::shared_ptr<MessageQueue> target = tree_.QueueOf(hwnd);
  if (!target) return 0;
  auto self = CurrentQueue();
  // A send within one thread skips the queue, so it runs ahead of messages already posted there.
  if (target == self) return Deliver(hwnd, msg, wParam, lParam);
  auto call = std::make_shared<SentCall>();
  // The arguments are copied, but what lParam points to is not; it stays alive because the sender
  // waits in WaitReply until the call is answered.
  call->call = [this, hwnd, msg, wParam, lParam] { return Deliver(hwnd, msg, wParam, lParam); };
  call->replyTo = self;
  if (!target->PushSent(call)) return 0;
  return self->WaitReply(call);
}

// The object is looked up at the moment of delivery, so a message posted before a Rebind reaches
// the new object, and one for a destroyed window ends here with 0.
LRESULT Desktop::Deliver(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  CWnd* object = tree_.ObjectOf(hwnd);
  if (!object) return 0;
  return object->WindowProc(msg, wParam, lParam);
}

bool Desktop::Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (IsForeign(hwnd)) {
    bool posted = false;
    WithBackend([&](Backend& b) { posted = b.PostForeign(hwnd, msg, wParam, lParam, nullptr); });
    return posted;
  }
  return PostToQueue(hwnd, msg, wParam, lParam, false);
}

bool Desktop::PostToQueue(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool fromOtherProgram) {
  std::shared_ptr<MessageQueue> target = tree_.QueueOf(hwnd);
  if (!target) return false;
  MSG m;
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  // Time and cursor position are those of the posting, not of the moment the message is taken. The
  // cast wraps after 4294967296 ms, about 49.7 days.
  m.time = static_cast<DWORD>(clock_.NowMs());
  m.pt = input_.CursorPos();
  return target->Post(m, fromOtherProgram ? MessageQueue::Origin::kOtherProgram : MessageQueue::Origin::kThisProcess);
}

// The function travels as a bare pointer in lParam, which holds only because Send blocks until the
// owner has run it. A result of 0 may also mean that the window had gone and fn never ran.
LRESULT Desktop::RunOnOwner(HWND hwnd, const std::function<LRESULT()>& fn) {
  if (tree_.IsOwnerThread(hwnd)) return fn();
  return Send(hwnd, kMsgRunOnOwner, 0, reinterpret_cast<LPARAM>(&fn));
}

// The order of the steps is the priority: sent calls, posted messages, quit, paint, then timers. A
// steady stream of posted messages therefore holds back both painting and timers.
bool Desktop::PeekMessage(MSG* out, HWND filter, bool remove) {
  auto q = CurrentQueue();
  // Frees the window records that DestroyTree buried, kept until now because a handler on the
  // stack could still be using them.
  tree_.TakeBuried(q).clear();
  q->ServeSent();
  std::function<bool(HWND)> matches;
  if (filter) {
    matches = [this, filter](HWND h) {
      // Climbs from the message's window through its parents, so a filter on a dialog also lets
      // through messages for its controls.
      for (Window* w = tree_.Find(h); w; w = tree_.Find(w->parent)) {
        if (w->hwnd == filter) return true;
      }
      return false;
    };
  }
  if (q->TakePosted(out, matches, remove)) return true;
  // Quit waits until no posted message is left, and a filtered peek leaves it in place for an
  // unfiltered one.
  if (!filter) {
    if (auto code = q->TakeQuit()) {
      *out = MSG{};
      out->message = WM_QUIT;
      out->wParam = static_cast<WPARAM>(*code);
      // TakeQuit has already consumed the code, so a peek that only looks must put it back.
      if (!remove) q->PostQuit(*code);
      return true;
    }
  }
  if (paint_.NextPaint(out)) return true;
  return NextTimer(out);
}

int Desktop::DispatchDisplay() {
  if (displayGone_ || !IsEventThread()) return 0;
  int handled = backend_->DispatchPending();
  if (handled < 0) {
    // The display went away under us: the program cannot go on showing anything.
    displayGone_ = true;
    // The flag set above makes later calls return early, so the quit is posted once.
    PostQuitMessage(1);
    return 0;
  }
  return handled;
}

void Desktop::WaitForWork(bool timers) {
  auto q = CurrentQueue();
  // With -1 the wait covers the thread's own queue only, as on a worker or once the display is
  // gone.
  int fd = !displayGone_ && IsEventThread() ? backend_->EventFd() : -1;
  if (fd >= 0 && backend_->EventsQueued()) return;  // handled before anything sleeps
  std::optional<std::chrono::steady_clock::time_point> deadline;
  if (auto next = timers ? q->NextTimerDue() : std::nullopt) {
    auto now = clock_.Now();
    if (*next <= now) return;
    // A manual clock lets the time pass at once and leaves nothing to wait for.
    deadline = std::chrono::steady_clock::now() + clock_.PassForWait(*next - now);
  }
  q->Wait(deadline, fd);
}

bool Desktop::GetMessage(MSG* out, HWND filter) {
  auto q = CurrentQueue();
  for (;;) {
    if (PeekMessage(out, filter, true)) return out->message != WM_QUIT;
    // The hook runs only on the thread that set it. When it did something, the loop looks for new
    // messages before it sleeps.
    if (idleHook_ && idleThread_ == q->ThreadId() && idleHook_()) continue;
    if (DispatchDisplay() > 0) continue;
    WaitForWork();
  }
}

void Desktop::SetIdleHook(std::function<bool()> hook) {
  idleHook_ = std::move(hook);
  idleThread_ = GetCurrentThreadId();
}

LRESULT Desktop::DispatchMessage(const MSG& msg) {
  if (!msg.hwnd) return 0;
  return Deliver(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

bool Desktop::PreTranslate(MSG& msg) {
  // The walk ends at the first window that is not a child, so a dialog's messages are not offered
  // to the window that owns it.
  for (Window* w = tree_.Find(msg.hwnd); w; w = tree_.Find(w->IsChild() ? w->parent : nullptr)) {
    // The handle is copied first because PreTranslateMessage may destroy the window; w is read
    // again only after IsWindow has confirmed it.
    HWND h = w->hwnd;
    CWnd* object = w->object;
    if (object && object->PreTranslateMessage(&msg)) return true;
    if (!IsWindow(h)) return true;  // the message destroyed its window on the way
  }
  return false;
}

bool Desktop::TranslateMessage(const MSG& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
  if (backend_->TypesCharacters()) return false;
  UINT vk = static_cast<UINT>(msg.wParam);
  bool shift = input_.KeyDown(VK_SHIFT);
  UINT ch = 0;
  if (vk >= 'A' && vk <= 'Z') {
    // Key codes of letters equal their ASCII capitals: without shift, 65 ('A') becomes 97 ('a').
    ch = shift ? vk : vk - 'A' + 'a';
  } else if (vk >= '0' && vk <= '9') {
    ch = vk;
  } else if (vk == VK_SPACE || vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_BACK || vk == VK_TAB) {
    ch = vk;
  }
  if (!ch) return false;
  // Control turns letters into control characters: Ctrl+C gives 67 - 65 + 1 = 3.
  if (input_.KeyDown(VK_CONTROL) && vk >= 'A' && vk <= 'Z') ch = vk - 'A' + 1;
  return Post(msg.hwnd, msg.message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, ch, msg.lParam);
}

int Desktop::PumpPending() {
  constexpr int kLimit = 100000;  // a handler that never validates must not hang a test
  int handled = 0;
  MSG m;
  // Display events and messages in turn until neither has anything: a backend hands over
  // one piece of input at a time, and what it caused runs before the next.
  do {
    while (handled < kLimit && PeekMessage(&m, nullptr, true)) {
      if (m.message == WM_QUIT) {
        // The quit is put back for the loop that called this one, and is not counted as handled.
        CurrentQueue()->PostQuit(static_cast<int>(m.wParam));
        return handled;
      }
      if (!PreTranslate(m)) {
        TranslateMessage(m);
        DispatchMessage(m);
      }
      ++handled;
    }
  } while (handled < kLimit && DispatchDisplay() > 0);
  return handled;
}

bool Desktop::RunLoopUntil(const std::function<bool()>& done) {
  MSG m;
  while (!done()) {
    if (!GetMessage(&m, nullptr)) {
      CurrentQueue()->PostQuit(static_cast<int>(m.wParam));
      return false;
    }
    if (!PreTranslate(m)) {
      TranslateMessage(m);
      DispatchMessage(m);
    }
  }
  return true;
}

bool Desktop::NextTimer(MSG* out) {
  auto t = CurrentQueue()->TakeDueTimer(clock_.Now());
  if (!t) return false;
  *out = MSG{};
  out->hwnd = t->hwnd;
  out->message = WM_TIMER;
  out->wParam = t->id;
  return true;
}

UINT_PTR Desktop::SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs) {
  Window* w = tree_.Find(hwnd);
  if (!w) return 0;
  if (!tree_.IsOwnerThread(hwnd)) {
    return static_cast<UINT_PTR>(RunOnOwner(hwnd, [=, this] { return LRESULT(SetTimer(hwnd, id, elapseMs)); }));
  }
  // The timer lives in the owner thread's queue, hence the detour above. A period of 0 is raised
  // to 1 ms.
  w->queue->SetTimer(hwnd, id, std::chrono::milliseconds(std::max<UINT>(elapseMs, 1)), clock_.Now());
  return id ? id : 1;
}

bool Desktop::KillTimer(HWND hwnd, UINT_PTR id) {
  Window* w = tree_.Find(hwnd);
  if (!w) return false;
  if (!tree_.IsOwnerThread(hwnd)) return RunOnOwner(hwnd, [=, this] { return LRESULT(KillTimer(hwnd, id)); }) != 0;
  return w->queue->KillTimer(hwnd, id);
}

}  // namespace ui
