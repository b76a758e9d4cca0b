#pragma once
// Horizontal scrolling for the tilt wheel. Programs expose sideways scrolling in different
// ways, so the window under the cursor is looked at first: its horizontal scroll bar is searched
// for, and by the window's class the monitor posts scroll messages, posts arrow keys, or clicks
// the scroll bar's arrow. A window of another program that is of no known class (any ordinary
// program of the desktop) gets a horizontal wheel step at the cursor instead.
//
// Runs on the monitor window's thread, over the window functions that reach every program's
// windows (platform/ui/WindowQuery.h).

#include <functional>
#include <string_view>

#include "brennic/settings/SettingRanges.h"
#include "platform/input/InputInjector.h"
#include "platform/ui/Defs.h"

namespace brennic {

enum class ScrollKind {
  kOther = 0,
  kDocument = 1,     // scroll messages to the scroll bar's parent (kinds 1, 3, 4, 5, 6 alike)
  kSpreadsheet = 2,  // clicks on the scroll bar's arrow
  kPane = 3,
  kDrawing = 4,
  kPageEditor = 5,
  kDatabase = 6,
  kBrowser,  // arrow keys
};

ScrollKind ScrollKindOfClass(std::string_view className);

class TiltScroller {
public:
  // `buttonsSwapped` tells whether the primary button is the right one.
  TiltScroller(input::InputInjector& injector, std::function<bool()> buttonsSwapped);

  // One tilt: n = +1 scrolls one group of `steps` steps to the left, n = -1 to the right, over
  // the window under the cursor. `steps` is the profile's TiltSpeed (kept to 0..kMaxSteps).
  void ScrollHorizontal(int n, int steps);
  // The same tilt as horizontal wheel steps at the cursor, one per step, whatever lies under it:
  // for a session whose windows cannot all be seen (a Wayland session).
  void WheelHorizontal(int n, int steps);

  // The window whose horizontal scroll bar serves `window`, or null. Uses the cursor position
  // kept by the last ScrollHorizontal (SetCursor for a direct call).
  HWND FindHorizontalScrollTarget(HWND window);
  void SetCursor(CPoint cursor) { cursor_ = cursor; }

  static constexpr int kMaxSteps = kTiltSpeedRange.last;

private:
  bool PassesHorizontalTest(HWND h) const;
  HWND ChildrenSearch(HWND h) const;
  HWND SiblingSearch(HWND h) const;
  // The qualifying scroll bar under a scroll-bar host window; `compareClass` becomes the class
  // the next test compares (its first child's, when it has one).
  HWND HostedScrollBar(HWND s, std::string* compareClass) const;

  input::InputInjector& injector_;
  std::function<bool()> buttonsSwapped_;
  CPoint cursor_;
};

// The desktop or its icon view: never scrolled.
bool IsDesktopOrIcons(HWND h);

}  // namespace brennic
