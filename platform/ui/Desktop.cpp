#include "platform/ui/Desktop.h"

#include <algorithm>
#include <atomic>
#include <cassert>

#include "platform/ui/MessageQueue.h"
#include "platform/ui/Wnd.h"

namespace ui {

namespace {

std::atomic<Desktop*> currentDesktop{nullptr};

// Menus and tooltips: placed by the program, never managed by the window manager.
bool IsPopupRole(DWORD style, DWORD exStyle) { return (style & WS_POPUP) && (exStyle & WS_EX_TOOLWINDOW); }

}  // namespace

Desktop::Desktop(std::unique_ptr<Backend> backend, sys::Clock& clock) : backend_(std::move(backend)), clock_(clock) {
  eventQueue_ = CurrentQueue();
  eventThread_ = eventQueue_->ThreadId();
  backend_->Attach(Sink());
  currentDesktop.store(this);
}

Desktop::~Desktop() {
  // Windows still alive belong to objects that outlive us only by mistake; end them quietly.
  for (HWND h : tree_.TopLevels()) {
    Window* w = tree_.Find(h);
    if (w && (tree_.IsOwnerThread(h) || w->queue->Closed())) DestroyWindow(h);
  }
  Desktop* self = this;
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
  call->call = [this, fn = std::move(fn)] {
    fn(*backend_);
    return LRESULT(0);
  };
  (void)eventQueue_->PushSent(std::move(call));  // an event thread that has ended has no backend to tell
}

void Desktop::RestackBackend() {
  TellBackend([order = tree_.TopLevels()](Backend& b) { b.Restack(order); });
}

HWND Desktop::CreateWindowFor(CWnd* object, const CREATESTRUCT& cs, std::unique_ptr<ClassProc> classProc) {
  Window* parent = tree_.Find(cs.hwndParent);
  bool child = (cs.style & WS_CHILD) != 0;
  if (child && !parent) return nullptr;
  if (parent && !tree_.IsOwnerThread(parent->hwnd) && child) return nullptr;

  auto w = std::make_unique<Window>();
  if (!object) {
    w->ownedObject = std::make_unique<CWnd>();
    object = w->ownedObject.get();
  }
  w->object = object;
  w->className = cs.className;
  w->classProc = classProc ? std::move(classProc) : MakeBuiltinClassProc(cs.className);
  w->queue = CurrentQueue();
  w->style = cs.style & ~WS_VISIBLE;
  w->exStyle = cs.dwExStyle;
  w->id = child ? cs.id : 0;
  w->text = cs.name;
  w->rect = cs.rect;
  w->framePending = true;
  if (child) {
    w->parent = parent->hwnd;
  } else if (parent) {
    w->owner = tree_.TopLevelOf(parent->hwnd);
  }
  if (!child) w->surface = gdi::Surface::Create(std::max(1, cs.rect.Width()), std::max(1, cs.rect.Height()));

  Window* raw = w.get();
  HWND hwnd = tree_.Add(std::move(w));
  object->m_hWnd = hwnd;
  if (!child) {
    TopLevelSpec desc{raw->rect, raw->style,    raw->exStyle, raw->owner, IsPopupRole(raw->style, raw->exStyle),
                      raw->text, raw->className};
    TellBackend([hwnd, desc](Backend& b) { b.CreateTopLevel(hwnd, desc); });
    RestackBackend();
  }

  CREATESTRUCT copy = cs;
  if (Send(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&copy)) == 0 ||
      Send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&copy)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (cs.style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
  return hwnd;
}

bool Desktop::Rebind(HWND hwnd, CWnd* object) {
  Window* w = tree_.Find(hwnd);
  if (!w || !object) return false;
  std::unique_ptr<CWnd> dropped;
  if (w->ownedObject && w->ownedObject.get() != object) dropped = std::move(w->ownedObject);
  if (w->object && w->object != object && !dropped) w->object->m_hWnd = nullptr;
  tree_.SetObject(*w, object);
  object->m_hWnd = hwnd;
  if (dropped) dropped->m_hWnd = nullptr;
  return true;
}

bool Desktop::DestroyWindow(HWND hwnd) {
  Window* w = tree_.Find(hwnd);
  if (!w) return false;
  if (!tree_.IsOwnerThread(hwnd)) {
    // The thread that made it has ended: nobody can run its messages any more.
    if (w->queue->Closed()) {
      ForgetTree(hwnd);
      return true;
    }
    return RunOnOwner(hwnd, [this, hwnd] { return LRESULT(DestroyWindow(hwnd)); }) != 0;
  }
  if (w->destroying) return true;

  // Windows it owns (dialogs, popups) go first, as they cannot outlive it.
  for (HWND top : tree_.TopLevels()) {
    Window* t = tree_.Find(top);
    if (t && t->owner == hwnd) DestroyWindow(top);
  }
  bool wasVisible = tree_.IsVisible(hwnd);
  CRect oldRect = w->rect;
  HWND parent = w->parent;
  if (!w->IsChild() && w->Visible()) {
    w->style &= ~WS_VISIBLE;
    TellBackend([hwnd](Backend& b) { b.ShowTopLevel(hwnd, false); });
  }
  DestroyTree(hwnd);
  if (parent && wasVisible) paint_.Invalidate(parent, &oldRect, true);
  if (input_.Active() == nullptr) {
    // Give activation back to the next visible top-level of this thread.
    for (HWND top : tree_.TopLevels()) {
      Window* t = tree_.Find(top);
      if (t && t->Visible() && t->Enabled() && t->queue == CurrentQueue() && !IsPopupRole(t->style, t->exStyle)) {
        input_.Activate(top, false);
        break;
      }
    }
  }
  return true;
}

std::unique_ptr<Window> Desktop::Unlink(Window& w) {
  HWND hwnd = w.hwnd;
  if (!w.IsChild()) TellBackend([hwnd](Backend& b) { b.DestroyTopLevel(hwnd); });
  return tree_.Remove(hwnd);
}

void Desktop::ForgetTree(HWND hwnd) {
  Window* w = tree_.Find(hwnd);
  if (!w) return;
  for (HWND c : std::vector<HWND>(w->children)) ForgetTree(c);
  std::unique_ptr<Window> record = Unlink(*w);
  if (record->object && record->object->m_hWnd == hwnd) record->object->m_hWnd = nullptr;
}

void Desktop::DestroyTree(HWND hwnd) {
  Window* w = tree_.Find(hwnd);
  if (!w) return;
  w->destroying = true;
  Send(hwnd, WM_DESTROY, 0, 0);
  std::vector<HWND> children = w->children;
  for (HWND c : children) DestroyTree(c);

  input_.Forget(hwnd);
  w->queue->KillTimers(hwnd);
  Send(hwnd, WM_NCDESTROY, 0, 0);

  std::unique_ptr<Window> record = Unlink(*w);
  CWnd* object = record->object;
  if (object && object->m_hWnd == hwnd) object->m_hWnd = nullptr;
  bool owned = record->ownedObject.get() == object;
  // The record may still be on the stack of the handler that destroyed it; it goes when the
  // handler has returned (see PeekMessage).
  tree_.Bury(std::move(record));
  if (object && !owned) object->PostNcDestroy();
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
  bool on = static_cast<bool>(grab);
  input_.SetGrab(std::move(grab));
  if (on && grabWindow) {
    trackerGrab_ = true;
    TellBackend([grabWindow](Backend& b) { b.GrabPointer(grabWindow, true); });
  } else if (!on && trackerGrab_) {
    trackerGrab_ = false;
    HWND capture = input_.Capture();
    TellBackend([top = capture ? tree_.TopLevelOf(capture) : nullptr](Backend& b) { b.GrabPointer(top, false); });
  }
}

HWND Desktop::WindowFromPoint(CPoint screen) const {
  HWND top = tree_.TopLevelAt(screen);
  return top ? tree_.DescendAt(top, screen) : nullptr;
}

}  // namespace ui
