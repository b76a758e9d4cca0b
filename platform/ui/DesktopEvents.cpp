// What the display tells the desktop besides input: the window manager moved a window, the
// keyboard focus came or went, a close request, and messages from other programs.

#include "platform/ui/Desktop.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Resources.h"
#include "platform/ui/Wnd.h"

namespace ui {

void Desktop::MovedByManager(HWND top, const CRect& screenRect) {
  Window* w = Find(top);
  if (!w || w->IsChild()) return;
  RunOnOwner(top, [this, w, top, screenRect] {
    if (!IsWindow(top) || w->rect == screenRect) return LRESULT(0);
    bool sized = w->rect.Size() != screenRect.Size();
    w->rect = screenRect;
    if (sized) {
      w->surface = gdi::Surface::Create(std::max(1, screenRect.Width()), std::max(1, screenRect.Height()));
      w->framePending = true;
      Invalidate(top, nullptr, true);
    }
    WINDOWPOS pos{top,
                  screenRect.left,
                  screenRect.top,
                  screenRect.Width(),
                  screenRect.Height(),
                  UINT(SWP_NOZORDER | SWP_NOACTIVATE | (sized ? 0 : SWP_NOSIZE))};
    Send(top, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    return LRESULT(0);
  });
}

void Desktop::FocusChanged(HWND top, bool in) {
  if (in) {
    if (IsWindow(top)) input_.Activate(top, false, true);
  } else if (!top || GetActiveWindow() == top) {
    input_.Deactivate();
  }
}

void Desktop::CloseRequested(HWND top) {
  // As the close button of a window's own frame would.
  if (IsWindow(top)) (void)Post(top, WM_SYSCOMMAND, SC_CLOSE, 0);
}

namespace {

// System messages another program may post: none of them carries a pointer or reaches into
// the window layer's own machinery.
bool PointerFreeSystemMessage(UINT msg) {
  switch (msg) {
    case WM_NULL:
    case WM_CLOSE:
    case WM_COMMAND:
    case WM_SYSCOMMAND:
    case WM_TIMER:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_DEVICECHANGE: return true;
    default: return false;
  }
}

}  // namespace

bool Desktop::ForeignPosted(HWND target, UINT msg, WPARAM wParam, LPARAM lParam, HWND sender) {
  Window* w = Find(target);
  if (!w || !ForeignMessageAllowed(*w, msg, wParam, sender)) return false;
  return PostToQueue(target, msg, wParam, lParam, true);
}

bool Desktop::ForeignMessageAllowed(const Window& w, UINT msg, WPARAM wParam, HWND sender) {
  if (!w.foreignRules) {
    // A message from outside is numbers only. Below WM_USER the window layer's messages carry
    // pointers (and one runs a function), so only the pointer-free ones pass; from WM_USER up,
    // the programs' own messages pass, but not to the standard controls, whose messages there
    // carry pointers too.
    return msg < WM_USER ? PointerFreeSystemMessage(msg) : !(w.classProc && w.className != kDialogClass);
  }
  for (const ForeignMessageRule& rule : *w.foreignRules) {
    if (rule.message != msg || (rule.wParam && *rule.wParam != wParam)) continue;
    if (rule.senderTitle.empty()) return true;
    // All the convention tells of a sender is the window it names; when it names none, the
    // program that sends this message must at least be running.
    bool fromThatProgram = false;
    WithBackend([&](Backend& b) {
      if (sender) {
        const std::optional<ForeignWindowInfo> info = IsForeign(sender) ? b.DescribeForeign(sender) : std::nullopt;
        fromThatProgram = info && info->title == rule.senderTitle;
      } else {
        fromThatProgram = !b.FindForeign(std::nullopt, rule.senderTitle).empty();
      }
    });
    return fromThatProgram;
  }
  return false;
}

void Desktop::RestrictForeignMessages(HWND hwnd, std::vector<ForeignMessageRule> rules) {
  if (Window* w = Find(hwnd)) w->foreignRules = std::move(rules);
}

LRESULT Desktop::ForeignCopyData(HWND target, HWND sender, const COPYDATASTRUCT& data) {
  if (!IsWindow(target)) return 0;
  COPYDATASTRUCT copy = data;
  return Send(target, WM_COPYDATA, reinterpret_cast<WPARAM>(sender), reinterpret_cast<LPARAM>(&copy));
}

}  // namespace ui
