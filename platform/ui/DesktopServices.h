#pragma once
// What the desktop's parts (the input router, the paint scheduler) ask of the desktop that
// holds them: its window tree, messages between windows and threads, and the door to the
// backend. The Desktop is the one implementation (Desktop.h says what each call does); through
// this face the parts never include the desktop, so the desktop and its parts form no circle.

#include <functional>

#include "platform/ui/Backend.h"
#include "platform/ui/Defs.h"
#include "platform/ui/WindowTree.h"

namespace ui {

class DesktopServices {
public:
  virtual WindowTree& Tree() = 0;
  virtual const WindowTree& Tree() const = 0;
  bool IsWindow(HWND hwnd) const { return Tree().Find(hwnd) != nullptr; }

  virtual Backend& GetBackend() = 0;
  virtual void TellBackend(std::function<void(Backend&)> fn) = 0;
  virtual bool IsEventThread() const = 0;
  virtual void RestackBackend() = 0;

  virtual LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
  [[nodiscard]] virtual bool Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
  virtual LRESULT RunOnOwner(HWND hwnd, const std::function<LRESULT()>& fn) = 0;
  virtual bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) = 0;

protected:
  ~DesktopServices() = default;
};

}  // namespace ui
