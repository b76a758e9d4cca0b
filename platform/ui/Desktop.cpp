#include "platform/ui/Desktop.h"

#include <algorithm>
#include <cassert>

#include "platform/ui/MessageQueue.h"
#include "platform/ui/Wnd.h"

namespace ui {

namespace {

std::atomic<Desktop*> currentDesktop{nullptr};

constexpr int kCaptionHeight = 22;

std::uintptr_t HandleKey(HWND h) { return reinterpret_cast<std::uintptr_t>(h); }

}  // namespace

CRect Window::FrameInsets() const {
  if ((style & WS_CAPTION) == WS_CAPTION) return {1, 1 + kCaptionHeight, 1, 1};
  if (style & (WS_BORDER | WS_DLGFRAME)) return {1, 1, 1, 1};
  return {};
}

CRect Window::ClientRect() const {
  CRect in = FrameInsets();
  return {0, 0, std::max(0, rect.Width() - in.left - in.right), std::max(0, rect.Height() - in.top - in.bottom)};
}

Desktop::Desktop(std::unique_ptr<Backend> backend, sys::Clock& clock) : backend_(std::move(backend)), clock_(clock) {
  backend_->Attach(this);
  eventThread_ = GetCurrentThreadId();
  currentDesktop.store(this);
}

Desktop::~Desktop() {
  // Windows still alive belong to objects that outlive us only by mistake; end them quietly.
  for (HWND h : TopLevels()) {
    Window* w = Find(h);
    if (w && (IsOwnerThread(h) || w->queue->Closed())) DestroyWindow(h);
  }
  Desktop* self = this;
  currentDesktop.compare_exchange_strong(self, nullptr);
}

Desktop* Desktop::Current() { return currentDesktop.load(); }

HWND Desktop::NewHandle() { return reinterpret_cast<HWND>(nextHandle_++); }

Window* Desktop::Find(HWND hwnd) const {
  if (!hwnd) return nullptr;
  std::lock_guard lock(mutex_);
  auto it = windows_.find(HandleKey(hwnd));
  return it == windows_.end() ? nullptr : it->second.get();
}

CWnd* Desktop::ObjectOf(HWND hwnd) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(HandleKey(hwnd));
  return it == windows_.end() ? nullptr : it->second->object;
}

bool Desktop::IsOwnerThread(HWND hwnd) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(HandleKey(hwnd));
  return it != windows_.end() && it->second->queue == CurrentQueue();
}

std::vector<HWND> Desktop::TopLevels() const {
  std::lock_guard lock(mutex_);
  return topLevels_;
}

HWND Desktop::TopLevelOf(HWND hwnd) const {
  Window* w = Find(hwnd);
  while (w && w->IsChild()) w = Find(w->parent);
  return w ? w->hwnd : nullptr;
}

HWND Desktop::CreateWindowFor(CWnd* object, const CREATESTRUCT& cs, std::unique_ptr<ClassProc> classProc) {
  Window* parent = Find(cs.hwndParent);
  bool child = (cs.style & WS_CHILD) != 0;
  if (child && !parent) return nullptr;
  if (parent && !IsOwnerThread(parent->hwnd) && child) return nullptr;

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
    w->owner = TopLevelOf(parent->hwnd);
  }
  if (!child) w->surface = gdi::Surface::Create(std::max(1, cs.rect.Width()), std::max(1, cs.rect.Height()));

  Window* raw = w.get();
  HWND hwnd;
  {
    std::lock_guard lock(mutex_);
    hwnd = NewHandle();
    raw->hwnd = hwnd;
    windows_[HandleKey(hwnd)] = std::move(w);
    if (!child) topLevels_.insert(topLevels_.begin(), hwnd);
  }
  // Children keep creation order: the first made is the top of the z-order and the first
  // stop of the tab order.
  if (child) parent->children.push_back(hwnd);
  object->m_hWnd = hwnd;
  if (!child) backend_->CreateTopLevel(hwnd, raw->rect, raw->style, raw->exStyle);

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
  Window* w = Find(hwnd);
  if (!w || !object) return false;
  std::unique_ptr<CWnd> dropped;
  if (w->ownedObject && w->ownedObject.get() != object) dropped = std::move(w->ownedObject);
  if (w->object && w->object != object && !dropped) w->object->m_hWnd = nullptr;
  {
    std::lock_guard lock(mutex_);  // other threads look objects up by handle
    w->object = object;
  }
  object->m_hWnd = hwnd;
  if (dropped) dropped->m_hWnd = nullptr;
  return true;
}

