#pragma once
// The desktop: every window of the process, the screen they live on, and the ways in and out
// of the window layer. One Desktop serves a run of a program or one test; it is the current
// desktop from its construction to its destruction, and the framework classes reach it
// through Desktop::Current().
//
// It is made of parts along the seams of the window layer, each in its own file:
//  - WindowTree: the window records, the stacking and the geometry;
//  - InputRouter: capture, focus, activation, hover, caption drags and the input grab of menus;
//  - PaintScheduler: invalid areas, paint order, clipping, handing pixels to the backend;
//  - StandardDialogs: the answers of message boxes and file dialogs in tests;
// and this class, which creates and destroys windows, carries messages between threads, runs
// the message loops and timers, and is the one door to the backend: backend calls made on any
// thread run on the event thread (the thread that made the desktop), and display events come
// in through the entry points below.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sys/Clock.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Defs.h"
#include "platform/ui/InputDriver.h"
#include "platform/ui/InputRouter.h"
#include "platform/ui/PaintScheduler.h"
#include "platform/ui/Resources.h"
#include "platform/ui/StandardDialogs.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTree.h"

class CWnd;
class CDC;

namespace ui {

class MessageQueue;

class Desktop {
public:
  explicit Desktop(std::unique_ptr<Backend> backend, sys::Clock& clock = sys::RealClock());
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  // The desktop in use, or null when none was made.
  static Desktop* Current();

  // The backend, for the event thread (tests, the program's start). Other threads go through
  // WithBackend.
  Backend& GetBackend() { return *backend_; }
  // Runs fn with the backend on the event thread and waits for it (at once on that thread):
  // for questions to the backend.
  void WithBackend(const std::function<void(Backend&)>& fn);
  // Runs fn with the backend on the event thread without waiting for it, in the order given:
  // for what the window layer tells the backend, so a thread never waits for an event thread
  // that is busy elsewhere.
  void TellBackend(std::function<void(Backend&)> fn);
  bool IsEventThread() const;
  sys::Clock& Clock() { return clock_; }
  ResourceTable& Resources() { return resources_; }
  CSize ScreenSize() const { return backend_->ScreenSize(); }
  WindowTree& Tree() { return tree_; }
  const WindowTree& Tree() const { return tree_; }
  InputRouter& Input() { return input_; }
  PaintScheduler& Painter() { return paint_; }
  StandardDialogs& Dialogs() { return dialogs_; }

  // --- Windows ---
  // Makes a window for `object` (or for a plain object the desktop owns when null) and sends
  // WM_NCCREATE and WM_CREATE. Null when the parent is not a live window or creation was
  // refused by a handler.
  HWND CreateWindowFor(CWnd* object, const CREATESTRUCT& cs, std::unique_ptr<ClassProc> classProc = nullptr);
  bool DestroyWindow(HWND hwnd);
  // The record of a live window, or null. Owning thread only for anything but the lookup.
  Window* Find(HWND hwnd) const { return tree_.Find(hwnd); }
  CWnd* ObjectOf(HWND hwnd) const { return tree_.ObjectOf(hwnd); }
  bool IsWindow(HWND hwnd) const { return Find(hwnd) != nullptr; }
  // Hands the window to another object (subclassing); the previous object is dropped if the
  // desktop owned it.
  bool Rebind(HWND hwnd, CWnd* object);
  std::vector<HWND> TopLevels() const { return tree_.TopLevels(); }  // front() is the top
  HWND TopLevelOf(HWND hwnd) const { return tree_.TopLevelOf(hwnd); }
  bool IsOwnerThread(HWND hwnd) const { return tree_.IsOwnerThread(hwnd); }

