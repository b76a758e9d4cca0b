/*
 * Keeps the table of window records, the stacking order and the records of destroyed windows, and
 * derives positions from them. Add issues the handle and Remove returns the record to its caller,
 * who can Bury it until TakeBuried collects it for its queue. The mutex is not recursive and Find
 * takes it, so code holding it must search windows_ directly. Geometry climbs the parent chain,
 * adding frame insets and child offsets.
 */
#include "platform/ui/WindowTree.h"

#include <algorithm>

#include "platform/ui/MessageQueue.h"

namespace ui {

namespace {

constexpr int kCaptionHeight = 22;

std::uintptr_t HandleKey(HWND h) { return reinterpret_cast<std::uintptr_t>(h); }

bool ShapeContains(const Window& w, const CRect& r, CPoint screen) {
  // The shape is in window coordinates, so the screen point is first shifted by the window's
  // corner.
  return !w.shape || w.shape->Contains(screen.x - r.left, screen.y - r.top);
}

}  // namespace

CRect Window::FrameInsets() const {
  // WS_CAPTION is compared as a whole mask, because part of its bits means just a border. With a
  // caption the top inset is 1 + 22 = 23, so a 200 x 100 window has a 198 x 76 client area.
  if ((style & WS_CAPTION) == WS_CAPTION) return {1, 1 + kCaptionHeight, 1, 1};
  if (style & (WS_BORDER | WS_DLGFRAME)) return {1, 1, 1, 1};
  return {};
}

CRect Window::ClientRect() const {
  CRect in = FrameInsets();
  return {0, 0, std::max(0, rect.Width() - in.left - in.right), std::max(0, rect.Height() - in.top - in.bottom)};
}

Window* WindowTree::Find(HWND hwnd) const {
  if (!hwnd) return nullptr;
  // The lock covers the lookup, not the returned record, which stays valid only while the window
  // is in the table or otherwise kept alive.
  std::lock_guard lock(mutex_);
  auto it = windows_.find(HandleKey(hwnd));
  return it == windows_.end() ? nullptr : it->second.get();
}

CWnd* WindowTree::ObjectOf(HWND hwnd) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(HandleKey(hwnd));
  return it == windows_.end() ? nullptr : it->second->object;
}

std::shared_ptr<MessageQueue> WindowTree::QueueOf(HWND hwnd) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(HandleKey(hwnd));
  return it == windows_.end() ? nullptr : it->second->queue;
}

bool WindowTree::IsOwnerThread(HWND hwnd) const {
  auto queue = QueueOf(hwnd);
  return queue && queue == CurrentQueue();
}

std::vector<HWND> WindowTree::TopLevels() const {
  std::lock_guard lock(mutex_);
  return topLevels_;
}

HWND WindowTree::TopLevelOf(HWND hwnd) const {
  Window* w = Find(hwnd);
  while (w && w->IsChild()) w = Find(w->parent);
  return w ? w->hwnd : nullptr;
}

HWND WindowTree::Add(std::unique_ptr<Window> record) {
  Window* raw = record.get();
  HWND hwnd;
  {
    std::lock_guard lock(mutex_);
    // Handles count upward and are not reused, so a stale one finds nothing rather than a newer
    // window.
    hwnd = reinterpret_cast<HWND>(nextHandle_++);
    raw->hwnd = hwnd;
    windows_[HandleKey(hwnd)] = std::move(record);
    if (!raw->IsChild()) topLevels_.insert(topLevels_.begin(), hwnd);
  }
  // Done after the lock is released, because Find takes it again. The parent must be live.
  if (raw->IsChild()) Find(raw->parent)->children.push_back(hwnd);
  return hwnd;
}

std::unique_ptr<Window> WindowTree::Remove(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  if (Window* p = Find(w->parent)) std::erase(p->children, hwnd);
  std::lock_guard lock(mutex_);
  std::erase(topLevels_, hwnd);
  auto it = windows_.find(HandleKey(hwnd));
  std::unique_ptr<Window> record = std::move(it->second);
  windows_.erase(it);
  return record;
}

void WindowTree::SetObject(Window& w, CWnd* object) {
  std::lock_guard lock(mutex_);
  w.object = object;
}

