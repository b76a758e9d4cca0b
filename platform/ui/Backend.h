#pragma once
// What a display backend does for the window layer. The window layer keeps the window tree,
// the surfaces, the stacking and activation rules and all message logic; a backend shows
// top-level surfaces somewhere, passes on what the window layer asks of the window manager,
// and reports what happens on the display through the DisplaySink it is attached to (input,
// display events, tray clicks, other programs' messages), which every backend shares.
//
// Contract: every call comes from the desktop's event thread (the thread that made the
// Desktop); the Desktop carries calls made on other threads there. A backend never calls the
// programs' windows directly: it goes through the sink.
//
// What every backend must answer is pure. The rest has a default that is right for a backend
// without a display server of its own (headless, or a test's): no window manager, no other
// programs, no events but the input given to it; each says so beside it.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/Region.h"
#include "platform/gdi/Surface.h"
#include "platform/input/InputInjector.h"
#include "platform/pointer/PointerDevice.h"
#include "platform/ui/Defs.h"
#include "platform/ui/DisplaySink.h"
#include "platform/ui/ForeignWindow.h"
#include "platform/ui/InputDriver.h"

namespace ui {

class TrayIconHost;

// A top-level window as the window manager meets it. The window layer draws every frame and
// caption itself, so a backend asks the window manager for none.
struct TopLevelDesc {
  CRect rect;  // screen rectangle of the whole window
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND owner = nullptr;  // the top-level it belongs to (a dialog's parent): kept above it
  // Placed by the program, never managed, never focused: menus and tooltips.
  bool popup = false;
  std::string title;
  std::string className;
};

class Backend {
public:
  virtual ~Backend() = default;

  virtual std::string Name() const = 0;
  // In logical pixels, as every point and rectangle the window layer and the backend trade.
  virtual CSize ScreenSize() const = 0;
  // How many of the display's pixels, across and down, one logical pixel takes
  // (DisplayScale.h): the desktop makes the top-level surfaces at this scale, and a backend
  // converts at its edge. A backend without a display of its own draws at the scale asked of it.
  virtual int Scale() const { return 1; }
  // The program's own choice of scale (its --scale), over what the display says; asked before
  // the Desktop takes the backend, which keeps one scale for its life.
  virtual void RequestScale(int scale) {}
  // Called once when the Desktop takes the backend; everything the display tells goes to
  // `sink`, which outlives the backend's use of it.
  virtual void Attach(DisplaySink& sink) { sink_ = &sink; }

  // --- Top-level windows: made (hidden), moved (screen rectangle of the whole window), shown
  // or hidden, shaped (region in window coordinates, nothing = rectangular), titled,
  // destroyed. ---
  virtual void CreateTopLevel(HWND hwnd, const TopLevelDesc& desc) = 0;
  virtual void DestroyTopLevel(HWND hwnd) = 0;
  virtual void MoveTopLevel(HWND hwnd, const CRect& screenRect) = 0;
  virtual void ShowTopLevel(HWND hwnd, bool visible) = 0;
  virtual void SetTopLevelShape(HWND hwnd, const std::optional<gdi::Region>& shape) = 0;
  virtual void SetTopLevelTitle(HWND hwnd, const std::string& title) = 0;
  // The part `dirty` (window coordinates, logical) of the window's surface is ready to be
  // shown; the backend copies what it needs before returning.
  virtual void Present(HWND hwnd, const gdi::Surface& surface, const CRect& dirty) = 0;

  // --- Window-manager requests. The desktop decides; the backend asks. ---
  // The stacking of our top-level windows, front() on top (popups that stay on top first).
  virtual void Restack(const std::vector<HWND>& order) = 0;
  // The desktop made `hwnd` its active window: ask for the keyboard focus. Without a window
  // manager the desktop's own activation is all there is.
  virtual void RequestActivation(HWND hwnd) {}
  // A press on the caption of `hwnd` at `screen`: the user moves the window with the pointer
  // until the left button goes up. A backend without a window manager calls the desktop's
  // in-process move (Desktop::StartMoveDrag).
  virtual void BeginMoveDrag(HWND hwnd, CPoint screen) = 0;
  // All pointer input goes to our windows (capture, popup menus) until released with null;
  // with `keyboard`, key input too. Without other programs all input is ours already.
  virtual void GrabPointer(HWND hwnd, bool keyboard) {}