bool Desktop::DestroyWindow(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return false;
  if (!IsOwnerThread(hwnd)) {
    // The thread that made it has ended: nobody can run its messages any more.
    if (w->queue->Closed()) {
      ForgetTree(hwnd);
      return true;
    }
    return RunOnOwner(hwnd, [this, hwnd] { return LRESULT(DestroyWindow(hwnd)); }) != 0;
  }
  if (w->destroying) return true;

  // Windows it owns (dialogs, popups) go first, as they cannot outlive it.
  for (HWND top : TopLevels()) {
    Window* t = Find(top);
    if (t && t->owner == hwnd) DestroyWindow(top);
  }
  bool wasVisible = IsWindowVisible(hwnd);
  CRect oldRect = w->rect;
  HWND parent = w->parent;
  if (!w->IsChild() && w->Visible()) {
    w->style &= ~WS_VISIBLE;
    backend_->ShowTopLevel(hwnd, false);
  }
  DestroyTree(hwnd);
  if (parent && wasVisible) Invalidate(parent, &oldRect, true);
  if (active_ == nullptr) {
    // Give activation back to the next visible top-level of this thread.
    for (HWND top : TopLevels()) {
      Window* t = Find(top);
      if (t && t->Visible() && t->Enabled() && t->queue == CurrentQueue()) {
        Activate(top, false);
        break;
      }
    }
  }
  return true;
}

std::unique_ptr<Window> Desktop::Unlink(Window& w) {
  HWND hwnd = w.hwnd;
  if (Window* p = Find(w.parent)) std::erase(p->children, hwnd);
  if (!w.IsChild()) backend_->DestroyTopLevel(hwnd);
  std::lock_guard lock(mutex_);
  std::erase(topLevels_, hwnd);
  auto it = windows_.find(HandleKey(hwnd));
  std::unique_ptr<Window> record = std::move(it->second);
  windows_.erase(it);
  return record;
}

void Desktop::ForgetTree(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return;
  for (HWND c : std::vector<HWND>(w->children)) ForgetTree(c);
  std::unique_ptr<Window> record = Unlink(*w);
  if (record->object && record->object->m_hWnd == hwnd) record->object->m_hWnd = nullptr;
}

void Desktop::DestroyTree(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return;
  w->destroying = true;
  Send(hwnd, WM_DESTROY, 0, 0);
  std::vector<HWND> children = w->children;
  for (HWND c : children) DestroyTree(c);

  if (capture_ == hwnd) ReleaseCapture();
  if (focus_ == hwnd) focus_ = nullptr;
  if (active_ == hwnd) active_ = nullptr;
  if (hover_ == hwnd) hover_ = nullptr;
  if (leaveTracked_ == hwnd) leaveTracked_ = nullptr;
  if (drag_.hwnd == hwnd) drag_ = {};
  w->queue->KillTimers(hwnd);
  Send(hwnd, WM_NCDESTROY, 0, 0);

  std::unique_ptr<Window> record = Unlink(*w);
  CWnd* object = record->object;
  if (object && object->m_hWnd == hwnd) object->m_hWnd = nullptr;
  bool owned = record->ownedObject.get() == object;
  // The record may still be on the stack of the handler that destroyed it; it goes when the
  // handler has returned (see PeekMessage).
  {
    std::lock_guard lock(mutex_);
    graveyard_.push_back(std::move(record));
  }
  if (object && !owned) object->PostNcDestroy();
}

