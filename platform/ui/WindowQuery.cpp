/*
 * Answers questions about windows by handle along one of two routes: handles of other programs'
 * windows go to the display backend through WithBackend, while the program's own are looked up in
 * the desktop's window tree. Backend answers land in locals captured by reference, so the code
 * relies on the callback having finished when WithBackend returns; a local left unset means no
 * answer. Text and style of own windows are read through RunOnOwner, on the thread that may change
 * them. Where a desktop is needed and there is none, the result is the empty one: null, FALSE, 0
 * or an empty string.
 */
#include "platform/ui/WindowQuery.h"

#include <unistd.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/ui/Desktop.h"
#include "platform/ui/ForeignWindow.h"
#include "platform/ui/MessageQueue.h"

using ui::Desktop;

namespace {

Desktop* D() { return Desktop::Current(); }

// The desktop window is described from the screen size without asking the backend: on a 1920 by
// 1080 screen its rectangle is (0, 0, 1920, 1080), and the fields not set here keep their
// defaults. For other handles an empty result means the backend could not describe the window, and
// callers turn that into their own empty answer.
std::optional<ui::ForeignWindowInfo> Describe(Desktop* d, HWND hwnd) {
  std::optional<ui::ForeignWindowInfo> info;
  if (hwnd == ui::DesktopWindowHandle()) {
    info = ui::ForeignWindowInfo{};
    info->rect = CRect(CPoint(0, 0), d->ScreenSize());
    info->style = WS_VISIBLE;
    return info;
  }
  d->WithBackend([&](ui::Backend& b) { info = b.DescribeForeign(hwnd); });
  return info;
}

std::vector<HWND> ForeignChildren(Desktop* d, HWND parent) {
  std::vector<HWND> children;
  // The backend takes null for the top level, so the desktop window's handle is translated before
  // the call.
  d->WithBackend(
      [&](ui::Backend& b) { children = b.ForeignChildren(parent == ui::DesktopWindowHandle() ? nullptr : parent); });
  return children;
}

// The siblings of another program's window in stacking order, top first, for GetWindow.
std::vector<HWND> ForeignSiblings(Desktop* d, HWND hwnd) {
  // Siblings are found as the children of the window's parent. A window that can't be described
  // gives an empty list, from which SiblingOf returns null.
  auto info = Describe(d, hwnd);
  return info ? ForeignChildren(d, info->parent) : std::vector<HWND>{};
}

// The window `cmd` names among `siblings` (stacking order, top first), for GetWindow.
HWND SiblingOf(const std::vector<HWND>& siblings, HWND hwnd, UINT cmd) {
  auto it = std::find(siblings.begin(), siblings.end(), hwnd);
  // This also catches an empty list, so front() and back() below have an element to return.
  if (it == siblings.end()) return nullptr;
  switch (cmd) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    // With siblings A, B, C the next after A is B and the next after C is null; in the other
    // direction the one before A is null. Nothing wraps around.
    case GW_HWNDNEXT: return it + 1 == siblings.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV: return it == siblings.begin() ? nullptr : *(it - 1);
    default: return nullptr;
  }
}

// GetWindow for one of our windows.
HWND OwnWindowNear(Desktop& d, HWND hwnd, UINT cmd) {
  ui::Window* w = d.Tree().Find(hwnd);
  if (!w) return nullptr;
  if (cmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (cmd == GW_OWNER) return w->owner;
  if (cmd == GW_ENABLEDPOPUP) {
    for (HWND top : d.Tree().TopLevels()) {
      const ui::Window* t = d.Tree().Find(top);
      // Only direct ownership counts, and the scan starts at the top of the stacking, so the
      // uppermost visible, enabled popup wins. Without one the answer is null, not the window
      // itself.
      if (t && t->owner == hwnd && t->Visible() && t->Enabled()) return top;
    }
    return nullptr;
  }
  // A child is ordered among its parent's children and a top-level window in the stacking; both
  // lists have the top at the front, so GW_HWNDNEXT moves downwards in either.
  return SiblingOf(w->IsChild() ? d.Tree().Find(w->parent)->children : d.Tree().TopLevels(), hwnd, cmd);
}

// Walks depth first: for a parent with children A and B, where A has a child A1, fn sees A, A1, B.
// A false result is handed up through each level, which ends the whole walk and not just the
// current branch.
bool EnumTree(Desktop* d, HWND parent, const std::function<BOOL(HWND)>& fn) {
  std::vector<HWND> children;
  if (ui::IsForeign(parent)) {
    children = ForeignChildren(d, parent);
  } else if (ui::Window* w = d->Tree().Find(parent)) {
    // The list is copied because fn may create or destroy windows while the loop runs. A window
    // destroyed inside fn has no record afterwards, so the walk finds no children below it.
    children = w->children;
  }
  for (HWND c : children) {
    if (!fn(c)) return false;
    if (!EnumTree(d, c, fn)) return false;
  }
  return true;
}

}  // namespace

