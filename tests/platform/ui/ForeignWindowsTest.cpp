// Windows of other programs through the calls that take any handle, messages to and from them,
// and tray icons, on the headless backend's stand-ins.

#include <unistd.h>

#include "platform/ui/ForeignWindow.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/TrayIcon.h"
#include "platform/ui/WindowQuery.h"
#include "tests/platform/ui/UiFixture.h"

namespace {

using Log = MessageLog;

// Sets up a second program on the headless backend, a small window tree under process 4242, and
// checks traffic in both directions. Outward, the ordinary window calls are given foreign handles
// and the backend keeps or answers what reaches it. Inward, desktop_->Sink() plays the display: a
// posted message is filtered when it is handed over and reaches the window at the next Pump(),
// while copied data is answered within the call. The tray icon test stands on the plain fixture
// and needs none of these windows.
class ForeignWindowsTest : public UiTest {
protected:
  ForeignWindowsTest() {
    // Parents come before their children, since each child is given the handle its parent got
    // here. The order also sets the siblings: pane_ is added before bar_ and so comes first under
    // tool_. Rectangles are in screen coordinates for children too.
    tool_ = backend_->AddForeignWindow({"ToolClass", "Corvane", {300, 300, 700, 600}, nullptr, WS_VISIBLE, 4242});
    pane_ = backend_->AddForeignWindow({"Pane", "", {300, 300, 700, 560}, tool_, WS_VISIBLE, 4242});
    bar_ = backend_->AddForeignWindow({"ScrollBar", "", {300, 560, 700, 580}, tool_, WS_VISIBLE | WS_HSCROLL, 4242});
    inner_ = backend_->AddForeignWindow({"Inner", "", {310, 310, 400, 400}, pane_, WS_VISIBLE, 4242});
  }
  HWND tool_, pane_, bar_, inner_;
};

TEST_F(ForeignWindowsTest, FindWindowFindsOursFirstThenOtherProgramsHiddenOrNot) {
  CWnd hidden;
  // WS_VISIBLE is left out, so the window is never shown and FindWindow has to find it all the
  // same.
  ASSERT_TRUE(hidden.CreateEx(0, "MonitorClass", "Monitor", WS_POPUP, CRect(100, 100, 200, 200), nullptr, 0));
  struct Case {
    const char* className;
    const char* title;
    HWND expected;
  };
  // A null class or title matches anything, but when both are given both must match. The last case
  // finds nothing because pane_ is a child and only top-level windows are searched.
  const Case cases[] = {
      {nullptr, "Monitor", hidden.m_hWnd}, {"MonitorClass", nullptr, hidden.m_hWnd}, {nullptr, "Corvane", tool_},
      {"ToolClass", "Corvane", tool_},     {"ToolClass", "Other", nullptr},          {"Pane", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(::FindWindow(c.className, c.title), c.expected)
        << (c.className ? c.className : "-") << " " << (c.title ? c.title : "-");
  }
  EXPECT_TRUE(ui::IsForeign(tool_));
  EXPECT_FALSE(ui::IsForeign(hidden.m_hWnd));
}

TEST_F(ForeignWindowsTest, AnotherProgramsWindowTreeReadsLikeOurs) {
  EXPECT_EQ(::GetClassName(bar_), "ScrollBar");
  EXPECT_EQ(::GetWindowText(tool_), "Corvane");
  CRect r;
  ASSERT_TRUE(::GetWindowRect(bar_, &r));
  EXPECT_EQ(r, CRect(300, 560, 700, 580));
  EXPECT_EQ(::GetParent(inner_), pane_);
  EXPECT_EQ(::GetWindow(tool_, GW_CHILD), pane_);
  EXPECT_EQ(::GetWindow(pane_, GW_HWNDNEXT), bar_);
  EXPECT_EQ(::GetWindow(bar_, GW_HWNDPREV), pane_);
  EXPECT_EQ(::GetWindowStyle(bar_) & WS_HSCROLL, DWORD(WS_HSCROLL));
  std::vector<HWND> all;
  // Children are visited depth first, so inner_ comes right after its parent pane_ and before
  // pane_'s sibling bar_. Returning TRUE keeps the enumeration going.
  ASSERT_TRUE(::EnumChildWindows(tool_, [&](HWND h) {
    all.push_back(h);
    return TRUE;
  }));
  EXPECT_EQ(all, (std::vector<HWND>{pane_, inner_, bar_}));
  DWORD pid = 0;
  // A window of another program gives its process id but no thread id, so 0 here does not mean
  // that the call failed.
  EXPECT_EQ(::GetWindowThreadProcessId(tool_, &pid), 0u);
  EXPECT_EQ(pid, 4242u);

  CWnd mine;
  CreateTop(mine, {0, 0, 50, 50});
  EXPECT_EQ(::GetWindowThreadProcessId(mine.m_hWnd, &pid), ui::GetCurrentThreadId());
  EXPECT_EQ(pid, static_cast<DWORD>(getpid()));
}

TEST_F(ForeignWindowsTest, WindowFromPointSeesEveryProgram) {
  CWnd mine, child;
  CreateTop(mine, {280, 280, 330, 330});
  CreateChild(child, mine, {0, 0, 20, 20});
  // The point 320, 320 lies in both mine and inner_, and mine wins because it is above. At 350,
  // 350 only the other program is left, and the innermost window there is returned, not tool_. A
  // point over no window gives the desktop window.
  const std::pair<CPoint, HWND> cases[] = {
      {{285, 285}, child.m_hWnd},  // ours lies above
      {{320, 320}, mine.m_hWnd},        {{350, 350}, inner_}, {{500, 570}, bar_}, {{600, 400}, pane_},
      {{5, 900}, ::GetDesktopWindow()},
  };
  for (auto [at, expected] : cases) EXPECT_EQ(::WindowFromPoint(at), expected) << at.x << "," << at.y;
}

TEST_F(ForeignWindowsTest, PostedAndCopiedDataReachTheOtherProgram) {
  EXPECT_TRUE(::PostMessage(tool_, 1255, 0, 0));
  EXPECT_EQ(backend_->ForeignPosts(),
            (std::vector<headless::HeadlessBackend::ForeignPost>{{tool_, 1255, 0, 0, nullptr}}));

  CWnd mine;
  CreateTop(mine, {0, 0, 10, 10});
  std::string seen;
  // The answer runs inside SendMessage, so its 77 becomes the result of the call, and the locals
  // it captures by reference are still alive.
  backend_->SetCopyDataAnswer([&](HWND target, HWND sender, ULONG_PTR dwData, const std::string& bytes) -> LRESULT {
    EXPECT_EQ(target, tool_);
    EXPECT_EQ(sender, mine.m_hWnd);
    seen = std::to_string(dwData) + ":" + bytes;
    return 77;
  });
  const char text[] = "profile 3";
  // The length leaves out the closing zero, so exactly the nine characters of the text travel.
  COPYDATASTRUCT cds{5, sizeof text - 1, text};
  EXPECT_EQ(::SendMessage(tool_, WM_COPYDATA, reinterpret_cast<WPARAM>(mine.m_hWnd), reinterpret_cast<LPARAM>(&cds)),
            77);
  EXPECT_EQ(seen, "5:profile 3");
  // No other message carries its data to another program.
  EXPECT_EQ(::SendMessage(tool_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("x")), 0);
}

// Keeps what WM_COPYDATA brought and who sent it.
class InboxWnd : public RecordingWnd {
public:
  using RecordingWnd::RecordingWnd;
  std::string copied;
  HWND copiedFrom = nullptr;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    // WM_COPYDATA is handled before the recording base class sees it, so it never appears in log_.
    if (msg != WM_COPYDATA) return RecordingWnd::WindowProc(msg, wParam, lParam);
    auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    // The sender's data is valid only while the message is handled, so the bytes are copied. The
    // length comes from cbData, as the data need not end in a zero.
    copied.assign(static_cast<const char*>(data->lpData), data->cbData);
    copiedFrom = reinterpret_cast<HWND>(wParam);
    return 9;
  }
};

TEST_F(ForeignWindowsTest, MessagesFromOtherProgramsAreNumbersOnly) {
  InboxWnd w("w", &log_);
  CreateTop(w, {0, 0, 10, 10});
  CWnd edit;
  ASSERT_TRUE(edit.Create("EDIT", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 5, 5), &w, 3));
  Pump();
  log_.clear();
  // A program's own messages and the pointer-free system ones pass; messages that would carry
  // a pointer into this process, or run the window layer's own machinery, do not.
  desktop_->Sink().ForeignPosted(w.m_hWnd, 1224, 1, 2);
  desktop_->Sink().ForeignPosted(w.m_hWnd, WM_COMMAND, 6001, 0);
  desktop_->Sink().ForeignPosted(w.m_hWnd, ui::kMsgRunOnOwner, 0, 0x1234);
  desktop_->Sink().ForeignPosted(w.m_hWnd, WM_SETTEXT, 0, 0x1234);
  desktop_->Sink().ForeignPosted(w.m_hWnd, WM_DRAWITEM, 0, 0x1234);
  desktop_->Sink().ForeignPosted(edit.m_hWnd, WM_USER + 50, 0, 0x1234);
  Pump();
  // w names no messages to record, so one of the refused messages reaching it would show up here
  // as an extra entry.
  EXPECT_EQ(log_, (Log{{"w", 1224}, {"w", WM_COMMAND}}));

