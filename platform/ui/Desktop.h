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
// in through Sink() (DisplaySink.h), which only backends and tests that play one call.
// Questions about one part go to that part: Tree(), Input(), Painter(), Dialogs().

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/ProgramScale.h"
#include "platform/sys/Clock.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Defs.h"
#include "platform/ui/DesktopServices.h"
#include "platform/ui/DisplaySink.h"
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

class Desktop final : public DesktopServices {
public:
  explicit Desktop(std::unique_ptr<Backend> backend, sys::Clock& clock = sys::RealClock());
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  // The desktop in use, or null when none was made.
  static Desktop* Current();

  // The backend, for the event thread (tests, the program's start). Other threads go through
  // WithBackend.
  Backend& GetBackend() override { return *backend_; }
  // Runs fn with the backend on the event thread and waits for it (at once on that thread):
  // for questions to the backend.
  void WithBackend(const std::function<void(Backend&)>& fn);
  // Runs fn with the backend on the event thread without waiting for it, in the order given:
  // for what the window layer tells the backend, so a thread never waits for an event thread
  // that is busy elsewhere.
  void TellBackend(std::function<void(Backend&)> fn) override;
  bool IsEventThread() const override;
  sys::Clock& Clock() { return clock_; }
  ResourceTable& Resources() { return resources_; }
  CSize ScreenSize() const { return backend_->ScreenSize(); }
  // The display's pixels per logical pixel (Backend::Scale), taken from the backend when the
  // desktop is made: every top-level surface has it, and it is the program's scale
  // (gdi::ProgramScale) while the desktop lives.
  int Scale() const { return scale_; }
  // A top-level window's pixels for a size in logical pixels.
  std::shared_ptr<gdi::Surface> MakeSurface(CSize size) const;
  WindowTree& Tree() override { return tree_; }
  const WindowTree& Tree() const override { return tree_; }
  InputRouter& Input() { return input_; }
  PaintScheduler& Painter() { return paint_; }
  StandardDialogs& Dialogs() { return dialogs_; }
  // Where the backend reports what happens on the display (event thread).
  DisplaySink& Sink();

  // --- Windows ---
  // Makes a window for `object` (or for a plain object the desktop owns when null) and sends
  // WM_NCCREATE and WM_CREATE. Null when the parent is not a live window or creation was
  // refused by a handler.
  HWND CreateWindowFor(CWnd* object, const CREATESTRUCT& cs, std::unique_ptr<ClassProc> classProc = nullptr);
  bool DestroyWindow(HWND hwnd);
  using DesktopServices::IsWindow;
  // Hands the window to another object (subclassing); the previous object is dropped if the
  // desktop owned it.
  bool Rebind(HWND hwnd, CWnd* object);

  // --- Messages ---
  LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  // Calls the window's object on this thread.
  LRESULT Deliver(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  [[nodiscard]] bool Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  // Runs `fn` on the window's thread and returns its result (at once on that thread).
  LRESULT RunOnOwner(HWND hwnd, const std::function<LRESULT()>& fn) override;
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
  // The display's connection broke (its server ended): the program's loops have been told to
  // quit, with 1.
  bool DisplayGone() const { return displayGone_; }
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
  bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) override;
  bool ShowWindow(HWND hwnd, int cmd);
  bool EnableWindow(HWND hwnd, bool enable);
  bool SetWindowText(HWND hwnd, const std::string& text);
  // From now on other programs may post to `hwnd` only what `rules` lists (owner thread).
  void RestrictForeignMessages(HWND hwnd, std::vector<ForeignMessageRule> rules);
  bool SetWindowShape(HWND hwnd, std::optional<gdi::Region> shape, bool redraw);
  // Deepest visible window of ours under a screen point, not asking the windows.
  HWND WindowFromPoint(CPoint screen) const;

  // --- Input ---
  HWND SetActiveWindow(HWND hwnd);
  // A press on the caption of a top-level window: the backend lets the user move it.
  void BeginDrag(HWND topLevel, CPoint screen);

  // A popup menu or similar modal tracker takes all input while it runs; with a window, the
  // display's pointer and keyboard are grabbed for it too.
  using InputGrab = InputRouter::InputGrab;
  void SetInputGrab(InputGrab grab, HWND grabWindow = nullptr);

  // The stacking of our top-level windows changed: the backend hears the new order.
  void RestackBackend() override;

private:
  // The DisplaySink, defined beside what it does (DesktopEvents.cpp).
  class Events;
  struct EventsDeleter {
    void operator()(Events* events) const;
  };
  using EventsPtr = std::unique_ptr<Events, EventsDeleter>;
  EventsPtr MakeEvents();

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
  int scale_ = backend_->Scale();
  gdi::ProgramScale::Scope programScale_{scale_};
  sys::Clock& clock_;
  ResourceTable resources_;
  WindowTree tree_;
  InputRouter input_{*this};
  PaintScheduler paint_{*this};
  StandardDialogs dialogs_;
  EventsPtr events_{MakeEvents()};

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