// ---------------------------------------------------------------------------------------
// Messages

LRESULT Desktop::Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<MessageQueue> target;
  {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(HandleKey(hwnd));
    if (it == windows_.end()) return 0;
    target = it->second->queue;
  }
  auto self = CurrentQueue();
  if (target == self) return Deliver(hwnd, msg, wParam, lParam);
  auto call = std::make_shared<SentCall>();
  call->call = [this, hwnd, msg, wParam, lParam] { return Deliver(hwnd, msg, wParam, lParam); };
  call->replyTo = self;
  if (!target->PushSent(call)) return 0;
  return self->WaitReply(call);
}

LRESULT Desktop::Deliver(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  CWnd* object = ObjectOf(hwnd);
  if (!object) return 0;
  return object->WindowProc(msg, wParam, lParam);
}

bool Desktop::Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<MessageQueue> target;
  {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(HandleKey(hwnd));
    if (it == windows_.end()) return false;
    target = it->second->queue;
  }
  MSG m;
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = static_cast<DWORD>(clock_.NowMs());
  m.pt = CursorPos();
  return target->Post(m);
}

LRESULT Desktop::RunOnOwner(HWND hwnd, const std::function<LRESULT()>& fn) {
  if (IsOwnerThread(hwnd)) return fn();
  return Send(hwnd, kMsgRunOnOwner, 0, reinterpret_cast<LPARAM>(&fn));
}

bool Desktop::PeekMessage(MSG* out, HWND filter, bool remove) {
  auto q = CurrentQueue();
  std::vector<std::unique_ptr<Window>> buried;
  {
    std::lock_guard lock(mutex_);
    for (auto& w : graveyard_) {
      if (w && w->queue == q) buried.push_back(std::move(w));
    }
    std::erase(graveyard_, nullptr);
  }
  buried.clear();
  q->ServeSent();
  std::function<bool(HWND)> matches;
  if (filter) {
    matches = [this, filter](HWND h) {
      for (Window* w = Find(h); w; w = Find(w->parent)) {
        if (w->hwnd == filter) return true;
      }
      return false;
    };
  }
  if (q->TakePosted(out, matches, remove)) return true;
  if (!filter) {
    if (auto code = q->TakeQuit()) {
      *out = MSG{};
      out->message = WM_QUIT;
      out->wParam = static_cast<WPARAM>(*code);
      if (!remove) q->PostQuit(*code);
      return true;
    }
  }
  if (NextPaint(out)) return true;
  return NextTimer(out);
}