HWND FindWindow(const char* className, const char* windowName) {
  Desktop* d = D();
  if (!d) return nullptr;
  for (HWND top : d->Tree().TopLevels()) {
    ui::Window* w = d->Tree().Find(top);
    // TopLevels returned a snapshot, and a window in it may have been destroyed since.
    if (!w) continue;
    if (className && w->className != className) continue;
    // Tested after the class name because reading the text may have to go through the window's own
    // thread.
    if (windowName && ::GetWindowText(top) != windowName) continue;
    return top;
  }
  // Optionals keep "any" (null) apart from an empty string, which is a value to be matched.
  std::optional<std::string> cls, title;
  if (className) cls = className;
  if (windowName) title = windowName;
  std::vector<HWND> found;
  d->WithBackend([&](ui::Backend& b) { found = b.FindForeign(cls, title); });
  return found.empty() ? nullptr : found.front();
}

HWND GetForegroundWindow() {
  Desktop* d = D();
  if (!d) return nullptr;
  // There are two kinds of nothing here. No value means the backend gave no answer, and the
  // desktop's own active window is used; a null handle is an answer, that no window is in front,
  // and is returned as it is.
  std::optional<HWND> foreground;
  d->WithBackend([&](ui::Backend& b) { foreground = b.ForegroundWindow(); });
  return foreground ? *foreground : d->Input().Active();
}

BOOL SetForegroundWindow(HWND hwnd) {
  Desktop* d = D();
  if (!d || !hwnd) return FALSE;
  if (ui::IsForeign(hwnd)) {
    bool done = false;
    d->WithBackend([&](ui::Backend& b) { done = b.ActivateForeign(hwnd); });
    return done;
  }
  // A child's handle is accepted and brings its top-level window forward.
  HWND top = d->Tree().TopLevelOf(hwnd);
  if (!top) return FALSE;
  d->RunOnOwner(top, [d, top] {
    d->SetActiveWindow(top);
    // Asked again even when the desktop thinks it is active: the display may disagree.
    d->WithBackend([top](ui::Backend& b) { b.RequestActivation(top); });
    return LRESULT(0);
  });
  // TRUE says that activation was requested, not that the display granted it.
  return TRUE;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
  Desktop* d = D();
  // Cleared before the first check, so the caller reads 0 on each path that fails.
  if (processId) *processId = 0;
  if (!d || !hwnd) return 0;
  if (ui::IsForeign(hwnd)) {
    auto info = Describe(d, hwnd);
    if (info && processId) *processId = info->processId;
    // 0 is returned here even on success; for another program's window the process id is the
    // result to look at.
    return 0;
  }
  auto queue = d->Tree().QueueOf(hwnd);
  if (!queue) return 0;
  if (processId) *processId = static_cast<DWORD>(getpid());
  return queue->ThreadId();
}

HWND WindowFromPoint(CPoint screen) {
  Desktop* d = D();
  if (!d) return nullptr;
  std::optional<HWND> at;
  d->WithBackend([&](ui::Backend& b) { at = b.WindowAt(screen); });
  // No value means the backend can't tell, so the desktop searches its own windows. A null handle
  // means it looked and found no window, which gives the desktop window.
  if (!at) {
    HWND own = d->WindowFromPoint(screen);
    return own ? own : GetDesktopWindow();
  }
  if (!*at) return GetDesktopWindow();
  if (ui::IsForeign(*at)) return *at;
  // The backend's window is only the starting point; the search goes on to the deepest visible
  // child at that point, or stays at the window when there is none.
  return d->Tree().DescendAt(*at, screen);
}