  HWND peer = ui::ForeignHandle(0x500001);
  const char bytes[] = "OSD text";
  // The 9 is what InboxWnd returned, so the data is delivered during the call and needs no Pump().
  EXPECT_EQ(desktop_->Sink().ForeignCopyData(w.m_hWnd, peer, {2, sizeof bytes - 1, bytes}), 9);
  EXPECT_EQ(w.copied, "OSD text");
  EXPECT_EQ(w.copiedFrom, peer);
}

TEST_F(ForeignWindowsTest, AWindowWithItsOwnListTakesOnlyThatFromTheProgramsItNames) {
  InboxWnd w("w", &log_);
  CreateTop(w, {0, 0, 10, 10});
  // An entry holds a message, an optional wParam and a program. With nullopt the wParam of 1224 is
  // not compared, while WM_COMMAND passes with 6001 and not with 6002. Once a window has such a
  // list, the list replaces the general rule.
  desktop_->RestrictForeignMessages(w.m_hWnd, {{1224, std::nullopt, "Corvane"}, {WM_COMMAND, 6001, ""}});
  Pump();
  log_.clear();
  HWND stranger = backend_->AddForeignWindow({"Other", "Other", {0, 0, 5, 5}, nullptr, 0, 99});
  struct Case {
    const char* what;
    UINT msg;
    WPARAM wParam;
    HWND sender;
    bool taken;
  };
  const Case cases[] = {
      {"listed, from the program named", 1224, 0, tool_, true},
      {"listed, naming no sender while that program runs", 1224, 0, nullptr, true},
      {"listed, from another program", 1224, 0, stranger, false},
      {"listed, naming one of our own windows as sender", 1224, 0, w.m_hWnd, false},
      {"listed with its wParam", WM_COMMAND, 6001, nullptr, true},
      {"listed, with another wParam", WM_COMMAND, 6002, nullptr, false},
      {"not listed, though the general rule would pass it", 1325, 0, tool_, false},
      {"not listed: a close request", WM_CLOSE, 0, tool_, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing for each case makes the size below count that case alone.
    log_.clear();
    // The result already tells whether the message was queued; the log after Pump() confirms that
    // the window got it or did not.
    EXPECT_EQ(desktop_->Sink().ForeignPosted(w.m_hWnd, c.msg, c.wParam, 0, c.sender), c.taken);
    Pump();
    EXPECT_EQ(log_.size(), c.taken ? 1u : 0u);
  }
  // Without the program running, a post naming no sender is not taken from it.
  backend_->RemoveForeignWindow(tool_);
  EXPECT_FALSE(desktop_->Sink().ForeignPosted(w.m_hWnd, 1224, 0, 0));
}

TEST_F(ForeignWindowsTest, AFloodIsCutAtTheQueuesLimitWithRoomLeftForTheProcessItself) {
  InboxWnd w("w", &log_);
  CreateTop(w, {0, 0, 10, 10});
  Pump();
  log_.clear();
  constexpr UINT kFlood = WM_USER + 1, kOwn = WM_USER + 2;
  std::size_t taken = 0;
  // Nothing is pumped inside the loop, so the queue only fills, and the count runs past the whole
  // limit to be sure of meeting the smaller foreign one.
  for (std::size_t i = 0; i < ui::MessageQueue::kPostLimit + 5000; ++i) {
    taken += desktop_->Sink().ForeignPosted(w.m_hWnd, kFlood, 0, 0) ? 1 : 0;
  }
  EXPECT_EQ(taken, ui::MessageQueue::kForeignPostLimit);
  // The process's own posts still find room, up to the whole limit.
  std::size_t own = 0;
  while (w.PostMessage(kOwn) && own < ui::MessageQueue::kPostLimit) ++own;
  // The own posts get exactly what the flood could not take. The bound in the loop above ends it
  // even if PostMessage never refused.
  EXPECT_EQ(own, ui::MessageQueue::kPostLimit - ui::MessageQueue::kForeignPostLimit);
  Pump();
  EXPECT_EQ(log_.size(), ui::MessageQueue::kPostLimit);
  // Messages are handled in the order they were posted, so an own one comes last.
  EXPECT_EQ(log_.back().message, kOwn);
  // Once handled, there is room again.
  EXPECT_TRUE(desktop_->Sink().ForeignPosted(w.m_hWnd, kFlood, 0, 0));
}

TEST_F(ForeignWindowsTest, ForegroundWindowIsOursOrAnotherPrograms) {
  RecordingWnd w("w", &log_, {WM_ACTIVATE});
  CreateTop(w, {0, 0, 10, 10});
  EXPECT_EQ(::GetForegroundWindow(), w.m_hWnd);
  log_.clear();
  // The log is compared without a Pump(), so our window has to be deactivated before this call
  // returns.
  EXPECT_TRUE(::SetForegroundWindow(tool_));
  EXPECT_EQ(::GetForegroundWindow(), tool_);
  EXPECT_EQ(log_, (Log{{"w", WM_ACTIVATE}}));  // ours is no longer active
  EXPECT_EQ(CWnd::GetActiveWindow(), nullptr);
}

class TrayOwner : public CWnd {
public:
  std::vector<std::pair<WPARAM, LPARAM>> notes;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    // The number must equal the uCallbackMessage the icon is registered with. wParam then brings
    // the icon's id and lParam the mouse message.
    if (msg == 1036) notes.emplace_back(wParam, lParam);
    return CWnd::WindowProc(msg, wParam, lParam);
  }
};

