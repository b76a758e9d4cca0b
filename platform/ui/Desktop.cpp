/*
 * Sets up and ends the desktop, publishes it as the current one, and routes backend calls to the
 * thread that constructed it. On that thread a call runs at once; from another it travels through
 * eventQueue_, waited for by WithBackend but not by TellBackend. Stacking, drags and pointer grabs
 * go through TellBackend.
 */
#include "platform/ui/Desktop.h"

#include <algorithm>
#include <atomic>
#include <cassert>

#include "platform/ui/MessageQueue.h"

namespace ui {

namespace {

std::atomic<Desktop*> currentDesktop{nullptr};

}  // namespace

Desktop::Desktop(std::unique_ptr<Backend> backend, sys::Clock& clock) : backend_(std::move(backend)), clock_(clock) {
  eventQueue_ = CurrentQueue();
  eventThread_ = eventQueue_->ThreadId();
  backend_->Attach(Sink());
  currentDesktop.store(this);
}

std::shared_ptr<gdi::Surface> Desktop::MakeSurface(CSize size) const {
  // Sides below 1 become 1, so 0 x 20 asks for a 1 x 20 surface.
  return gdi::Surface::CreateScaled(std::max(1, size.cx), std::max(1, size.cy), scale_);
}

Desktop::~Desktop() {
  // Windows still alive belong to objects that outlive us only by mistake; end them quietly.
  for (HWND h : tree_.TopLevels()) {
    Window* w = tree_.Find(h);
    // A window is destroyed here only when this thread owns it or its queue has closed.
    if (w && (tree_.IsOwnerThread(h) || w->queue->Closed())) DestroyWindow(h);
  }
  Desktop* self = this;
  // Clears the pointer only if it still names this desktop, so one made later stays current.
  currentDesktop.compare_exchange_strong(self, nullptr);
}

Desktop* Desktop::Current() { return currentDesktop.load(); }

bool Desktop::IsEventThread() const { return CurrentQueue() == eventQueue_; }

void Desktop::WithBackend(const std::function<void(Backend&)>& fn) {
  if (IsEventThread()) {
    fn(*backend_);
    return;
  }
  auto call = std::make_shared<SentCall>();
  call->call = [this, &fn] {
    fn(*backend_);
    return LRESULT(0);
  };
  auto self = CurrentQueue();
  call->replyTo = self;
  // Once the event thread has ended there is no display to talk to.
  if (!eventQueue_->PushSent(call)) return;
  self->WaitReply(call);
}

void Desktop::TellBackend(std::function<void(Backend&)> fn) {
  if (IsEventThread()) {
    fn(*backend_);
    return;
  }
  auto call = std::make_shared<SentCall>();
  // fn is moved into the call because this function returns before the event thread runs it.
  call->call = [this, fn = std::move(fn)] {
    fn(*backend_);
    return LRESULT(0);
  };
  (void)eventQueue_->PushSent(std::move(call));  // an event thread that has ended has no backend to tell
}

void Desktop::RestackBackend() {
  TellBackend([order = tree_.TopLevels()](Backend& b) { b.Restack(order); });
}

HWND Desktop::SetActiveWindow(HWND hwnd) {
  HWND old = input_.Active();
  input_.Activate(tree_.TopLevelOf(hwnd), false);
  return old;
}

void Desktop::BeginDrag(HWND topLevel, CPoint screen) {
  if (!input_.KeyDown(VK_LBUTTON) || !IsWindow(topLevel)) return;
  TellBackend([topLevel, screen](Backend& b) { b.BeginMoveDrag(topLevel, screen); });
}

void Desktop::SetInputGrab(InputGrab grab, HWND grabWindow) {
  // Read before the move below, which leaves grab unspecified.
  bool on = static_cast<bool>(grab);
  input_.SetGrab(std::move(grab));
  if (on && grabWindow) {
    trackerGrab_ = true;
    TellBackend([grabWindow](Backend& b) { b.GrabPointer(grabWindow, true); });
  } else if (!on && trackerGrab_) {
    trackerGrab_ = false;
    // Ending the grab passes the backend the top-level window of whatever holds capture, or null
    // if nothing does.
    HWND capture = input_.Capture();
    TellBackend([top = capture ? tree_.TopLevelOf(capture) : nullptr](Backend& b) { b.GrabPointer(top, false); });
  }
}

HWND Desktop::WindowFromPoint(CPoint screen) const {
  HWND top = tree_.TopLevelAt(screen);
  return top ? tree_.DescendAt(top, screen) : nullptr;
}

}  // namespace ui
