/*
 * Turns a tilt of the wheel into sideways scrolling of whatever lies under the cursor.
 * ScrollHorizontal stores the cursor position, classifies the window there by its class, and
 * either injects wheel steps or searches the window tree for a horizontal scroll bar and drives it
 * in the way its kind needs. The search tests and the choice of child window read the stored
 * cursor_, so it must be set before FindHorizontalScrollTarget runs. A tilt with no target found
 * is dropped.
 */
#include "brennic/actions/TiltScroll.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/ui/ForeignWindow.h"
#include "platform/ui/WindowQuery.h"
#include "platform/ui/Wnd.h"

namespace brennic {

namespace {

// Pixels from the bar's end and top to the click point, so that the click lands inside the arrow.
constexpr int kArrowInset = 5;
// How far, in pixels, a scroll bar may stick out of its pane on either side and still count as
// belonging to it.
constexpr int kPaneSlack = 25;

bool IsScrollBarClass(std::string_view c) { return c == "ScrollBar" || c == "NUIScrollbar"; }

// Starts at the parent: the class of `h` itself is not compared.
bool HasAncestorOfClass(HWND h, std::string_view className) {
  for (HWND p = ::GetParent(h); p; p = ::GetParent(p)) {
    if (::GetClassName(p) == className) return true;
  }
  return false;
}

// The direct child of `w` that lies under `at`, or `w` itself.
HWND ChildUnder(HWND w, CPoint at) {
  // Children come in z-order from the top, so where several overlap the first hit is the topmost.
  // Grandchildren are not looked at.
  for (HWND c = ::GetWindow(w, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    CRect r;
    if ((::GetWindowStyle(c) & WS_VISIBLE) && ::GetWindowRect(c, &r) && r.PtInRect(at)) return c;
  }
  return w;
}

}  // namespace

// Class names must match exactly, case included. An unlisted class gives kOther, which sends a
// foreign window down the wheel path in ScrollHorizontal.
ScrollKind ScrollKindOfClass(std::string_view c) {
  if (c == "_WwG" || c == "AVL_AVView") return ScrollKind::kDocument;
  if (c == "EXCEL7") return ScrollKind::kSpreadsheet;
  if (c == "paneClassDC") return ScrollKind::kPane;
  if (c == "VISIOG" || c == "PSViewC" || c == "EditControl") return ScrollKind::kDrawing;
  if (c == "FrontPageEditorDocumentView") return ScrollKind::kPageEditor;
  if (c == "OGrid" || c == "OFormSub" || c == "OPrtPrevPage") return ScrollKind::kDatabase;
  if (c == "MozillaWindowClass") return ScrollKind::kBrowser;
  return ScrollKind::kOther;
}

// Null counts as the desktop, so callers need no null test of their own. A SysListView32 is
// excluded only below Progman; list views elsewhere still scroll.
bool IsDesktopOrIcons(HWND h) {
  return !h || h == ::GetDesktopWindow() || (::GetClassName(h) == "SysListView32" && HasAncestorOfClass(h, "Progman"));
}

TiltScroller::TiltScroller(input::InputInjector& injector, std::function<bool()> buttonsSwapped)
    : injector_(injector), buttonsSwapped_(std::move(buttonsSwapped)) {}

// Ordinary windows pass by their WS_HSCROLL style. A scroll bar has to be wider than high, with
// the cursor left of its right edge: a bar of 300 by 17 can pass, one of 17 by 300 cannot.
bool TiltScroller::PassesHorizontalTest(HWND h) const {
  const std::string c = ::GetClassName(h);
  if (c == "Internet Explorer_Server") return true;
  if (!IsScrollBarClass(c)) return (::GetWindowStyle(h) & WS_HSCROLL) != 0;
  CRect r;
  return ::GetWindowRect(h, &r) && r.Width() > r.Height() && cursor_.x < r.right;
}

// The first child may pass by any of the tests; its later siblings go through SiblingSearch, which
// looks for scroll bars only.
HWND TiltScroller::ChildrenSearch(HWND h) const {
  HWND child = ::GetWindow(h, GW_CHILD);
  if (!child) return nullptr;
  if (PassesHorizontalTest(child)) return child;
  return SiblingSearch(child);
}

// Writes *compareClass on every path, and SiblingSearch relies on that after a null result. For an
// AVL_AVScrollBar with a child it holds the child's class, otherwise the class of `s`.
HWND TiltScroller::HostedScrollBar(HWND s, std::string* compareClass) const {
  *compareClass = ::GetClassName(s);
  if (*compareClass != "AVL_AVScrollBar") return nullptr;
  HWND child = ::GetWindow(s, GW_CHILD);
  if (!child) return nullptr;
  *compareClass = ::GetClassName(child);
  const DWORD style = ::GetWindowStyle(child);
  if (*compareClass == "ScrollBar" && !(style & SBS_VERT) && !(style & SBS_SIZEBOX)) return child;
  return nullptr;
}

// Walks outward from `h`, first through the later siblings, then the earlier ones, and returns the
// first match. `h` itself is not tested.
HWND TiltScroller::SiblingSearch(HWND h) const {
  std::string compareClass;
  for (HWND s = ::GetWindow(h, GW_HWNDNEXT); s; s = ::GetWindow(s, GW_HWNDNEXT)) {
    if (HWND bar = HostedScrollBar(s, &compareClass)) return bar;
    if (IsScrollBarClass(compareClass) && PassesHorizontalTest(s)) return s;
  }
  for (HWND s = ::GetWindow(h, GW_HWNDPREV); s; s = ::GetWindow(s, GW_HWNDPREV)) {
    if (HWND bar = HostedScrollBar(s, &compareClass)) return bar;
    if (compareClass == "ScrollBar" && PassesHorizontalTest(s)) return s;
    // Read again because compareClass may hold the class of a hosted child instead of this
    // window's own.
    const std::string own = ::GetClassName(s);
    if (own == "AfxWnd70" || own == "AfxWnd42") {
      if (HWND found = ChildrenSearch(s)) return found;
    }
  }
  return nullptr;
}

// Goes from near to far: the child under the cursor, then its children, its siblings, and for two
// pane classes everything below its parent.
HWND TiltScroller::FindHorizontalScrollTarget(HWND w) {
  if (IsDesktopOrIcons(w)) return nullptr;
  const HWND u = ChildUnder(w, cursor_);
  const std::string uClass = ::GetClassName(u);
  HWND result = nullptr;
  if (uClass == "MozillaWindowClass") {
    result = ::GetParent(u);
  } else if (PassesHorizontalTest(u)) {
    result = u;
  }
  // A ScrollBar under the cursor that failed the test, such as a vertical one, ends the search
  // with null.
  if (!result && uClass != "ScrollBar") {
    result = ChildrenSearch(u);
    if (!result) result = SiblingSearch(u);
  }
  if (!result && (uClass == "paneClassDC" || uClass == "VISIOG")) {
    CRect ur;
    ::GetWindowRect(u, &ur);
    if (HWND parent = ::GetParent(u)) {
      ::EnumChildWindows(parent, [&](HWND d) {
        CRect r;
        // Panes side by side each have a bar below the same parent, so the bar has to fit the
        // pane's width: a pane from 100 to 500 accepts bars within 75 to 525.
        if (IsScrollBarClass(::GetClassName(d)) && PassesHorizontalTest(d) && ::GetWindowRect(d, &r) &&
            r.left >= ur.left - kPaneSlack && r.right <= ur.right + kPaneSlack) {
          result = d;
          return FALSE;
        }
        return TRUE;
      });
    }
  }
  return result;
}

void TiltScroller::WheelHorizontal(int n, int steps) {
  const int repeats = std::abs(n) * std::clamp(steps, 0, kMaxSteps);
  // A tilt to the left is a negative wheel step: n = 1 with steps = 3 injects -1 three times.
  // Steps of 0 or less inject nothing.
  for (int i = 0; i < repeats; ++i) injector_.Wheel(n > 0 ? -1 : 1, true);
}

void TiltScroller::ScrollHorizontal(int n, int steps) {
  CPoint cursor;
  ::GetCursorPos(&cursor);
  cursor_ = cursor;
  const HWND w = ::WindowFromPoint(cursor);
  if (IsDesktopOrIcons(w)) return;
  const ScrollKind kind = ScrollKindOfClass(::GetClassName(w));
  const bool left = n > 0;
  const int repeats = std::abs(n) * std::clamp(steps, 0, kMaxSteps);

  // A program that knows nothing of scroll messages from other programs still takes the
  // horizontal wheel: one step at the cursor per repetition.
  if (kind == ScrollKind::kOther && ui::IsForeign(w)) {
    WheelHorizontal(n, steps);
    return;
  }

  const HWND target = FindHorizontalScrollTarget(w);
  if (!target) return;
  switch (kind) {
    case ScrollKind::kSpreadsheet: {
      CRect r;
      if (!::GetWindowRect(target, &r)) return;
      // For a bar from x 100 to 400 with its top at 700, left clicks at (105, 705) and right at
      // (395, 705).
      const CPoint arrow(left ? r.left + kArrowInset : r.right - kArrowInset, r.top + kArrowInset);
      // With swapped buttons the right one acts as the primary button, and the arrow answers to
      // the primary.
      const auto button =
          buttonsSwapped_ && buttonsSwapped_() ? input::InjectedButton::kRight : input::InjectedButton::kLeft;
      injector_.MoveCursor(arrow.x, arrow.y);
      for (int i = 0; i < repeats; ++i) {
        injector_.Button(button, true);
        injector_.Button(button, false);
      }
      // Puts the pointer back where the user had it.
      injector_.MoveCursor(cursor.x, cursor.y);
      break;
    }
    case ScrollKind::kBrowser:
      for (int i = 0; i < repeats; ++i) {
        ::PostMessage(target, WM_KEYDOWN, left ? VK_LEFT : VK_RIGHT, left ? 0x014B0001 : 0x014D0001);
        ::PostMessage(target, WM_KEYUP, left ? VK_LEFT : VK_RIGHT, left ? 0xC14B0001 : 0xC14D0001);
      }
      break;
    case ScrollKind::kOther:
      // Only windows of this program get here, as foreign ones took the wheel path. The message
      // goes to `w` with lParam 0, as for a window's own scroll bar; the target only decides
      // whether to scroll at all.
      for (int i = 0; i < repeats; ++i) ::PostMessage(w, WM_HSCROLL, left ? SB_LINELEFT : SB_LINERIGHT, 0);
      break;
    default: {
      // A scroll bar control reports to its parent with its own handle in lParam, and these posts
      // imitate that.
      const HWND parent = ::GetParent(target);
      for (int i = 0; i < repeats; ++i) {
        ::PostMessage(parent, WM_HSCROLL, left ? SB_LINELEFT : SB_LINERIGHT, reinterpret_cast<LPARAM>(target));
      }
      break;
    }
  }
}

}  // namespace brennic
