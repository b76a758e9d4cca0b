#pragma once
// The windows of one desktop: the table from handle to record, the stacking of the top-level
// windows, the records of destroyed windows waiting for their handlers to return, and where
// each window lies on the screen and on its top-level surface.
//
// The table and the stacking are guarded, so any thread may look a window up; a record's
// contents and a window's list of children belong to the window's thread (Window.h).

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/ui/Defs.h"
#include "platform/ui/Window.h"

class CWnd;

namespace ui {

class WindowTree {
public:
  // The record of a live window, or null.
  Window* Find(HWND hwnd) const;
  CWnd* ObjectOf(HWND hwnd) const;
  std::shared_ptr<MessageQueue> QueueOf(HWND hwnd) const;
  // True when the calling thread made the window.
  bool IsOwnerThread(HWND hwnd) const;
  std::vector<HWND> TopLevels() const;  // front() is the top of the stacking
  HWND TopLevelOf(HWND hwnd) const;

  // Gives the record a handle and enters it: a child after its siblings (creation order is
  // z-order and tab order), a top-level window on top of the stacking.
  HWND Add(std::unique_ptr<Window> record);
  // Takes the window out of its parent's children, the stacking and the table.
  std::unique_ptr<Window> Remove(HWND hwnd);
  // Hands the window to another object; other threads look objects up by handle.
  void SetObject(Window& w, CWnd* object);

  // Moves a window in its parent's children, or a top-level window in the stacking:
  // HWND_TOP and HWND_TOPMOST put it first, HWND_BOTTOM last, a sibling's handle after it.
  void Place(HWND hwnd, HWND insertAfter);
  // Puts a top-level window on top of every window that does not stay on top
  // (WS_EX_TOPMOST); those keep their place above it.
  void RaiseBelowTopmost(HWND hwnd);

  // Records of destroyed windows wait here until the thread that owned them looks at its
  // queue again, as a handler may still be running on one.
  void Bury(std::unique_ptr<Window> record);
  std::vector<std::unique_ptr<Window>> TakeBuried(const std::shared_ptr<MessageQueue>& queue);

  // --- Geometry ---
  CRect WindowRectOnScreen(HWND hwnd) const;
  CRect ClientRectOnScreen(HWND hwnd) const;
  // Where the window's client area lies on its top-level surface.
  CPoint ClientOriginOnSurface(HWND hwnd) const;
  // The window and all its parents are visible.
  bool IsVisible(HWND hwnd) const;
  // Deepest visible window under a screen point inside `top` (top itself when no child is
  // there), not asking the windows.
  HWND DescendAt(HWND top, CPoint screen) const;
  // Our topmost visible top-level window at a screen point, within its shape; or null.
  HWND TopLevelAt(CPoint screen) const;

private:
  mutable std::mutex mutex_;
  std::unordered_map<std::uintptr_t, std::unique_ptr<Window>> windows_;
  std::uintptr_t nextHandle_ = 0x10;
  std::vector<HWND> topLevels_;  // front() is the top of the stacking
  std::vector<std::unique_ptr<Window>> graveyard_;
};

}  // namespace ui