bool Desktop::GetMessage(MSG* out, HWND filter) {
  auto q = CurrentQueue();
  for (;;) {
    if (PeekMessage(out, filter, true)) return out->message != WM_QUIT;
    if (idleHook_ && idleThread_ == q->ThreadId() && idleHook_()) continue;
    if (backend_->HasEventSource() && q->ThreadId() == eventThread_) {
      backend_->PumpEvents(std::chrono::milliseconds(10));
      continue;
    }
    auto next = q->NextTimerDue();
    if (!next) {
      q->Wait(std::nullopt);
      continue;
    }
    auto now = clock_.Now();
    if (*next <= now) continue;
    if (dynamic_cast<sys::ManualClock*>(&clock_)) {
      // Test time: nothing else is coming, so the next timer is what happens next.
      clock_.Sleep(*next - now);
    } else {
      q->Wait(std::chrono::steady_clock::now() + (*next - now));
    }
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
  for (Window* w = Find(msg.hwnd); w; w = Find(w->IsChild() ? w->parent : nullptr)) {
    HWND h = w->hwnd;
    CWnd* object = w->object;
    if (object && object->PreTranslateMessage(&msg)) return true;
    if (!IsWindow(h)) return true;  // the message destroyed its window on the way
  }
  return false;
}

bool Desktop::TranslateMessage(const MSG& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
  UINT vk = static_cast<UINT>(msg.wParam);
  bool shift = KeyDown(VK_SHIFT);
  UINT ch = 0;
  if (vk >= 'A' && vk <= 'Z') {
    ch = shift ? vk : vk - 'A' + 'a';
  } else if (vk >= '0' && vk <= '9') {
    ch = vk;
  } else if (vk == VK_SPACE || vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_BACK || vk == VK_TAB) {
    ch = vk;
  }
  if (!ch) return false;
  if (KeyDown(VK_CONTROL) && vk >= 'A' && vk <= 'Z') ch = vk - 'A' + 1;
  return Post(msg.hwnd, msg.message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, ch, msg.lParam);
}

int Desktop::PumpPending() {
  constexpr int kLimit = 100000;  // a handler that never validates must not hang a test
  int handled = 0;
  MSG m;
  while (handled < kLimit && PeekMessage(&m, nullptr, true)) {
    if (m.message == WM_QUIT) {
      CurrentQueue()->PostQuit(static_cast<int>(m.wParam));
      break;
    }
    if (!PreTranslate(m)) {
      TranslateMessage(m);
      DispatchMessage(m);
    }
    ++handled;
  }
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

bool Desktop::NextPaint(MSG* out) {
  auto q = CurrentQueue();
  for (HWND top : TopLevels()) {
    Window* t = Find(top);
    if (!t || t->queue != q || !t->Visible()) continue;
    if (HWND h = FindPaintTarget(top)) {
      *out = MSG{};
      out->hwnd = h;
      out->message = WM_PAINT;
      return true;
    }
  }
  return false;
}

HWND Desktop::FindPaintTarget(HWND hwnd) const {
  Window* w = Find(hwnd);
  if (!w || !w->Visible()) return nullptr;
  if (!w->invalid.Empty() || w->framePending) return hwnd;
  for (HWND c : w->children) {
    if (HWND h = FindPaintTarget(c)) return h;
  }
  return nullptr;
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
  Window* w = Find(hwnd);
  if (!w) return 0;
  if (!IsOwnerThread(hwnd)) {
    return static_cast<UINT_PTR>(RunOnOwner(hwnd, [=, this] { return LRESULT(SetTimer(hwnd, id, elapseMs)); }));
  }
  w->queue->SetTimer(hwnd, id, std::chrono::milliseconds(std::max<UINT>(elapseMs, 1)), clock_.Now());
  return id ? id : 1;
}

bool Desktop::KillTimer(HWND hwnd, UINT_PTR id) {
  Window* w = Find(hwnd);
  if (!w) return false;
  if (!IsOwnerThread(hwnd)) return RunOnOwner(hwnd, [=, this] { return LRESULT(KillTimer(hwnd, id)); }) != 0;
  return w->queue->KillTimer(hwnd, id);
}

// ---------------------------------------------------------------------------------------
// Geometry

CRect Desktop::WindowRectOnScreen(HWND hwnd) const {
  Window* w = Find(hwnd);
  if (!w) return {};
  if (!w->IsChild()) return w->rect;
  CRect parent = ClientRectOnScreen(w->parent);
  CRect r = w->rect;
  r.OffsetRect(parent.left, parent.top);
  return r;
}

CRect Desktop::ClientRectOnScreen(HWND hwnd) const {
  Window* w = Find(hwnd);
  if (!w) return {};
  CRect r = WindowRectOnScreen(hwnd);
  CRect in = w->FrameInsets();
  return {r.left + in.left, r.top + in.top, r.left + in.left + w->ClientRect().Width(),
          r.top + in.top + w->ClientRect().Height()};
}

CPoint Desktop::ClientOriginOnSurface(HWND hwnd) const {
  Window* w = Find(hwnd);
  if (!w) return {};
  CRect in = w->FrameInsets();
  if (!w->IsChild()) return {in.left, in.top};
  CPoint p = ClientOriginOnSurface(w->parent);
  return {p.x + w->rect.left + in.left, p.y + w->rect.top + in.top};
}

bool Desktop::SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  Window* w = Find(hwnd);
  if (!w) return false;
  if (!IsOwnerThread(hwnd)) {
    return RunOnOwner(hwnd, [=, this] { return LRESULT(SetWindowPos(hwnd, insertAfter, x, y, cx, cy, flags)); }) != 0;
  }
  CRect old = w->rect;
  CRect now = old;
  if (!(flags & SWP_NOMOVE)) now.MoveToXY(x, y);
  if (!(flags & SWP_NOSIZE)) {
    now.right = now.left + std::max(0, cx);
    now.bottom = now.top + std::max(0, cy);
  }
  bool moved = now.TopLeft() != old.TopLeft();
  bool sized = now.Size() != old.Size();
  bool visible = IsWindowVisible(hwnd);

  if (!(flags & SWP_NOZORDER)) {
    std::vector<HWND>* list = nullptr;
    std::unique_lock<std::mutex> lock(mutex_, std::defer_lock);
    if (w->IsChild()) {
      list = &Find(w->parent)->children;
    } else {
      lock.lock();
      list = &topLevels_;
    }
    std::erase(*list, hwnd);
    if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST) {
      list->insert(list->begin(), hwnd);
    } else if (insertAfter == HWND_BOTTOM) {
      list->push_back(hwnd);
    } else {
      auto it = std::find(list->begin(), list->end(), insertAfter);
      list->insert(it == list->end() ? list->end() : it + 1, hwnd);
    }
    if (lock.owns_lock()) lock.unlock();
    if (!w->IsChild()) backend_->RaiseTopLevel(hwnd);
    if (visible) Invalidate(hwnd, nullptr, true);
  }

  if (moved || sized) {
    if (w->IsChild() && visible && !(flags & SWP_NOREDRAW)) Invalidate(w->parent, &old, true);
    w->rect = now;
    if (!w->IsChild()) {
      if (sized) {
        auto surface = gdi::Surface::Create(std::max(1, now.Width()), std::max(1, now.Height()));
        w->surface = surface;
      }
      backend_->MoveTopLevel(hwnd, now);
    }
    WINDOWPOS pos{hwnd, now.left, now.top, now.Width(), now.Height(), flags};
    Send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    if (visible && !(flags & SWP_NOREDRAW)) {
      w->framePending = true;
      Invalidate(hwnd, nullptr, true);
    }
  }
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  return true;
}

