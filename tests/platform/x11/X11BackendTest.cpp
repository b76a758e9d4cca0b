// The X11 backend on a private Xvfb, with real programs that no one here wrote beside our
// windows: xdotool clicks, xev reads keys, trayer holds tray icons. Each test starts its own
// server (and window manager or tray where it needs one).

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/gdi/Region.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/ForeignWindow.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/TrayIcon.h"
#include "platform/ui/WindowQuery.h"
#include "platform/ui/Wnd.h"
#include "platform/x11/Session.h"
#include "platform/x11/TrayHost.h"
#include "platform/x11/X11Backend.h"
#include "platform/x11/XSupport.h"
#include "platform/x11/XTestDriver.h"
#include "tests/platform/x11/GotMessage.h"
#include "tests/platform/x11/XServer.h"
// Xlib's macros after the window layer's names.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <signal.h>

namespace {

using xtest::XServer;

using xtest::Got;

// Paints itself in one colour and notes the input messages it gets.
class NotingWnd : public CWnd {
public:
  // The log is borrowed, not owned, and several windows may share one; the name tells their
  // entries apart.
  NotingWnd(std::string name, std::vector<Got>* log, COLORREF color = RGB(200, 30, 30))
      : name_(std::move(name)), log_(log), color_(color) {}
  // Logged messages still go on to CWnd. WM_COPYDATA ends here with a fixed answer, which the
  // sending process can check.
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    // Mouse moves are left out, so tests that count entries see only buttons, wheel, keys and the
    // private range below WM_APP.
    bool input = (msg >= WM_MOUSEMOVE + 1 && msg <= WM_MOUSEHWHEEL) || msg == WM_KEYDOWN || msg == WM_KEYUP ||
                 msg == WM_CHAR || msg == WM_SYSKEYDOWN || msg == WM_COPYDATA || (msg >= WM_USER && msg < WM_APP);
    // WM_COPYDATA is kept out of the log: its lParam is a pointer that means something only during
    // the call.
    if (input && msg != WM_COPYDATA) log_->push_back({name_, msg, wParam, lParam});
    if (msg == WM_COPYDATA) {
      auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      // Copied with its length, as the sender's data lasts only for this call and may contain zero
      // bytes.
      copied.assign(static_cast<const char*>(cds->lpData), cds->cbData);
      copiedTag = cds->dwData;
      copiedFrom = reinterpret_cast<HWND>(wParam);
      copiedFromClass = ::GetClassName(copiedFrom);  // while the sender still waits
      return 4242;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
  }
  void OnPaint() override {
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(&r, color_);
  }
  // Reports the background as done, so OnPaint alone puts colour on the window.
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  std::string copied;
  ULONG_PTR copiedTag = 0;
  HWND copiedFrom = nullptr;
  std::string copiedFromClass;

private:
  std::string name_;
  std::vector<Got>* log_;
  COLORREF color_;
};

class X11Test : public ::testing::Test {
protected:
  // A skip leaves desktop_ null, which TearDown and Settle have to cope with. The raw backend_
  // pointer is taken before ownership moves to the desktop.
  void SetUp() override {
    if (!server_.Running()) GTEST_SKIP() << "Xvfb is not installed";
    auto backend = x11::X11Backend::Open(server_.Name().c_str());
    ASSERT_NE(backend, nullptr);
    backend_ = backend.get();
    desktop_ = std::make_unique<ui::Desktop>(std::move(backend));
    driver_ = std::make_unique<x11::XTestDriver>(*backend_, desktop_->Sink());
  }
  void TearDown() override {
    // The driver was built on the backend and the desktop's sink, so it goes before the desktop
    // that owns them.
    driver_.reset();
    desktop_.reset();
  }
  // Lets the display's events in and the window thread handle everything.
  void Settle() {
    if (!desktop_) return;
    // Sync before pumping, so that events it brings in are handled in the same call.
    backend_->Sync();
    desktop_->PumpPending();
  }
  // Passes Settle along as the step between checks. Without it a condition that depends on X
  // events or window messages could never come true, since this thread is the one that handles
  // them.
  bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return XServer::WaitFor(done, limit, [this] { Settle(); });
  }
  // A second connection, as another client of the server sees things.
  struct Connection {
    Display* dpy;
    explicit Connection(const std::string& name) : dpy(XOpenDisplay(name.c_str())) {}
    // XOpenDisplay gives null when it fails, and XCloseDisplay must not get that.
    ~Connection() {
      if (dpy) XCloseDisplay(dpy);
    }
  };
  // Returns the raw bytes of a property, read as whatever type it has, or an empty string when the
  // window lacks it. The length of 1024 counts 32-bit units, so up to 4096 bytes are read.
  std::string Text(Display* dpy, Window w, const char* atom) {
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    XGetWindowProperty(dpy, w, XInternAtom(dpy, atom, False), 0, 1024, False, AnyPropertyType, &type, &format, &items,
                       &after, &data);
    // The format is the item size in bits: 12 items of format 8 give 12 bytes, and the single
    // format 32 item of _NET_WM_PID gives the 4 bytes its test expects.
    std::string s = data ? std::string(reinterpret_cast<char*>(data), items * (format / 8)) : std::string();
    if (data) XFree(data);
    return s;
  }
  // The colour on the screen at a point, 0xRRGGBB.
  unsigned long ScreenPixel(CPoint p) {
    // Pending painting has to reach the server first, or the old picture would be read.
    Settle();
    Connection c(server_.Name());
    XImage* image = XGetImage(c.dpy, DefaultRootWindow(c.dpy), p.x, p.y, 1, 1, AllPlanes, ZPixmap);
    // A failed read gives a value above 0xFFFFFF, which no masked colour can equal, so comparisons
    // with a colour fail.
    unsigned long pixel = image ? XGetPixel(image, 0, 0) & 0xFFFFFF : 0xFFFFFFFF;
    if (image) XDestroyImage(image);
    return pixel;
  }
  bool Mapped(CWnd& w) {
    XWindowAttributes a;
    // IsViewable says more than mapped: every ancestor must be mapped as well.
    return XGetWindowAttributes(backend_->display(), backend_->XWindowOf(w.m_hWnd), &a) && a.map_state == IsViewable;
  }
  void ShowAndWait(CWnd& w) {
    // Mapping is the server's work and takes effect later, so callers that read pixels or send
    // clicks need the wait that follows.
    w.ShowWindow(SW_SHOW);
    ASSERT_TRUE(WaitFor([&] { return Mapped(w); }));
  }