HWND GetDesktopWindow() { return ui::DesktopWindowHandle(); }

BOOL EnumChildWindows(HWND parent, const std::function<BOOL(HWND)>& fn) {
  Desktop* d = D();
  if (!d || !parent || (!ui::IsForeign(parent) && !d->IsWindow(parent))) return FALSE;
  // The walk's result is dropped: a callback that stops early still gives TRUE, and FALSE is kept
  // for a bad parent.
  EnumTree(d, parent, fn);
  return TRUE;
}

std::string GetClassName(HWND hwnd) {
  Desktop* d = D();
  if (!d) return {};
  if (ui::IsForeign(hwnd)) {
    auto info = Describe(d, hwnd);
    return info ? info->className : std::string();
  }
  ui::Window* w = d->Tree().Find(hwnd);
  return w ? w->className : std::string();
}

std::string GetWindowText(HWND hwnd) {
  Desktop* d = D();
  if (!d) return {};
  if (ui::IsForeign(hwnd)) {
    auto info = Describe(d, hwnd);
    return info ? info->title : std::string();
  }
  if (!d->IsWindow(hwnd)) return {};
  std::string out;
  // The window's own thread alone changes the text.
  d->RunOnOwner(hwnd, [&] {
    // Looked up again on the owner's thread, since the window may have gone between the check
    // above and this call; the text then stays empty.
    if (ui::Window* w = d->Tree().Find(hwnd)) out = w->text;
    return LRESULT(0);
  });
  return out;
}

BOOL GetWindowRect(HWND hwnd, CRect* rect) {
  Desktop* d = D();
  if (!d || !rect) return FALSE;
  if (ui::IsForeign(hwnd)) {
    auto info = Describe(d, hwnd);
    if (!info) return FALSE;
    *rect = info->rect;
    return TRUE;
  }
  if (!d->IsWindow(hwnd)) return FALSE;
  *rect = d->Tree().WindowRectOnScreen(hwnd);
  return TRUE;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  Desktop* d = D();
  if (!d || !hwnd) return nullptr;
  if (!ui::IsForeign(hwnd)) return OwnWindowNear(*d, hwnd, cmd);
  if (cmd == GW_CHILD) {
    auto children = ForeignChildren(d, hwnd);
    return children.empty() ? nullptr : children.front();
  }
  // The description of another program's window is not consulted for ownership, so both requests
  // get null.
  if (cmd == GW_OWNER || cmd == GW_ENABLEDPOPUP) return nullptr;
  return SiblingOf(ForeignSiblings(d, hwnd), hwnd, cmd);
}

HWND GetParent(HWND hwnd) {
  Desktop* d = D();
  if (!d) return nullptr;
  if (ui::IsForeign(hwnd)) {
    auto info = Describe(d, hwnd);
    return info ? info->parent : nullptr;
  }
  ui::Window* w = d->Tree().Find(hwnd);
  if (!w) return nullptr;
  return w->IsChild() ? w->parent : w->owner;
}

DWORD GetWindowStyle(HWND hwnd) {
  Desktop* d = D();
  if (!d) return 0;
  if (ui::IsForeign(hwnd)) {
    auto info = Describe(d, hwnd);
    return info ? info->style : 0;
  }
  if (!d->IsWindow(hwnd)) return 0;
  // The window's own thread alone changes the style.
  return static_cast<DWORD>(d->RunOnOwner(hwnd, [d, hwnd] {
    ui::Window* w = d->Tree().Find(hwnd);
    return LRESULT(w ? w->style : 0);
  }));
}

BOOL GetCursorPos(CPoint* point) {
  Desktop* d = D();
  if (!d || !point) return FALSE;
  // Stays empty when the backend can't report the pointer; the position last known to the input
  // state is used then.
  std::optional<CPoint> at;
  d->WithBackend([&](ui::Backend& b) { at = b.QueryPointer(); });
  *point = at ? *at : d->Input().CursorPos();
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  Desktop* d = D();
  if (!d) return FALSE;
  d->WithBackend([&](ui::Backend& b) { b.WarpPointer({x, y}); });
  return TRUE;
}