  // --- Display events ---
  // A backend whose only events are the input given to it (fed to the sink as it is given)
  // has no connection to wait on, nothing arriving and nothing queued, hence the defaults.
  // A descriptor that becomes readable when display events arrive (-1: none). The event
  // thread waits on it together with its message queue.
  virtual int EventFd() const { return -1; }
  // Handles every event that has arrived, without blocking, through the sink; returns how
  // many, or -1 when the display is gone.
  virtual int DispatchPending() { return 0; }
  // True when events were read off the connection but are not handled yet. They no longer
  // make EventFd readable, so the event thread must not go to sleep on it then.
  virtual bool EventsQueued() { return false; }
  // Waits until the display has handled everything asked of it so far and the events that
  // came of it are here, then handles them (tests settle input this way).
  virtual void Sync() {}
  // True when the display gives the characters typed (DisplaySink::Char, from its input
  // method); without an input method TranslateMessage makes them from the keys.
  virtual bool TypesCharacters() const { return false; }

  // --- The pointer of the session ---
  // Where the pointer is on the screen; nothing when only our own input moves it.
  virtual std::optional<CPoint> QueryPointer() { return std::nullopt; }
  // Moves the pointer (SetCursorPos); the desktop hears the move like any other.
  virtual void WarpPointer(CPoint screen) = 0;

  // --- Other programs' windows (foreign handles, ForeignWindow.h) ---
  // A backend that shows no other programs finds none, describes none, delivers nothing to
  // them and answers 0 for them: the defaults below.
  // Top-level windows of other programs whose class and/or title match (nothing: any), in
  // stacking order, mapped or not.
  virtual std::vector<HWND> FindForeign(const std::optional<std::string>& className,
                                        const std::optional<std::string>& title) {
    return {};
  }
  virtual std::optional<ForeignWindowInfo> DescribeForeign(HWND hwnd) { return std::nullopt; }
  // Children of a foreign window (null: the other programs' top-level windows), top first.
  virtual std::vector<HWND> ForeignChildren(HWND parent) { return {}; }
  // The window of any program at a screen point as the display stacks them: one of our
  // top-level windows (the desktop looks inside it), the deepest window of another program,
  // or null. Nothing when the backend leaves it to our own windows.
  virtual std::optional<HWND> WindowAt(CPoint screen) { return std::nullopt; }
  // Posts (message, wParam, lParam) to another program's window; `sender` is ours or null.
  virtual bool PostForeign(HWND target, UINT msg, WPARAM wParam, LPARAM lParam, HWND sender) { return false; }
  // Hands WM_COPYDATA to another program's window and waits for its answer (at most 5 s,
  // serving the messages sent to this thread meanwhile); 0 when none came.
  virtual LRESULT SendCopyData(HWND target, HWND sender, const COPYDATASTRUCT& data) { return 0; }
  // The window that has the keyboard focus of the session: ours, foreign, or null; nothing
  // when only ours can have it, and the desktop's active window says which.
  virtual std::optional<HWND> ForegroundWindow() { return std::nullopt; }
  virtual bool ActivateForeign(HWND hwnd) { return false; }

  // --- Beside the windows ---
  virtual TrayIconHost& Tray() = 0;
  // An injector for the session's input; it may be used from any one thread at a time.
  virtual std::unique_ptr<input::InputInjector> MakeInjector() = 0;
  // Where live pointer settings take effect.
  virtual pointer::PointerDevice& Pointer() = 0;
  // Input as a user gives it, for tests and scripted runs, through the same road as real
  // input (InputDriver.h); owned by the backend, made once it is attached. Null when the
  // backend cannot give input, and then a script cannot run.
  virtual InputDriver* SyntheticInput() = 0;

protected:
  DisplaySink* sink_ = nullptr;
};

// Backends available to this program, chosen at start. The headless backend is always
// there; a display backend registers itself when the program asks (x11::RegisterBackend).
using BackendFactory = std::function<std::unique_ptr<Backend>()>;
void RegisterDisplayBackend(BackendFactory factory);
// The display backend when one is registered, not refused (headlessRequested) and a display
// is there (DISPLAY set and the backend opened); otherwise the headless backend.
std::unique_ptr<Backend> ChooseBackend(bool headlessRequested, const BackendFactory& headless);

// What programs call: the headless backend when asked for, else the display named by DISPLAY,
// or null when it cannot be opened; at `scale` when the program asks for one (RequestScale).
// Defined with the backends (platform/x11/Open.cpp), so a program links them but includes
// none of their headers.
std::unique_ptr<Backend> OpenBackend(bool headless, std::optional<int> scale = std::nullopt);

}  // namespace ui