  // Declared first and so destroyed last, after the desktop and the driver that talk to it.
  XServer server_;
  x11::X11Backend* backend_ = nullptr;
  std::unique_ptr<ui::Desktop> desktop_;
  std::unique_ptr<x11::XTestDriver> driver_;
  std::vector<Got> log_;
};

TEST_F(X11Test, TopLevelWindowsAreXWindowsOtherClientsCanReadEvenHidden) {
  CWnd w;
  ASSERT_TRUE(w.CreateEx(0, "MonitorClass", "监视器 Monitor", WS_POPUP, CRect(100, 120, 300, 220), nullptr, 0));
  // The second connection sees only what the server has already taken in, so the creation must be
  // through before it asks.
  Settle();
  Connection other(server_.Name());
  Window xwin = backend_->XWindowOf(w.m_hWnd);
  ASSERT_NE(xwin, 0u);
  EXPECT_EQ(Text(other.dpy, xwin, "_NET_WM_NAME"), "监视器 Monitor");
  EXPECT_EQ(Text(other.dpy, xwin, "WM_NAME"), "监视器 Monitor");
  // WM_CLASS names the program (a dock groups its windows by the class half), the window class
  // is the program's own property; a lookup by class finds it.
  XClassHint hint;
  ASSERT_TRUE(XGetClassHint(other.dpy, xwin, &hint));
  EXPECT_STREQ(hint.res_name, "test_platform_x11");
  EXPECT_STREQ(hint.res_class, "Test_platform_x11");
  XFree(hint.res_name);
  XFree(hint.res_class);
  EXPECT_EQ(Text(other.dpy, xwin, "_PLATFORM_CLASS"), "MonitorClass");
  std::string pid = Text(other.dpy, xwin, "_NET_WM_PID");
  // The size is checked before the bytes are read as a 32-bit number below.
  ASSERT_EQ(pid.size(), 4u);
  EXPECT_EQ(*reinterpret_cast<const std::uint32_t*>(pid.data()), static_cast<std::uint32_t>(getpid()));
  XWindowAttributes attrs;
  ASSERT_TRUE(XGetWindowAttributes(other.dpy, xwin, &attrs));
  // Shows that the properties above were read from a window that had not been mapped yet.
  EXPECT_EQ(attrs.map_state, IsUnmapped);

  // Renamed while hidden; the new title must be there once the window shows.
  w.SetWindowText("renamed");
  ShowAndWait(w);
  Settle();
  EXPECT_EQ(Text(other.dpy, xwin, "_NET_WM_NAME"), "renamed");
  ASSERT_TRUE(XGetWindowAttributes(other.dpy, xwin, &attrs));
  EXPECT_EQ(attrs.x, 100);
  EXPECT_EQ(attrs.y, 120);
}

TEST_F(X11Test, ShapeFollowsTheMaskAndAClickOutsideReachesTheWindowBelow) {
  if (!XServer::Installed("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  // Placed at the screen's origin, so its client coordinates equal screen coordinates.
  NotingWnd below("below", &log_, RGB(0, 0, 255));
  NotingWnd shaped("shaped", &log_, RGB(255, 0, 0));
  ASSERT_TRUE(below.CreateEx(0, "", "below", WS_POPUP, CRect(0, 0, 400, 300), nullptr, 0));
  ASSERT_TRUE(shaped.CreateEx(0, "", "shaped", WS_POPUP, CRect(50, 50, 250, 250), nullptr, 0));
  ShowAndWait(below);
  CRgn leftHalf;
  leftHalf.CreateRectRgn(0, 0, 100, 200);
  // The region is relative to the window at (50, 50) and covers screen x from 50 up to 150. So
  // (100, 100) is inside the shape, and (200, 100) is within the window's rectangle but outside
  // the shape.
  shaped.SetWindowRgn(&leftHalf, TRUE);
  ShowAndWait(shaped);
  ASSERT_TRUE(WaitFor([&] { return ScreenPixel({100, 100}) == 0xFF0000; }));
  EXPECT_EQ(ScreenPixel({200, 100}), 0x0000FFu);  // outside the shape: the window below shows

  // Inside the shape first: a click on the window below raises it above the shaped one.
  ASSERT_EQ(server_.Run({"xdotool", "mousemove", "100", "100", "click", "1"}), 0);
  ASSERT_EQ(server_.Run({"xdotool", "mousemove", "200", "100", "click", "1"}), 0);
  // Each of the two clicks logs a press and a release, so four entries mean both have arrived.
  ASSERT_TRUE(WaitFor([&] { return log_.size() >= 4; }));
  std::vector<Got> downs;
  for (const Got& g : log_) {
    if (g.message == WM_LBUTTONDOWN) downs.push_back(g);
  }
  // Client positions: (100, 100) less the shaped window's corner (50, 50) is (50, 50), while the
  // lower window gets (200, 100) unchanged.
  EXPECT_EQ(downs, (std::vector<Got>{{"shaped", WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50)},
                                     {"below", WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 100)}}));
}

