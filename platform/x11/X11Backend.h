#pragma once
// The backend of the window layer on an X11 display. Each top-level framework window is an X
// window of the root (menus and tooltips override-redirect); its region is an XShape shape;
// painting reaches the screen straight from the window's surface with XPutImage when the
// visual takes our BGRA words as they are (no second copy of the window is kept), and through
// a converted image (over MIT-SHM where the server has it) for other visuals. Pointer,
// buttons, wheel and keys become the desktop's input; the window manager's moves, focus and
// close requests its display events. Other programs' windows are X windows found by name and
// class; the messages between programs follow README.md. Tray icons are StatusNotifierItems
// while the session bus has a watcher with a host, and dock through the freedesktop
// system-tray protocol otherwise (dbus::SessionTray decides).
//
// One Display connection, used only on the desktop's event thread (the Desktop carries every
// backend call there). The input injector and the pointer settings use a connection of their
// own, as they are called from other threads.
//
// The scale (ui::DisplayScale) is chosen when the display is opened, from GDK_SCALE and the
// display's Xft.dpi resource, or as the program asks. Every coordinate the window layer gives
// and takes is logical; the X side of each call here counts the display's pixels.

// The window layer's headers come before Xlib's, whose macros (KeyPress, Expose, ...) would
// otherwise stand in for names they declare.
#include "platform/ui/Backend.h"
#include "platform/ui/DisplayScale.h"
#include "platform/ui/InputDriver.h"
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
// clang-format on

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/x11/Atoms.h"
#include "platform/x11/Connection.h"
#include "platform/x11/Register.h"

namespace dbus {
class SessionTray;
}

namespace x11 {

class TrayHost;
class SessionDisplay;
class XTestDriver;

class X11Backend final : public ui::Backend, public Connection {
public:
  // Opens the display (nullptr: $DISPLAY); null when it cannot be opened.
  static std::unique_ptr<X11Backend> Open(const char* displayName = nullptr);
  ~X11Backend() override;

  std::string Name() const override { return "x11"; }
  CSize ScreenSize() const override;
  int Scale() const override { return scale_.Factor(); }
  void RequestScale(int scale) override;
  void Attach(ui::DisplaySink& sink) override;

  void CreateTopLevel(HWND hwnd, const ui::TopLevelDesc& desc) override;
  void DestroyTopLevel(HWND hwnd) override;
  void MoveTopLevel(HWND hwnd, const CRect& screenRect) override;
  void ShowTopLevel(HWND hwnd, bool visible) override;
  void SetTopLevelShape(HWND hwnd, const std::optional<gdi::Region>& shape) override;
  void SetTopLevelTitle(HWND hwnd, const std::string& title) override;
  void Present(HWND hwnd, const gdi::Surface& surface, const CRect& dirty) override;

  void Restack(const std::vector<HWND>& order) override;
  void RequestActivation(HWND hwnd) override;
  void BeginMoveDrag(HWND hwnd, CPoint screen) override;
  void GrabPointer(HWND hwnd, bool keyboard) override;

  int EventFd() const override;
  int DispatchPending() override;
  bool EventsQueued() override;
  void Sync() override;  // of both bases
  bool TypesCharacters() const override { return true; }

  std::optional<CPoint> QueryPointer() override;
  void WarpPointer(CPoint screen) override;

  std::vector<HWND> FindForeign(const std::optional<std::string>& className,
                                const std::optional<std::string>& title) override;
  std::optional<ui::ForeignWindowInfo> DescribeForeign(HWND hwnd) override;
  std::vector<HWND> ForeignChildren(HWND parent) override;
  std::optional<HWND> WindowAt(CPoint screen) override;
  bool PostForeign(HWND target, UINT msg, WPARAM wParam, LPARAM lParam, HWND sender) override;
  LRESULT SendCopyData(HWND target, HWND sender, const COPYDATASTRUCT& data) override;
  std::optional<HWND> ForegroundWindow() override;
  bool ActivateForeign(HWND hwnd) override;

  ui::TrayIconHost& Tray() override;
  std::unique_ptr<input::InputInjector> MakeInjector() override;
  pointer::PointerDevice& Pointer() override;
  // Input through the display server (XTestDriver.h).
  ui::InputDriver* SyntheticInput() override;

