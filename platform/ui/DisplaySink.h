#pragma once
// What a backend tells the window layer: the one way in from the display. Every backend feeds
// the same entry points, so the window layer's routing, focus and message rules run the same
// behind X11 and headless. The Desktop implements it (Desktop::Sink()); programs never call
// it, and a backend never reaches the programs' windows except through it.
//
// Contract: called on the desktop's event thread (the thread that made the Desktop), from the
// backend's event dispatch or its synthetic input. Points are screen coordinates unless said.

#include "platform/sys/Clock.h"
#include "platform/ui/Defs.h"
#include "platform/ui/InputDriver.h"

namespace ui {

class DisplaySink {
public:
  virtual ~DisplaySink() = default;

  // --- Pointer and keys ---
  virtual void MouseMove(CPoint screen) = 0;
  virtual void MouseButton(MouseButtonId button, bool down, CPoint screen) = 0;
  // delta in WHEEL_DELTA units per notch; positive away from the user, or to the right.
  virtual void Wheel(int delta, bool horizontal, CPoint screen) = 0;
  virtual void Key(UINT vk, bool down) = 0;
  // A character from the display's input method (backends whose TypesCharacters is true).
  virtual void Char(char32_t character) = 0;
  // The pointer left all our windows.
  virtual void PointerLeft() = 0;
  // The window manager took a button's release for itself (it moves a window by its caption).
  virtual void ButtonTakenByManager(MouseButtonId button) = 0;
  // Where the window layer last saw the pointer (its own input's idea of it).
  virtual CPoint CursorPos() const = 0;

  // --- The window manager and the display ---
  // The move of a caption drag done here in the process (backends without a window manager).
  virtual void StartMoveDrag(HWND topLevel, CPoint screen) = 0;
  // The display lost what it showed of an area (window coordinates) of a top-level window.
  virtual void Exposed(HWND top, const CRect& area) = 0;
  // The window manager moved or resized a top-level window (screen rectangle).
  virtual void MovedByManager(HWND top, const CRect& screenRect) = 0;
  // The keyboard focus of the session came to one of our top-level windows (in) or went to
  // another program (out; top may be null).
  virtual void FocusChanged(HWND top, bool in) = 0;
  // The window manager asks a top-level window to close (its close button).
  virtual void CloseRequested(HWND top) = 0;

  // --- The notification area ---
  // A mouse message on a tray icon, for its owner's callback message: posted as
  // (callbackMessage, id, mouseMessage). False when the owner is gone.
  virtual bool TrayIconEvent(HWND owner, UINT callbackMessage, UINT id, UINT mouseMessage) = 0;

  // --- Other programs ---
  // A message another program posted to one of our windows (null: to none in particular).
  // `sender` is the window the message names as its sender (null when it names none). False
  // when it was refused: not a message the window takes from outside, or its queue is full.
  virtual bool ForeignPosted(HWND target, UINT msg, WPARAM wParam, LPARAM lParam, HWND sender = nullptr) = 0;
  // WM_COPYDATA from another program (sender: its foreign handle); returns the answer.
  virtual LRESULT ForeignCopyData(HWND target, HWND sender, const COPYDATASTRUCT& data) = 0;
  // The top-level window a window of ours belongs to (to name a sender to other programs).
  virtual HWND TopLevelOf(HWND hwnd) const = 0;

  // --- For synthetic input ---
  // Lets the calling thread handle what the input caused; how many messages it handled.
  virtual int PumpPending() = 0;
  // The desktop's clock (recorded input is stamped with it).
  virtual sys::Clock& Clock() = 0;
};

}  // namespace ui