TEST(XResourcesTest, XftDpiIsReadFromTheDisplaysResourceDatabase) {
  struct Case {
    const char* resources;
    // No value means the text sets no usable scale: a longer name, a wildcard, a word and zero
    // must all end there and not as a number.
    std::optional<double> dpi;
  };
  const Case cases[] = {
      {"Xft.dpi:\t192\n", 192},
      {"Xcursor.size:\t48\nXft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 144},
      {"  Xft.dpi :  120.5  \n", 120.5},
      {"Xft.dpi:\t192", 192},  // the last line without its line feed
      {"Xft.dpis:\t192\n", std::nullopt},
      {"*dpi:\t192\n", std::nullopt},
      {"Xft.dpi:\tlarge\n", std::nullopt},
      {"Xft.dpi:\t0\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resources);
    EXPECT_EQ(x11::XftDpiOf(c.resources), c.dpi);
  }
}

TEST_F(X11Test, AtScaleTwoTheWindowsPixelsAndShapeTakeTwiceTheDisplaysPixels) {
  // A second desktop on the same server, asked for scale 2 as a program's --scale would.
  driver_.reset();
  // The old desktop owns the backend that backend_ points to, so the pointer is stale from here
  // until it is set again below.
  desktop_.reset();
  auto backend = x11::X11Backend::Open(server_.Name().c_str());
  ASSERT_NE(backend, nullptr);
  // Asked for before the desktop is built on this backend, as the desktop's size is checked in
  // logical pixels right after.
  backend->RequestScale(2);
  backend_ = backend.get();
  desktop_ = std::make_unique<ui::Desktop>(std::move(backend));
  // At scale 2 this stands for a display of 1280 by 800 pixels.
  EXPECT_EQ(desktop_->ScreenSize(), CSize(640, 400));
  NotingWnd shaped("shaped", &log_, RGB(255, 0, 0));
  ASSERT_TRUE(shaped.CreateEx(0, "", "shaped", WS_POPUP, CRect(50, 50, 250, 250), nullptr, 0));
  CRgn leftHalf;
  leftHalf.CreateRectRgn(0, 0, 100, 200);
  shaped.SetWindowRgn(&leftHalf, TRUE);
  ShowAndWait(shaped);
  XWindowAttributes attrs;
  ASSERT_TRUE(XGetWindowAttributes(backend_->display(), backend_->XWindowOf(shaped.m_hWnd), &attrs));
  // The server's view: each edge doubled, 50 to 100 and 250 to 500.
  EXPECT_EQ(CRect(CPoint(attrs.x, attrs.y), CSize(attrs.width, attrs.height)), CRect(100, 100, 500, 500));
  ASSERT_TRUE(WaitFor([&] { return ScreenPixel({101, 101}) == 0xFF0000; }));
  // The shape ends at logical x 50 + 100 = 150 and y 50 + 200 = 250, which is 300 and 500 on the
  // display. Both ends are exclusive, so (299, 499) is the last pixel inside and x = 300 the first
  // outside.
  EXPECT_EQ(ScreenPixel({299, 499}), 0xFF0000u) << "the last pixel inside the shape";
  EXPECT_EQ(ScreenPixel({300, 200}), 0u) << "outside the shape: the root shows";
  CRect r;
  shaped.GetWindowRect(&r);
  EXPECT_EQ(r, CRect(50, 50, 250, 250)) << "the window layer keeps logical pixels";
}

TEST_F(X11Test, InputInjectedThroughXTestReachesAnotherClientAsItsKeysymsAndButtons) {
  if (!XServer::Installed("xev")) GTEST_SKIP() << "xev is not installed";
  int out = -1;
  // stdbuf -oL makes xev write line by line. Into a pipe it would otherwise hold its output back
  // in a large buffer, and the waits below would see nothing.
  ASSERT_GT(server_.Start(
                {"stdbuf", "-oL", "xev", "-event", "keyboard", "-event", "mouse", "-geometry", "200x100+10+10"}, &out),
            0);
  HWND xev = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (xev = ::FindWindow(nullptr, "Event Tester")) != nullptr; }));
  CRect r;
  ASSERT_TRUE(WaitFor([&] { return ::GetWindowRect(xev, &r) && (::GetWindowStyle(xev) & WS_VISIBLE); }));
  // Injected keys go to the window with the focus, so xev has to be in front before the first
  // case.
  ASSERT_TRUE(::SetForegroundWindow(xev));
  ASSERT_TRUE(WaitFor([&] { return ::GetForegroundWindow() == xev; }));

  auto injector = backend_->MakeInjector();
  using input::InjectedButton;
  struct Case {
    std::function<void(input::InputInjector&)> inject;
    // Looked for as a substring. The closing bracket or comma keeps a longer number or name from
    // matching.
    const char* seen;  // as xev prints it
  };
  auto key = [](std::vector<std::pair<std::uint16_t, bool>> keys) {
    // Captured by value, since the table's functions run after this lambda's argument is gone.
    return [keys](input::InputInjector& i) {
      for (auto [vk, down] : keys) i.VirtualKey(vk, down);
    };
  };
  auto click = [](InjectedButton b) {
    return [b](input::InputInjector& i) {
      i.Button(b, true);
      i.Button(b, false);
    };
  };
  // The order matters: the cursor move puts the pointer at (60, 70), inside the xev window placed
  // at (10, 10) with size 200 by 100, and the button and wheel cases after it need the pointer
  // there. X reports wheel steps as buttons: 4 and 5 for up and down, 6 and 7 for left and right.
  const Case cases[] = {
      {key({{'A', true}, {'A', false}}), "keysym 0x61, a)"},
      {key({{0x10, true}, {'2', true}, {'2', false}, {0x10, false}}), "keysym 0x40, at)"},
      {key({{0x24, true}, {0x24, false}}), "keysym 0xff50, Home)"},
      {key({{0x70, true}, {0x70, false}}), "keysym 0xffbe, F1)"},
      {[](input::InputInjector& i) { i.MoveCursor(60, 70); }, "root:(60,70)"},
      {click(InjectedButton::kExtra1), "button 8,"},
      {click(InjectedButton::kExtra2), "button 9,"},
      {click(InjectedButton::kMiddle), "button 2,"},
      {[](input::InputInjector& i) { i.Wheel(1, false); }, "button 4,"},
      {[](input::InputInjector& i) { i.Wheel(-1, false); }, "button 5,"},
      {[](input::InputInjector& i) { i.Wheel(-1, true); }, "button 6,"},
      {[](input::InputInjector& i) { i.Wheel(1, true); }, "button 7,"},
  };
  std::string seen;
  for (const Case& c : cases) {
    c.inject(*injector);
    EXPECT_TRUE(WaitFor([&] {
      // The output may arrive in pieces, so it is gathered over all polls and cases; a single read
      // could split the text looked for.
      seen += xtest::ReadAvailable(out);
      return seen.find(c.seen) != std::string::npos;
    })) << c.seen;
  }
}

