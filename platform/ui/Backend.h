#pragma once
// What a display backend does for the window layer. The window layer keeps the window tree,
// the surfaces and all message logic; a backend only shows top-level surfaces somewhere and
// reports what the user does, through the Desktop's input functions (MouseMove, MouseButton,
// Key, Char), which every backend shares.
//
// Contract: every call comes from a thread that owns windows; `Present` may be called often
// and must copy (or show) the given part of the surface before returning.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/gdi/Region.h"
#include "platform/gdi/Surface.h"
#include "platform/ui/Defs.h"

namespace ui {

class Desktop;

class Backend {
public:
  virtual ~Backend() = default;

  virtual std::string Name() const = 0;
  virtual CSize ScreenSize() const = 0;
  // Called once when the Desktop takes the backend; input goes to this desktop.
  virtual void Attach(Desktop* desktop) { desktop_ = desktop; }

  // Top-level windows: made, moved (screen rectangle of the whole window), shown or hidden,
  // raised, shaped (region in window coordinates, nothing = rectangular), titled, destroyed.
  virtual void CreateTopLevel(HWND hwnd, const CRect& screenRect, DWORD style, DWORD exStyle) = 0;
  virtual void DestroyTopLevel(HWND hwnd) = 0;
  virtual void MoveTopLevel(HWND hwnd, const CRect& screenRect) = 0;
  virtual void ShowTopLevel(HWND hwnd, bool visible) = 0;
  virtual void RaiseTopLevel(HWND hwnd) = 0;
  virtual void SetTopLevelShape(HWND hwnd, const std::optional<gdi::Region>& shape) = 0;
  virtual void SetTopLevelTitle(HWND hwnd, const std::string& title) = 0;
  // The part `dirty` (window coordinates) of the window's surface is ready to be shown.
  virtual void Present(HWND hwnd, const gdi::Surface& surface, const CRect& dirty) = 0;

  // Delivers pending display events through the desktop's input functions; waits at most
  // `timeout` for one when nothing is pending. False when the display is gone.
  virtual bool PumpEvents(std::chrono::milliseconds timeout) { return true; }
  // True when PumpEvents needs to be called to see input (a real display); the headless
  // backend takes input directly from its callers.
  virtual bool HasEventSource() const { return false; }

protected:
  Desktop* desktop_ = nullptr;
};

// Backends available to this program, chosen at start. The headless backend is always
// there; a display backend registers itself when the program links it.
using BackendFactory = std::function<std::unique_ptr<Backend>()>;
void RegisterDisplayBackend(BackendFactory factory);
// The display backend when one is registered, not refused (headlessRequested) and a display
// is there (DISPLAY set and the backend opened); otherwise the headless backend.
std::unique_ptr<Backend> ChooseBackend(bool headlessRequested, const BackendFactory& headless);

}  // namespace ui