void WindowTree::Place(HWND hwnd, HWND insertAfter) {
  Window* w = Find(hwnd);
  if (!w) return;
  // Locked for the top-level list alone: child lists belong to the window's thread, and Find must
  // run unlocked.
  std::unique_lock<std::mutex> lock(mutex_, std::defer_lock);
  std::vector<HWND>* list;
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
    // In {A, B, C}, placing A after B gives {B, A, C}. An unknown insertAfter puts the window
    // last.
    auto it = std::find(list->begin(), list->end(), insertAfter);
    list->insert(it == list->end() ? list->end() : it + 1, hwnd);
  }
}

// With T topmost, raising B in {T, A, B} gives {T, B, A}.
void WindowTree::RaiseBelowTopmost(HWND hwnd) {
  std::lock_guard lock(mutex_);
  std::erase(topLevels_, hwnd);
  auto it = topLevels_.begin();
  while (it != topLevels_.end()) {
    auto found = windows_.find(HandleKey(*it));
    if (found == windows_.end() || !(found->second->exStyle & WS_EX_TOPMOST)) break;
    ++it;
  }
  topLevels_.insert(it, hwnd);
}

void WindowTree::Bury(std::unique_ptr<Window> record) {
  std::lock_guard lock(mutex_);
  graveyard_.push_back(std::move(record));
}

std::vector<std::unique_ptr<Window>> WindowTree::TakeBuried(const std::shared_ptr<MessageQueue>& queue) {
  std::vector<std::unique_ptr<Window>> taken;
  std::lock_guard lock(mutex_);
  for (auto& w : graveyard_) {
    if (w && w->queue == queue) taken.push_back(std::move(w));
  }
  // Moving a record out leaves a null pointer behind; these are dropped here.
  std::erase(graveyard_, nullptr);
  return taken;
}

CRect WindowTree::WindowRectOnScreen(HWND hwnd) const {
  Window* w = Find(hwnd);
  if (!w) return {};
  if (!w->IsChild()) return w->rect;
  // A child of a captioned window at (100, 50), whose client area starts at (101, 73), lies at
  // (111, 78) when its own rectangle starts at (10, 5).
  CRect parent = ClientRectOnScreen(w->parent);
  CRect r = w->rect;
  r.OffsetRect(parent.left, parent.top);
  return r;
}

CRect WindowTree::ClientRectOnScreen(HWND hwnd) const {
  Window* w = Find(hwnd);
  if (!w) return {};
  CRect r = WindowRectOnScreen(hwnd);
  CRect in = w->FrameInsets();
  CSize size = w->ClientRect().Size();
  return {r.left + in.left, r.top + in.top, r.left + in.left + size.cx, r.top + in.top + size.cy};
}

CPoint WindowTree::ClientOriginOnSurface(HWND hwnd) const {
  Window* w = Find(hwnd);
  if (!w) return {};
  CRect in = w->FrameInsets();
  // The surface starts at the top-level window's corner, so its screen position is left out.
  if (!w->IsChild()) return {in.left, in.top};
  CPoint p = ClientOriginOnSurface(w->parent);
  return {p.x + w->rect.left + in.left, p.y + w->rect.top + in.top};
}

bool WindowTree::IsVisible(HWND hwnd) const {
  Window* w = Find(hwnd);
  if (!w) return false;
  for (; w; w = Find(w->IsChild() ? w->parent : nullptr)) {
    if (!w->Visible()) return false;
  }
  return true;
}

HWND WindowTree::DescendAt(HWND hwnd, CPoint screen) const {
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  // Children are tried top first, and the first hit is followed without trying those beneath it.
  for (HWND c : w->children) {
    Window* cw = Find(c);
    if (!cw->Visible()) continue;
    CRect r = WindowRectOnScreen(c);
    if (!r.PtInRect(screen) || !ShapeContains(*cw, r, screen)) continue;
    return DescendAt(c, screen);
  }
  return hwnd;
}

HWND WindowTree::TopLevelAt(CPoint screen) const {
  for (HWND top : TopLevels()) {
    Window* t = Find(top);
    // Looked up again because the list is a snapshot and a window may have gone since.
    if (!t || !t->Visible() || !t->rect.PtInRect(screen) || !ShapeContains(*t, t->rect, screen)) continue;
    return top;
  }
  return nullptr;
}

}  // namespace ui
