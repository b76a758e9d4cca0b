/*
 * Forwards the free message functions to the current desktop, or to the thread's own queue when
 * there is none. Without a desktop the calls that need a window return 0 or FALSE, while thread
 * messages, the quit request and the message loop still work on the queue alone.
 */
#include "platform/ui/Messages.h"

#include "platform/ui/Desktop.h"
#include "platform/ui/MessageQueue.h"

namespace {

ui::Desktop* D() { return ui::Desktop::Current(); }

}  // namespace

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return D() ? D()->Send(hwnd, msg, wParam, lParam) : 0;
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A null handle addresses the calling thread, whose queue is made here if it had none.
  if (!hwnd) return PostThreadMessage(ui::GetCurrentThreadId(), msg, wParam, lParam);
  return D() && D()->Post(hwnd, msg, wParam, lParam);
}

// FALSE for an unknown or ended thread, and when its queue is full.
BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto q = ui::QueueOfThread(threadId);
  if (!q) return FALSE;
  MSG m;
  m.message = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  return q->Post(m);
}

void PostQuitMessage(int exitCode) { ui::CurrentQueue()->PostQuit(exitCode); }

BOOL IsWindow(HWND hwnd) { return D() && D()->IsWindow(hwnd); }

BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme) { return tme && D() && D()->Input().TrackMouseEvent(*tme); }

short GetKeyState(int vk) {
  // 0x8000 sets the sign bit of a short, so a held key gives a negative value.
  return D() && D()->Input().KeyDown(static_cast<UINT>(vk)) ? static_cast<short>(0x8000) : 0;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT, UINT) {
  if (D()) return D()->GetMessage(msg, hwnd);
  // A worker thread without a desktop: thread messages only.
  auto q = ui::CurrentQueue();
  for (;;) {
    // Sent calls run first, since their senders are waiting; the quit request is looked at only
    // when no post is left.
    q->ServeSent();
    if (q->TakePosted(msg, nullptr, true)) return msg->message != WM_QUIT;
    if (auto code = q->TakeQuit()) {
      *msg = MSG{};
      msg->message = WM_QUIT;
      msg->wParam = static_cast<WPARAM>(*code);
      return FALSE;
    }
    // Wait() can return with nothing to take, so the loop checks everything again.
    q->Wait(std::nullopt);
  }
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT, UINT, UINT remove) {
  if (D()) return D()->PeekMessage(msg, hwnd, remove & PM_REMOVE);
  auto q = ui::CurrentQueue();
  q->ServeSent();
  return q->TakePosted(msg, nullptr, remove & PM_REMOVE);
}

BOOL TranslateMessage(const MSG* msg) { return D() && msg && D()->TranslateMessage(*msg); }

LRESULT DispatchMessage(const MSG* msg) { return D() && msg ? D()->DispatchMessage(*msg) : 0; }