  // --- For the parts of this backend (Connection.h) and its tests ---
  ui::DisplaySink* sink() const override { return sink_; }
  const ui::DisplayScale& scale() const override { return scale_; }
  // The X system tray's icons: those the programs' tray (Tray()) has put there.
  TrayHost& XTray() { return *tray_; }
  Display* display() const override { return dpy_; }
  const Atoms& atoms() const override { return atoms_; }
  ::Window root() const override { return root_; }
  // The X window of one of our top-level windows (0 when it has none), and back.
  ::Window XWindowOf(HWND hwnd) const;
  HWND HandleOf(::Window xwin) const;
  // True when a window manager that moves windows for us (_NET_WM_MOVERESIZE) runs.
  bool HasWindowManager();
  // Set through the pointer settings (ApplyDoubleClickTime).
  void SetDoubleClickTime(int ms) { *doubleClickMs_ = ms; }
  int DoubleClickTime() const override { return *doubleClickMs_; }
  Time LastUserTime() const override { return lastUserTime_; }

private:
  // The programs' tray (Tray()), with the session bus in the wait when it has one.
  void OpenSessionTray();
  struct Top {
    ::Window xwin = 0;
    ui::TopLevelDesc desc;
    bool mapped = false;    // we asked for it to be shown
    bool viewable = false;  // the server says it is
    // The window's pixels as the server reads them.
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    bool shmAttached = false;
    bool shmInFlight = false;  // a put the server may still be reading
    CRect dirty;               // waiting to be put
  };

  explicit X11Backend(Display* dpy);
  Top* FindTop(HWND hwnd);
  void SetProperties(Top& t);
  void SetTitleProperties(::Window xwin, const std::string& title);
  bool EnsureImage(Top& t, int width, int height);
  // Puts a part of the surface on the window at once, from the surface's own memory.
  void PutDirect(Top& t, const gdi::Surface& surface, const CRect& r);
  void FreeImage(Top& t);
  void Flush();
  void Handle(XEvent& e);
  void HandleKey(XKeyEvent& e, bool down);
  void HandleButton(const XButtonEvent& e, bool down);
  void HandleClientMessage(const XClientMessageEvent& e);
  void HandleConfigure(const XConfigureEvent& e);
  // Messages of other programs (README.md).
  void ReceiveCopyData(::Window target, const XClientMessageEvent& e);
  void SendClient(::Window to, ::Window about, Atom type, long l0, long l1, long l2, long l3, long l4,
                  long mask = NoEventMask);
  // The client window of a top-level window of the root (the WM's frame holds it), or the
  // window itself when it has no frame.
  ::Window ClientOf(::Window w);
  HWND HandleForXWindow(::Window xwin);
  // The process of the client that made `w`, as the server tells it (X-Resource); 0 unknown.
  DWORD ClientProcessOf(::Window w);
  ::Window SenderWindow(HWND sender);

  Display* dpy_;
  ui::ScaleHints scaleHints_;
  ui::DisplayScale scale_;
  int screen_;
  ::Window root_;
  Atoms atoms_;
  Visual* visual_;
  int depth_;
  GC gc_;
  bool hasShm_ = false;
  bool hasShape_ = false;
  bool hasResource_ = false;  // X-Resource: which client made a window
  // The server ended (WatchForLoss); owned apart, since Xlib may report it while the
  // connection is being closed.
  std::unique_ptr<std::atomic<bool>> lost_ = std::make_unique<std::atomic<bool>>(false);
  bool directPixels_ = false;  // the visual's pixels are our BGRA words as they are
  XIM im_ = nullptr;
  std::unordered_map<HWND, Top> tops_;
  std::unordered_map<::Window, HWND> byXWindow_;
  // A window of our own for messages sent without one (unmapped, never shown).
  ::Window utility_ = 0;
  std::map<::Window, XIC> ics_;
  Time lastUserTime_ = CurrentTime;
  std::shared_ptr<std::atomic<int>> doubleClickMs_ = std::make_shared<std::atomic<int>>(500);
  bool pointerGrabbed_ = false;
  bool keyboardGrabbed_ = false;
  std::optional<bool> wmMoves_;
  // Answers to WM_COPYDATA this thread waits for, by the window that sent it.
  std::map<::Window, std::optional<long>> copyDataAnswers_;
  std::unique_ptr<TrayHost> tray_;  // the X system tray's icons
  std::unique_ptr<dbus::SessionTray> sessionTray_;  // the programs' tray: the bus's or tray_; from the first icon
  // Readable when the display or the session bus has something: an epoll set of both (-1
  // before the first icon or without a session bus, when the display's descriptor is waited
  // on alone).
  int events_ = -1;
  std::shared_ptr<SessionDisplay> session_;
  std::unique_ptr<pointer::PointerDevice> pointer_;
  std::unique_ptr<XTestDriver> input_;
};

}  // namespace x11