TEST_F(X11Test, AnInjectedKeyHeldDownDoesNotRepeatByItselfAndKeepsTheUsersRepeat) {
  if (!XServer::Installed("xev")) GTEST_SKIP() << "xev is not installed";
  int out = -1;
  ASSERT_GT(server_.Start({"stdbuf", "-oL", "xev", "-event", "keyboard", "-geometry", "200x100+10+10"}, &out), 0);
  HWND xev = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (xev = ::FindWindow(nullptr, "Event Tester")) != nullptr; }));
  ASSERT_TRUE(WaitFor([&] { return ::GetWindowStyle(xev) & WS_VISIBLE; }));
  ASSERT_TRUE(::SetForegroundWindow(xev));
  ASSERT_TRUE(WaitFor([&] { return ::GetForegroundWindow() == xev; }));

  auto injector = backend_->MakeInjector();
  injector->VirtualKey('A', true);
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // past the server's repeat delay
  injector->VirtualKey('A', false);
  std::string seen;
  // xev prints events in order, so once the release is there, every press before it has been
  // printed too.
  ASSERT_TRUE(WaitFor([&] {
    seen += xtest::ReadAvailable(out);
    return seen.find("KeyRelease") != std::string::npos;
  }));
  // A little more time, so that a surplus event printed late is still counted.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  seen += xtest::ReadAvailable(out);
  auto count = [&](const std::string& what) {
    int n = 0;
    for (auto at = seen.find(what); at != std::string::npos; at = seen.find(what, at + 1)) ++n;
    return n;
  };
  // A server repeat during the hold would have added further press and release pairs.
  EXPECT_EQ(count("KeyPress event"), 1) << seen;
  EXPECT_EQ(count("KeyRelease event"), 1) << seen;

  // The key repeats again for the user once it is let go.
  Connection c(server_.Name());
  XKeyboardState state;
  XGetKeyboardControl(c.dpy, &state);
  const KeyCode a = XKeysymToKeycode(c.dpy, XK_a);
  // The server's per-key repeat flags form a bit array indexed by key code: code 38 would be byte
  // 4, bit 6.
  EXPECT_TRUE(state.auto_repeats[a / 8] & (1 << (a % 8)));
}

TEST_F(X11Test, TrayIconDocksInTheTrayEvenOneStartedLaterAndClicksReachTheOwner) {
  if (!XServer::Installed("trayer") || !XServer::Installed("xdotool")) GTEST_SKIP() << "trayer or xdotool missing";
  NotingWnd owner("owner", &log_);
  ASSERT_TRUE(owner.CreateEx(0, "", "Monitor", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  auto icon = std::make_shared<gdi::Surface>(16, 16);
  // Opaque green. On the screen only the lower 24 bits remain, hence the 0x00C000 awaited below.
  icon->Fill(0xFF00C000);
  NOTIFYICONDATA nid;
  nid.hWnd = owner.m_hWnd;
  nid.uID = 102;
  nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  nid.uCallbackMessage = 1036;
  nid.hIcon = icon;
  std::snprintf(nid.szTip, sizeof nid.szTip, "mouse");
  // Has to succeed although no tray is running; the icon is kept until one appears.
  ASSERT_TRUE(::Shell_NotifyIcon(NIM_ADD, &nid));
  x11::TrayHost& tray = backend_->XTray();
  Settle();
  EXPECT_FALSE(tray.Shown(owner.m_hWnd, 102));  // no tray yet
  ASSERT_TRUE(server_.StartTray());
  // The tray came after NIM_ADD, and the icon must dock without being added again.
  ASSERT_TRUE(WaitFor([&] { return tray.Shown(owner.m_hWnd, 102); }));

  Window iconWindow = tray.IconWindow(owner.m_hWnd, 102);
  XWindowAttributes a;
  // The tray decides the icon's size, so its centre is worked out only once the window is viewable
  // and has a real width.
  ASSERT_TRUE(WaitFor([&] {
    return XGetWindowAttributes(backend_->display(), iconWindow, &a) && a.map_state == IsViewable && a.width > 4;
  }));
  int x, y;
  Window child;
  // Turns the icon's centre into screen coordinates, used both for reading the pixel and for the
  // clicks.
  XTranslateCoordinates(backend_->display(), iconWindow, backend_->root(), a.width / 2, a.height / 2, &x, &y, &child);
  EXPECT_TRUE(WaitFor([&] { return ScreenPixel({x, y}) == 0x00C000; }));  // the icon's own colour
  // Drawn at several sizes, the icon shows the picture drawn nearest the tray's size (here the
  // larger one, scaled down), not the one given first scaled up.
  ASSERT_GT(a.width, 8);
  auto small = std::make_shared<gdi::Surface>(8, 8);
  small->Fill(0xFFC00000);
  auto large = std::make_shared<gdi::Surface>(64, 64);
  large->Fill(0xFF0000C0);
  // Only the picture is replaced. The callback message from NIM_ADD must stay, as the clicks below
  // still arrive as 1036.
  nid.uFlags = NIF_ICON;
  nid.hIcon = small;
  nid.hIconSizes = {large};
  ASSERT_TRUE(::Shell_NotifyIcon(NIM_MODIFY, &nid));
  EXPECT_TRUE(WaitFor([&] { return ScreenPixel({x, y}) == 0x0000C0; }));
  ASSERT_EQ(server_.Run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "3"}), 0);
  // Two left clicks 60 ms apart, close enough to count as a double click.
  ASSERT_EQ(server_.Run({"xdotool", "click", "--repeat", "2", "--delay", "60", "1"}), 0);
  std::vector<LPARAM> notes;
  ASSERT_TRUE(WaitFor([&] {
    // Rebuilt on each poll, because the whole log is gone through again.
    notes.clear();
    for (const Got& g : log_) {
      if (g.message == 1036 && g.wParam == 102) notes.push_back(g.lParam);
    }
    return notes.size() >= 6;
  }));
  // The second left press comes as WM_LBUTTONDBLCLK in place of another WM_LBUTTONDOWN, and its
  // release follows as usual.
  EXPECT_EQ(notes, (std::vector<LPARAM>{WM_RBUTTONDOWN, WM_RBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                                        WM_LBUTTONUP}));
  ASSERT_TRUE(::Shell_NotifyIcon(NIM_DELETE, &nid));
}