  // --- Messages ---
  LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  // Calls the window's object on this thread.
  LRESULT Deliver(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  [[nodiscard]] bool Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  // Runs `fn` on the window's thread and returns its result (at once on that thread).
  LRESULT RunOnOwner(HWND hwnd, const std::function<LRESULT()>& fn);
  // The message loop's parts for the calling thread.
  bool PeekMessage(MSG* out, HWND filter, bool remove);
  // False on WM_QUIT.
  bool GetMessage(MSG* out, HWND filter);
  // Sleeps until the calling thread may have something to do: a message or sent call, a
  // display event (on the event thread), or, with `timers`, its next timer.
  void WaitForWork(bool timers = true);
  LRESULT DispatchMessage(const MSG& msg);
  // Walks the target's parents asking PreTranslateMessage; true when one took the message.
  bool PreTranslate(MSG& msg);
  // Posts WM_CHAR after a key-down that types a character.
  bool TranslateMessage(const MSG& msg);
  // Takes, translates and dispatches every message that is ready now, display events, paint
  // and due timers included; returns how many it handled. Tests use it to let the window
  // thread catch up.
  int PumpPending();
  // Runs messages until `done` holds (checked after each message) or WM_QUIT arrives, which
  // is posted again for the outer loop. False on WM_QUIT.
  bool RunLoopUntil(const std::function<bool()>& done);
  // Called when the calling thread's loop runs out of messages, before it waits. Tests use it
  // to give input to a modal dialog or menu; it returns true when it did something.
  void SetIdleHook(std::function<bool()> hook);

  // --- Timers ---
  UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs);
  bool KillTimer(HWND hwnd, UINT_PTR id);

  // --- Geometry ---
  CRect WindowRectOnScreen(HWND hwnd) const { return tree_.WindowRectOnScreen(hwnd); }
  CRect ClientRectOnScreen(HWND hwnd) const { return tree_.ClientRectOnScreen(hwnd); }
  // Where the window's client area lies on its top-level surface.
  CPoint ClientOriginOnSurface(HWND hwnd) const { return tree_.ClientOriginOnSurface(hwnd); }
  bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
  bool ShowWindow(HWND hwnd, int cmd);
  bool EnableWindow(HWND hwnd, bool enable);
  bool IsWindowVisible(HWND hwnd) const { return tree_.IsVisible(hwnd); }  // with all its parents
  bool SetWindowText(HWND hwnd, const std::string& text);
  // From now on other programs may post to `hwnd` only what `rules` lists (owner thread).
  void RestrictForeignMessages(HWND hwnd, std::vector<ForeignMessageRule> rules);
  bool SetWindowShape(HWND hwnd, std::optional<gdi::Region> shape, bool redraw);
  // Deepest visible window of ours under a screen point, not asking the windows.
  HWND WindowFromPoint(CPoint screen) const;

  // --- Painting (PaintScheduler) ---
  void Invalidate(HWND hwnd, const CRect* rect, bool erase) { paint_.Invalidate(hwnd, rect, erase); }
  void Validate(HWND hwnd, const CRect* rect) { paint_.Validate(hwnd, rect); }
  bool UpdateWindow(HWND hwnd) { return paint_.UpdateWindow(hwnd); }
  bool RedrawWindow(HWND hwnd, const CRect* rect, UINT flags) { return paint_.RedrawWindow(hwnd, rect, flags); }
  gdi::Region VisibleClientRegion(HWND hwnd) const { return paint_.VisibleClientRegion(hwnd); }
  gdi::Region VisibleWindowRegion(HWND hwnd) const { return paint_.VisibleWindowRegion(hwnd); }
  bool BindDC(HWND hwnd, CDC& dc, bool wholeWindow) const { return paint_.BindDC(hwnd, dc, wholeWindow); }
  CRect BeginPaint(HWND hwnd, CDC& dc, bool* erased) { return paint_.BeginPaint(hwnd, dc, erased); }
  void EndPaint(HWND hwnd, const CRect& painted) { paint_.EndPaint(hwnd, painted); }
  void PresentWindow(HWND hwnd, const CRect& clientRect) { paint_.Present(hwnd, clientRect); }

  // --- Input state (InputRouter) ---
  HWND SetCapture(HWND hwnd) { return input_.SetCapture(hwnd); }
  bool ReleaseCapture() { return input_.ReleaseCapture(); }
  HWND GetCapture() const { return input_.Capture(); }
  HWND SetFocus(HWND hwnd) { return input_.SetFocus(hwnd); }
  HWND GetFocus() const { return input_.Focus(); }
  HWND SetActiveWindow(HWND hwnd);
  HWND GetActiveWindow() const { return input_.Active(); }
  bool TrackMouseEvent(const TRACKMOUSEEVENT& tme) { return input_.TrackMouseEvent(tme); }
  // Read from any thread (posted messages carry it).
  CPoint CursorPos() const { return input_.CursorPos(); }
  bool KeyDown(UINT vk) const { return input_.KeyDown(vk); }