TEST_F(UiTest, TrayIconIsAddedChangedClickedAndRemoved) {
  TrayOwner owner;
  ASSERT_TRUE(owner.CreateEx(0, "", "Monitor", WS_POPUP, CRect(100, 100, 200, 200), nullptr, 0));
  auto icon = std::make_shared<gdi::Surface>(16, 16);
  NOTIFYICONDATA nid;
  nid.hWnd = owner.m_hWnd;
  nid.uID = 102;
  nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  nid.uCallbackMessage = 1036;
  nid.hIcon = icon;
  std::snprintf(nid.szTip, sizeof nid.szTip, "%s", "mouse");
  ASSERT_TRUE(::Shell_NotifyIcon(NIM_ADD, &nid));
  EXPECT_FALSE(::Shell_NotifyIcon(NIM_ADD, &nid));  // one icon per owner and id

  NOTIFYICONDATA tip;
  tip.hWnd = owner.m_hWnd;
  tip.uID = 102;
  // uFlags tells which fields count. Only the tip is named, so the icon and callback message left
  // unset in this structure must not overwrite the stored ones.
  tip.uFlags = NIF_TIP;
  std::snprintf(tip.szTip, sizeof tip.szTip, "%s", "mouse 2");
  ASSERT_TRUE(::Shell_NotifyIcon(NIM_MODIFY, &tip));
  auto& host = backend_->TrayHost();
  ASSERT_EQ(host.Icons().size(), 1u);
  EXPECT_EQ(host.Icons()[0].tip, "mouse 2");
  EXPECT_EQ(host.Icons()[0].icon, icon);  // what the change did not name stays
  EXPECT_EQ(host.Icons()[0].callbackMessage, 1036u);

  for (UINT mouse : {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN})
    EXPECT_TRUE(host.Click(owner.m_hWnd, 102, mouse));
  // 513, 515 and 516 are the values of the three mouse messages, in the order they were clicked.
  EXPECT_EQ(owner.notes, (std::vector<std::pair<WPARAM, LPARAM>>{{102, 513}, {102, 515}, {102, 516}}));

  // The owner and id alone pick the icon to delete, so the structure of the change serves again.
  ASSERT_TRUE(::Shell_NotifyIcon(NIM_DELETE, &tip));
  EXPECT_TRUE(host.Icons().empty());
  EXPECT_FALSE(::Shell_NotifyIcon(NIM_MODIFY, &tip));
}

}  // namespace