TEST_F(X11Test, AnotherProcessFindsAHiddenWindowAndItsMessagesArriveIntact) {
  NotingWnd target("target", &log_);
  ASSERT_TRUE(target.CreateEx(0, "TargetClass", "Peer Target", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  Settle();
  int out = -1;
  pid_t peer = server_.Start({PEER_PROGRAM, "send", "Peer Target"}, &out);
  ASSERT_GT(peer, 0);
  std::string printed;
  // The peer blocks in its send until this window answers, so the pumping done by this wait is
  // what lets it go on.
  ASSERT_TRUE(WaitFor([&] {
    printed += xtest::ReadAvailable(out);
    // The peer prints its one line after it has the answer, so both the post and the copied data
    // have been handled by then.
    return printed.find('\n') != std::string::npos;
  }));
  ASSERT_FALSE(log_.empty());
  // The post was made before the send, and its negative lParam must cross the process border with
  // its sign.
  EXPECT_EQ(log_.front(), (Got{"target", 1224, 7, -3}));
  std::string expected;
  // The same formula as in the peer. The values wrap at 256 (i = 37 gives 260, stored as 4), and i
  // = 73 gives 512, a zero byte, so data cut off at a zero would show.
  for (int i = 0; i < 151; ++i) expected.push_back(static_cast<char>(i * 7 + 1));
  EXPECT_EQ(target.copied, expected);
  EXPECT_EQ(target.copiedTag, 0xC0DEu);
  // The sender's handle must stand for a window of another process here, not for one of our own.
  EXPECT_TRUE(ui::IsForeign(target.copiedFrom));
  EXPECT_EQ(target.copiedFromClass, "PeerClass");
  EXPECT_EQ(printed, "answer 4242\n");
}

TEST_F(X11Test, MessagesToAnotherProcessAndItsAnswerComeBack) {
  int out = -1;
  pid_t peer = server_.Start({PEER_PROGRAM, "echo", "Echo Peer"}, &out);
  ASSERT_GT(peer, 0);
  HWND echo = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (echo = ::FindWindow("PeerClass", "Echo Peer")) != nullptr; }));
  DWORD pid = 0;
  ::GetWindowThreadProcessId(echo, &pid);
  EXPECT_EQ(pid, static_cast<DWORD>(peer));
  NotingWnd self("self", &log_);
  ASSERT_TRUE(self.CreateEx(0, "", "self", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  // 151 bytes of 'x', which is 120, so the peer's sum has to be 18120.
  const std::string text(151, 'x');
  COPYDATASTRUCT cds{3, static_cast<DWORD>(text.size()), text.data()};
  EXPECT_EQ(::SendMessage(echo, WM_COPYDATA, reinterpret_cast<WPARAM>(self.m_hWnd), reinterpret_cast<LPARAM>(&cds)),
            151 * 'x');
  // An all-ones 32-bit wParam and a negative lParam: the peer's line shows whether the first
  // stayed unsigned and the second kept its sign.
  EXPECT_TRUE(::PostMessage(echo, 1255, 0xFFFFFFFFu, -2));
  std::string printed;
  ASSERT_TRUE(WaitFor([&] {
    printed += xtest::ReadAvailable(out);
    return printed.find("posted") != std::string::npos;
  }));
  EXPECT_NE(printed.find("posted 1255 4294967295 -2\n"), std::string::npos) << printed;
  // Closing destroys the peer's window, whose PostNcDestroy posts the quit that ends its loop.
  EXPECT_TRUE(::PostMessage(echo, WM_CLOSE, 0, 0));
  ASSERT_TRUE(WaitFor([&] { return ::FindWindow("PeerClass", "Echo Peer") == nullptr; }));
}

TEST_F(X11Test, TheProcessOfAWindowWithoutItsPidPropertyIsTheServersClient) {
  // A plain X program: its toolkit sets no _NET_WM_PID.
  if (!XServer::Installed("xmessage")) GTEST_SKIP() << "xmessage is not installed";
  const pid_t plain = server_.Start({"xmessage", "-title", "Plain Program", "hello"});
  ASSERT_GT(plain, 0);
  HWND window = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (window = ::FindWindow(nullptr, "Plain Program")) != nullptr; }));
  // A precondition: the property really is missing, so the process id below must come from
  // somewhere else.
  EXPECT_EQ(Text(backend_->display(), ui::ForeignId(window), "_NET_WM_PID"), "");
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  EXPECT_EQ(pid, static_cast<DWORD>(plain));
}