  // --- Input entry points (screen coordinates), event thread ---
  void MouseMove(CPoint screen) { input_.MouseMove(screen); }
  void MouseButton(MouseButtonId button, bool down, CPoint screen) { input_.MouseButton(button, down, screen); }
  // delta in WHEEL_DELTA units per notch.
  void Wheel(int delta, bool horizontal, CPoint screen) { input_.Wheel(delta, horizontal, screen); }
  void Key(UINT vk, bool down) { input_.Key(vk, down); }
  void Char(char32_t character) { input_.Char(character); }
  // A press on the caption of a top-level window: the backend lets the user move it.
  void BeginDrag(HWND topLevel, CPoint screen);
  // The move of a caption drag done here in the process (backends without a window manager).
  void StartMoveDrag(HWND topLevel, CPoint screen) { input_.StartMoveDrag(topLevel, screen); }

  // --- Display events, event thread ---
  // The display lost what it showed of an area (window coordinates) of a top-level window.
  void Exposed(HWND top, const CRect& area) { paint_.Exposed(top, area); }
  // The window manager moved or resized a top-level window (screen rectangle).
  void MovedByManager(HWND top, const CRect& screenRect);
  // The keyboard focus of the session came to one of our top-level windows (in) or went to
  // another program (out).
  void FocusChanged(HWND top, bool in);
  // The window manager asks a top-level window to close (its close button).
  void CloseRequested(HWND top);
  // The pointer left all our windows.
  void PointerLeft() { input_.PointerLeft(); }
  // The window manager took a button's release for itself (it moves a window by its caption).
  void ButtonTakenByManager(MouseButtonId button) { input_.ForgetButton(button); }
  // A message another program posted to one of our windows (null: to none in particular).
  // `sender` is the window the message names as its sender (null when it names none). False
  // when it was refused: not a message the window takes from outside, or its queue is full.
  bool ForeignPosted(HWND target, UINT msg, WPARAM wParam, LPARAM lParam, HWND sender = nullptr);
  // WM_COPYDATA from another program (sender: its foreign handle); returns the answer.
  LRESULT ForeignCopyData(HWND target, HWND sender, const COPYDATASTRUCT& data);

  // A popup menu or similar modal tracker takes all input while it runs; with a window, the
  // display's pointer and keyboard are grabbed for it too.
  using InputGrab = InputRouter::InputGrab;
  void SetInputGrab(InputGrab grab, HWND grabWindow = nullptr);

  // The stacking of our top-level windows changed: the backend hears the new order.
  void RestackBackend();

  // --- Standard dialogs' answers (StandardDialogs) ---
  void SetMessageBoxHook(StandardDialogs::MessageBoxHook hook) { dialogs_.SetMessageBoxHook(std::move(hook)); }
  void SetFileDialogHook(StandardDialogs::FileDialogHook hook) { dialogs_.SetFileDialogHook(std::move(hook)); }
  std::optional<int> AskMessageBoxHook(const MessageBoxRequest& r) const { return dialogs_.AskMessageBoxHook(r); }
  std::optional<FileDialogAnswer> AskFileDialogHook(const FileDialogRequest& r) const {
    return dialogs_.AskFileDialogHook(r);
  }

private:
  void DestroyTree(HWND hwnd);
  void ForgetTree(HWND hwnd);
  // Whether a post from another program passes the window's rules.
  bool ForeignMessageAllowed(const Window& w, UINT msg, WPARAM wParam, HWND sender);
  bool PostToQueue(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool fromOtherProgram);
  // Takes the window out of the tree and, for a top-level window, the backend.
  std::unique_ptr<Window> Unlink(Window& w);
  bool NextTimer(MSG* out);
  // Handles the display's pending events when called on the event thread; how many.
  int DispatchDisplay();

  std::unique_ptr<Backend> backend_;
  sys::Clock& clock_;
  ResourceTable resources_;
  WindowTree tree_;
  InputRouter input_{*this};
  PaintScheduler paint_{*this};
  StandardDialogs dialogs_;

  std::function<bool()> idleHook_;
  DWORD idleThread_ = 0;
  // The thread that made the desktop reads the display's events and makes every backend
  // call; other threads only wait on their own queues, so display events are never handled
  // on a worker.
  DWORD eventThread_ = 0;
  std::shared_ptr<MessageQueue> eventQueue_;
  bool displayGone_ = false;
  bool trackerGrab_ = false;  // the display is grabbed for an input grab
};

// Private message that runs a function on the window's thread (lParam: the function).
constexpr UINT kMsgRunOnOwner = 0x03FF;

}  // namespace ui