bool Desktop::ShowWindow(HWND hwnd, int cmd) {
  Window* w = Find(hwnd);
  if (!w) return false;
  if (!IsOwnerThread(hwnd)) return RunOnOwner(hwnd, [=, this] { return LRESULT(ShowWindow(hwnd, cmd)); }) != 0;
  bool was = w->Visible();
  bool show = cmd != SW_HIDE;
  if (was == show) {
    if (show && !w->IsChild() && cmd != SW_SHOWNA) Activate(hwnd, false);
    return was;
  }
  Send(hwnd, WM_SHOWWINDOW, show, 0);
  if (show) {
    w->style |= WS_VISIBLE;
    w->framePending = true;
    if (!w->IsChild()) backend_->ShowTopLevel(hwnd, true);
    Invalidate(hwnd, nullptr, true);
    if (!w->IsChild() && cmd != SW_SHOWNA) Activate(hwnd, false);
  } else {
    // Focus and capture do not stay in a hidden window.
    for (Window* f = Find(focus_); f; f = Find(f->parent)) {
      if (f->hwnd == hwnd) {
        SetFocus(nullptr);
        break;
      }
    }
    if (capture_ == hwnd) ReleaseCapture();
    w->style &= ~WS_VISIBLE;
    if (w->IsChild()) {
      CRect r = w->rect;
      Invalidate(w->parent, &r, true);
    } else {
      backend_->ShowTopLevel(hwnd, false);
      if (active_ == hwnd) {
        active_ = nullptr;
        Send(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
        if (w->owner && IsWindowVisible(w->owner)) Activate(w->owner, false);
      }
    }
  }
  return was;
}

bool Desktop::EnableWindow(HWND hwnd, bool enable) {
  Window* w = Find(hwnd);
  if (!w) return false;
  if (!IsOwnerThread(hwnd)) return RunOnOwner(hwnd, [=, this] { return LRESULT(EnableWindow(hwnd, enable)); }) != 0;
  bool wasDisabled = !w->Enabled();
  if (wasDisabled == !enable) return wasDisabled;
  if (!enable) {
    for (Window* f = Find(focus_); f; f = Find(f->parent)) {
      if (f->hwnd == hwnd) {
        SetFocus(nullptr);
        break;
      }
    }
    if (capture_ == hwnd) ReleaseCapture();
    w->style |= WS_DISABLED;
  } else {
    w->style &= ~WS_DISABLED;
  }
  Send(hwnd, WM_ENABLE, enable, 0);
  Invalidate(hwnd, nullptr, true);
  return wasDisabled;
}

bool Desktop::IsWindowVisible(HWND hwnd) const {
  Window* w = Find(hwnd);
  if (!w) return false;
  for (; w; w = Find(w->IsChild() ? w->parent : nullptr)) {
    if (!w->Visible()) return false;
  }
  return true;
}

bool Desktop::SetWindowText(HWND hwnd, const std::string& text) {
  Window* w = Find(hwnd);
  if (!w) return false;
  if (!IsOwnerThread(hwnd)) return RunOnOwner(hwnd, [=, this] { return LRESULT(SetWindowText(hwnd, text)); }) != 0;
  w->text = text;
  if (!w->IsChild()) backend_->SetTopLevelTitle(hwnd, text);
  if ((w->style & WS_CAPTION) == WS_CAPTION && w->Visible()) {
    w->framePending = true;
  }
  return true;
}

bool Desktop::SetWindowShape(HWND hwnd, std::optional<gdi::Region> shape, bool redraw) {
  Window* w = Find(hwnd);
  if (!w) return false;
  if (!IsOwnerThread(hwnd)) {
    return RunOnOwner(hwnd, [=, this] { return LRESULT(SetWindowShape(hwnd, shape, redraw)); }) != 0;
  }
  w->shape = std::move(shape);
  if (!w->IsChild()) backend_->SetTopLevelShape(hwnd, w->shape);
  if (redraw && IsWindowVisible(hwnd)) {
    if (w->IsChild()) {
      CRect r = w->rect;
      Invalidate(w->parent, &r, true);
    }
    w->framePending = true;
    Invalidate(hwnd, nullptr, true);
  }
  return true;
}

HWND Desktop::WindowFromPoint(CPoint screen) const {
  std::function<HWND(HWND)> descend = [&](HWND h) -> HWND {
    Window* w = Find(h);
    for (HWND c : w->children) {
      Window* cw = Find(c);
      if (!cw->Visible()) continue;
      CRect r = WindowRectOnScreen(c);
      if (!r.PtInRect(screen)) continue;
      if (cw->shape && !cw->shape->Contains(screen.x - r.left, screen.y - r.top)) continue;
      return descend(c);
    }
    return h;
  };
  for (HWND top : TopLevels()) {
    Window* t = Find(top);
    if (!t || !t->Visible() || !t->rect.PtInRect(screen)) continue;
    if (t->shape && !t->shape->Contains(screen.x - t->rect.left, screen.y - t->rect.top)) continue;
    return descend(top);
  }
  return nullptr;
}

}  // namespace ui