TEST_F(X11Test, APeerThatDiesWhileWeWaitForItsAnswerDoesNotHoldUsUp) {
  int out = -1;
  pid_t peer = server_.Start({PEER_PROGRAM, "hang", "Hanging Peer"}, &out);
  ASSERT_GT(peer, 0);
  HWND hanging = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (hanging = ::FindWindow(nullptr, "Hanging Peer")) != nullptr; }));
  std::atomic<bool> killed{false};
  std::thread killer([&] {
    // It is killed while we wait for its answer; its window goes with its connection.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // SIGKILL cannot be caught, so the peer has no chance to answer or to take its window down
    // itself.
    kill(peer, SIGKILL);
    killed = true;
  });
  const char byte = 1;
  COPYDATASTRUCT cds{0, 1, &byte};
  auto start = std::chrono::steady_clock::now();
  // The peer stopped handling messages after printing "ready", so only its death or the time limit
  // can end this call.
  LRESULT answer = ::SendMessage(hanging, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
  auto waited = std::chrono::steady_clock::now() - start;
  killer.join();
  EXPECT_EQ(answer, 0);
  EXPECT_TRUE(killed);
  // It ended when the peer went, not after the five seconds an answer may take.
  EXPECT_LT(waited, std::chrono::seconds(4));
}

}  // namespace

