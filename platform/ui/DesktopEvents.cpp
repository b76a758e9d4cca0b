// What the display tells the desktop (DisplaySink): input, handed to the router; the window
// manager moved a window, the keyboard focus came or went, a close request; tray clicks; and
// messages from other programs.

#include "platform/ui/Desktop.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Resources.h"
#include "platform/ui/Wnd.h"

namespace ui {

class Desktop::Events final : public DisplaySink {
public:
  explicit Events(Desktop& desktop) : d_(desktop) {}

  void MouseMove(CPoint screen) override { d_.input_.MouseMove(screen); }
  void MouseButton(MouseButtonId button, bool down, CPoint screen) override {
    d_.input_.MouseButton(button, down, screen);
  }
  void Wheel(int delta, bool horizontal, CPoint screen) override { d_.input_.Wheel(delta, horizontal, screen); }
  void Key(UINT vk, bool down) override { d_.input_.Key(vk, down); }
  void Char(char32_t character) override { d_.input_.Char(character); }
  void PointerLeft() override { d_.input_.PointerLeft(); }
  void ButtonTakenByManager(MouseButtonId button) override { d_.input_.ForgetButton(button); }
  CPoint CursorPos() const override { return d_.input_.CursorPos(); }

  void StartMoveDrag(HWND topLevel, CPoint screen) override { d_.input_.StartMoveDrag(topLevel, screen); }
  void Exposed(HWND top, const CRect& area) override { d_.paint_.Exposed(top, area); }
  void MovedByManager(HWND top, const CRect& screenRect) override;
  void FocusChanged(HWND top, bool in) override;
  void CloseRequested(HWND top) override;

  bool TrayIconEvent(HWND owner, UINT callbackMessage, UINT id, UINT mouseMessage) override {
    return d_.Post(owner, callbackMessage, id, static_cast<LPARAM>(mouseMessage));
  }

  bool ForeignPosted(HWND target, UINT msg, WPARAM wParam, LPARAM lParam, HWND sender) override;
  LRESULT ForeignCopyData(HWND target, HWND sender, const COPYDATASTRUCT& data) override;
  HWND TopLevelOf(HWND hwnd) const override { return d_.tree_.TopLevelOf(hwnd); }

  int PumpPending() override { return d_.PumpPending(); }
  sys::Clock& Clock() override { return d_.clock_; }

private:
  Desktop& d_;
};

Desktop::EventsPtr Desktop::MakeEvents() { return EventsPtr(new Events(*this)); }

void Desktop::EventsDeleter::operator()(Events* events) const { delete events; }

DisplaySink& Desktop::Sink() { return *events_; }

void Desktop::Events::MovedByManager(HWND top, const CRect& screenRect) {
  Window* w = d_.tree_.Find(top);
  if (!w || w->IsChild()) return;
  Desktop& d = d_;
  d.RunOnOwner(top, [&d, w, top, screenRect] {
    if (!d.IsWindow(top) || w->rect == screenRect) return LRESULT(0);
    bool sized = w->rect.Size() != screenRect.Size();
    w->rect = screenRect;
    if (sized) {
      w->surface = d.MakeSurface(screenRect.Size());
      w->framePending = true;
      d.paint_.Invalidate(top, nullptr, true);
    }
    WINDOWPOS pos{top,
                  screenRect.left,
                  screenRect.top,
                  screenRect.Width(),
                  screenRect.Height(),
                  UINT(SWP_NOZORDER | SWP_NOACTIVATE | (sized ? 0 : SWP_NOSIZE))};
    d.Send(top, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    return LRESULT(0);
  });
}

void Desktop::Events::FocusChanged(HWND top, bool in) {
  if (in) {
    if (d_.IsWindow(top)) d_.input_.Activate(top, false, true);
  } else if (!top || d_.input_.Active() == top) {
    d_.input_.Deactivate();
  }
}

void Desktop::Events::CloseRequested(HWND top) {
  // As the close button of a window's own frame would.
  // A full queue drops the request; the close button can be pressed again.
  if (d_.IsWindow(top)) (void)d_.Post(top, WM_SYSCOMMAND, SC_CLOSE, 0);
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

bool Desktop::Events::ForeignPosted(HWND target, UINT msg, WPARAM wParam, LPARAM lParam, HWND sender) {
  Window* w = d_.tree_.Find(target);
  if (!w || !d_.ForeignMessageAllowed(*w, msg, wParam, sender)) return false;
  return d_.PostToQueue(target, msg, wParam, lParam, true);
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
  if (Window* w = tree_.Find(hwnd)) w->foreignRules = std::move(rules);
}

LRESULT Desktop::Events::ForeignCopyData(HWND target, HWND sender, const COPYDATASTRUCT& data) {
  if (!d_.IsWindow(target)) return 0;
  COPYDATASTRUCT copy = data;
  return d_.Send(target, WM_COPYDATA, reinterpret_cast<WPARAM>(sender), reinterpret_cast<LPARAM>(&copy));
}

}  // namespace ui