namespace {

// Under a real window manager (openbox).
class X11WindowManagerTest : public X11Test {
protected:
  void SetUp() override {
    X11Test::SetUp();
    // A skip or a fatal failure in the base SetUp returns only from that function, so it must be
    // asked for here before going on without a desktop.
    if (IsSkipped() || HasFatalFailure()) return;
    if (!server_.StartWindowManager()) GTEST_SKIP() << "openbox is not installed";
    if (!XServer::Installed("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  }
};

// Answers HTCAPTION over its whole client area, as a skinned window does.
class SkinWnd : public NotingWnd {
public:
  using NotingWnd::NotingWnd;
  LRESULT OnNcHitTest(CPoint p) override {
    LRESULT hit = CWnd::OnNcHitTest(p);
    // Only client hits are changed; other results of CWnd's test pass through.
    return hit == HTCLIENT ? LRESULT(HTCAPTION) : hit;
  }
  void OnNcLButtonDown(UINT hit, CPoint screen) override {
    // Set before the base handler runs, so the test can see the press even while that handler is
    // still busy with the drag.
    pressedOnCaption = true;
    NotingWnd::OnNcLButtonDown(hit, screen);
  }
  bool pressedOnCaption = false;
};

TEST_F(X11WindowManagerTest, TheWindowManagerMovesAWindowDraggedByItsSkin) {
  SkinWnd skin("skin", &log_);
  ASSERT_TRUE(skin.CreateEx(0, "", "skin", WS_POPUP, CRect(300, 200, 500, 350), nullptr, 0));
  ShowAndWait(skin);
  CRect before;
  // The starting place is taken only when the window reports its full width of 500 - 300 = 200,
  // since the later positions are measured from it.
  ASSERT_TRUE(WaitFor([&] {
    skin.GetWindowRect(&before);
    return before.Width() == 200;
  }));
  CPoint grab(before.left + 50, before.top + 50);
  // Pressed without a release: the button stays down through all the moves until the mouseup
  // below.
  ASSERT_EQ(server_.Run({"xdotool", "mousemove", std::to_string(grab.x), std::to_string(grab.y), "mousedown", "1"}), 0);
  ASSERT_TRUE(WaitFor([&] { return skin.pressedOnCaption; }));
  // The window manager handles its requests in order: once it has answered one sent after
  // the move, it has taken the move up (and the pointer) too.
  Connection other(server_.Name());
  // A window that is never shown, used only to hold the window manager's answer. The request goes
  // out on the backend's own connection, which keeps it behind the move request sent there.
  Window probe = XCreateSimpleWindow(backend_->display(), backend_->root(), 0, 0, 1, 1, 0, 0, 0);
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = probe;
  request.xclient.message_type = XInternAtom(backend_->display(), "_NET_REQUEST_FRAME_EXTENTS", False);
  request.xclient.format = 32;
  // Sent to the root with the substructure masks, which is how a client message reaches the window
  // manager.
  XSendEvent(backend_->display(), backend_->root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
  XFlush(backend_->display());
  // The answer is a property set on the probe, so its appearing marks the request as handled.
  ASSERT_TRUE(WaitFor([&] { return !Text(other.dpy, probe, "_NET_FRAME_EXTENTS").empty(); }));
  XDestroyWindow(backend_->display(), probe);
  for (int step = 1; step <= 4; ++step) {
    ASSERT_EQ(
        server_.Run({"xdotool", "mousemove", std::to_string(grab.x + 15 * step), std::to_string(grab.y + 10 * step)}),
        0);
    Settle();
  }
  ASSERT_EQ(server_.Run({"xdotool", "mouseup", "1"}), 0);
  CRect after;
  EXPECT_TRUE(WaitFor([&] {
    skin.GetWindowRect(&after);
    // Four steps of (15, 10) add up to (60, 40).
    return after.TopLeft() == CPoint(before.left + 60, before.top + 40);
  })) << after.left
      << "," << after.top;
  // The button's release went to the window manager: for us it is up again.
  EXPECT_FALSE(desktop_->Input().KeyDown(VK_LBUTTON));
}

TEST_F(X11WindowManagerTest, CloseRequestsAndFocusComeFromTheWindowManager) {
  if (!XServer::Installed("xev")) GTEST_SKIP() << "xev is not installed";
  struct ActivationLog : NotingWnd {
    using NotingWnd::NotingWnd;
    std::vector<UINT> states;
    void OnActivate(UINT state, CWnd* other, BOOL minimized) override {
      states.push_back(state);
      CWnd::OnActivate(state, other, minimized);
    }
  } w("w", &log_);
  ASSERT_TRUE(w.CreateEx(0, "", "closable", WS_POPUP | WS_SYSMENU, CRect(100, 100, 300, 200), nullptr, 0));
  ShowAndWait(w);
  ASSERT_TRUE(WaitFor([&] { return ::GetForegroundWindow() == w.m_hWnd; }));

  ASSERT_GT(server_.Start({"xev", "-event", "keyboard", "-geometry", "200x100+500+400"}), 0);
  HWND xev = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (xev = ::FindWindow(nullptr, "Event Tester")) != nullptr; }));
  ASSERT_TRUE(WaitFor([&] { return ::GetForegroundWindow() == xev; }));  // a new window takes the focus
  // With another program's window in front, none of ours may count as active.
  ASSERT_TRUE(WaitFor([&] { return CWnd::GetActiveWindow() == nullptr; }));
  w.states.clear();
  ASSERT_TRUE(w.SetForegroundWindow());
  ASSERT_TRUE(WaitFor([&] { return ::GetForegroundWindow() == w.m_hWnd; }));
  EXPECT_EQ(CWnd::GetActiveWindow(), &w);

  // The window manager's close: WM_DELETE_WINDOW, which the window handles as its close.
  Connection other(server_.Name());
  XEvent e{};
  e.xclient.type = ClientMessage;
  // The message goes to the root window; this field tells the window manager which window to
  // close.
  e.xclient.window = backend_->XWindowOf(w.m_hWnd);
  e.xclient.message_type = XInternAtom(other.dpy, "_NET_CLOSE_WINDOW", False);
  e.xclient.format = 32;
  e.xclient.data.l[1] = 2;
  XSendEvent(other.dpy, DefaultRootWindow(other.dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(other.dpy);
  // Copied first, as the close destroys the window and the check asks about the old handle.
  HWND handle = w.m_hWnd;
  EXPECT_TRUE(WaitFor([&] { return !::IsWindow(handle); }));
}

}  // namespace

namespace {

// Whatever writes to the connection may read the events that came meanwhile into the client's
// queue, where poll() on the descriptor no longer sees them: the loop must handle them before
// it sleeps, not when the next event happens to come.
TEST_F(X11Test, EventsAlreadyReadOffTheConnectionAreHandledBeforeTheLoopSleeps) {
  NotingWnd w("w", &log_);
  ASSERT_TRUE(w.CreateEx(0, "", "target", WS_POPUP, CRect(100, 100, 300, 200), nullptr, 0));
  ShowAndWait(w);
  Settle();
  Connection other(server_.Name());
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = backend_->XWindowOf(w.m_hWnd);
  e.xclient.message_type = XInternAtom(other.dpy, "_PLATFORM_MESSAGE", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = WM_USER + 7;
  // With an empty event mask the server sends the event to the client that created the window,
  // here our backend.
  XSendEvent(other.dpy, e.xclient.window, False, 0, &e);
  // Makes sure the server has the event before our own connection syncs; otherwise that sync might
  // come back without it.
  XSync(other.dpy, False);
  XSync(backend_->display(), False);  // reads the message into our queue, unhandled
  // QueuedAlready counts without reading from the connection, so this proves that the event is in
  // the client's queue already.
  ASSERT_GT(XEventsQueued(backend_->display(), QueuedAlready), 0);

  // Nothing else will come: only a late wake-up from here would end a wait that sleeps.
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  std::atomic<bool> wokenLate{false};
  const DWORD thread = ui::GetCurrentThreadId();
  // Ends a wait that wrongly sleeps: after 10 seconds it notes the fact and posts a message to
  // this thread, so the test fails instead of hanging.
  std::thread watchdog([&] {
    std::unique_lock lock(m);
    if (cv.wait_for(lock, std::chrono::seconds(10), [&] { return done; })) return;
    wokenLate = true;
    ::PostThreadMessage(thread, WM_NULL, 0, 0);
  });
  // A wake-up left from before may end the first wait; the next ones must not sleep either.
  for (int i = 0; i < 3 && !wokenLate; ++i) desktop_->WaitForWork(false);
  {
    // Set under the lock, so the watchdog cannot miss it between checking the predicate and going
    // to sleep.
    std::lock_guard lock(m);
    done = true;
  }
  cv.notify_all();
  watchdog.join();
  EXPECT_FALSE(wokenLate);
  desktop_->PumpPending();
  // The first data field became the message number; the fields left at zero became wParam and
  // lParam.
  EXPECT_EQ(log_, (std::vector<Got>{{"w", WM_USER + 7, 0, 0}}));
}

TEST_F(X11Test, AltSpaceOpensTheSystemMenuAsAPopupThatHoldsThePointer) {
  NotingWnd w("w", &log_);
  ASSERT_TRUE(w.CreateEx(0, "", "with menu", WS_POPUP | WS_SYSMENU, CRect(100, 100, 300, 200), nullptr, 0));
  ShowAndWait(w);
  driver_->MoveTo({150, 150});
  bool menuSeen = false, popupWindow = false, pointerHeld = false;
  Connection other(server_.Name());
  // The checks have to be made while the menu is open, so they sit in the idle hook, which ends by
  // sending Esc to close it.
  desktop_->SetIdleHook([&] {
    // Once the menu has been examined the hook does nothing more, so Esc is sent only once.
    if (menuSeen) return false;
    for (HWND h : desktop_->Tree().TopLevels()) {
      if (::GetClassName(h) != ui::kMenuClass || !desktop_->Tree().IsVisible(h)) continue;
      XWindowAttributes a;
      // Visible to the desktop does not yet mean shown by the server. In that case the hook leaves
      // and looks again next time.
      if (!XGetWindowAttributes(backend_->display(), backend_->XWindowOf(h), &a) || a.map_state != IsViewable)
        return false;
      menuSeen = true;
      // Override-redirect is the X mark of a popup that the window manager leaves alone.
      popupWindow = a.override_redirect;
      // Another client tries to take the pointer. AlreadyGrabbed can only mean that someone else
      // holds it.
      int grab = XGrabPointer(other.dpy, DefaultRootWindow(other.dpy), False, 0, GrabModeAsync, GrabModeAsync, None,
                              None, CurrentTime);
      pointerHeld = grab == AlreadyGrabbed;
      // If the attempt succeeds it is undone at once, so that the test itself does not keep the
      // pointer from the menu.
      if (grab == GrabSuccess) XUngrabPointer(other.dpy, CurrentTime);
      XSync(other.dpy, False);
      driver_->KeyDown(VK_ESCAPE);
      driver_->KeyUp(VK_ESCAPE);
      return true;
    }
    return false;
  });
  driver_->SetPumpAfterInput(false);
  driver_->KeyDown(VK_MENU);
  driver_->KeyDown(VK_SPACE);
  ASSERT_TRUE(WaitFor([&] { return menuSeen; }));
  driver_->KeyUp(VK_SPACE);
  driver_->KeyUp(VK_MENU);
  // The hook refers to locals of this test, so it must be gone before they are.
  desktop_->SetIdleHook(nullptr);
  driver_->SetPumpAfterInput(true);
  EXPECT_TRUE(popupWindow);
  EXPECT_TRUE(pointerHeld);
  // Closed by Esc: the pointer is free again.
  Settle();
  int grab = XGrabPointer(other.dpy, DefaultRootWindow(other.dpy), False, 0, GrabModeAsync, GrabModeAsync, None, None,
                          CurrentTime);
  EXPECT_EQ(grab, GrabSuccess);
  XUngrabPointer(other.dpy, CurrentTime);
}

// The injector's and pointer settings' connection reads no events, but the server still
// tells it of every mapping change; they must not pile up in the process.
TEST_F(X11Test, TheSessionConnectionKeepsNoEventsItNeverReads) {
  auto session = x11::SessionDisplay::Open(server_.Name());
  unsigned char map[16];
  int buttons = 0;
  // Reads the present mapping, so that the loop below can write back the same one and leave the
  // server's buttons unchanged.
  session->With([&](Display* dpy) { buttons = XGetPointerMapping(dpy, map, sizeof map); });
  ASSERT_GE(buttons, 3);
  for (int i = 0; i < 3; ++i) {
    session->With([&](Display* dpy) {
      XSetPointerMapping(dpy, map, buttons);  // every client hears of it: MappingNotify
      // The round trip brings in the notice the server has just sent, so it would lie in the queue
      // if nothing dropped it.
      XSync(dpy, False);
    });
  }
  int queued = -1;
  // XQLength counts the events in the queue without fetching new ones.
  session->With([&](Display* dpy) { queued = XQLength(dpy); });
  EXPECT_EQ(queued, 0);
}

TEST_F(X11Test, PointerSettingsTakeEffectOnTheServer) {
  pointer::PointerDevice& pointer = backend_->Pointer();
  Connection other(server_.Name());
  struct Case {
    int speed;
    pointer::MouseAcceleration acceleration;
    int numerator, denominator, threshold;
  };
  const Case cases[] = {
      {10, {6, 10, 1}, 20, 10, 6},
      {20, {6, 10, 2}, 80, 10, 10},
      {5, {0, 0, 0}, 5, 10, 0},
  };
  for (const Case& c : cases) {
    pointer.ApplyMotion(c.speed, c.acceleration);
    // Starts at -1 so that a value never filled in cannot pass for the expected threshold of 0.
    int num = 0, den = 0, threshold = -1;
    // Asked through the other connection, so the values come from the server and not from anything
    // the backend remembers.
    XGetPointerControl(other.dpy, &num, &den, &threshold);
    // Compares ratios with one decimal, since the server may return a reduced fraction: 20/10 and
    // 2/1 both give 20, and 5/10 gives 5. The max keeps a zero denominator from dividing.
    EXPECT_EQ(num * 10 / std::max(1, den), c.numerator * 10 / c.denominator) << c.speed;
    EXPECT_EQ(threshold, c.threshold) << c.speed;
  }
  pointer.ApplyDoubleClickTime(350);  // for the tray icon's double click
  EXPECT_EQ(backend_->DoubleClickTime(), 350);
  unsigned char map[16];
  pointer.ApplyButtonsSwapped(true);
  // At least three buttons, so that map[2] has been filled in.
  ASSERT_GE(XGetPointerMapping(other.dpy, map, sizeof map), 3);
  // Swapped, the first physical button acts as button 3 and the third as button 1.
  EXPECT_EQ(map[0], 3);
  EXPECT_EQ(map[2], 1);
  pointer.ApplyButtonsSwapped(false);
  XGetPointerMapping(other.dpy, map, sizeof map);
  EXPECT_EQ(map[0], 1);
  EXPECT_EQ(map[2], 3);
}

}  // namespace
