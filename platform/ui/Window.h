#pragma once
// The window layer's record of one window. The C++ object a program sees (CWnd and its
// classes) holds only the handle; everything else lives here, so a program object can take
// over a window made from a template (subclassing) without copying state.
//
// A record belongs to the thread that created the window: only that thread reads or changes
// it. Other threads reach it through messages.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/Region.h"
#include "platform/gdi/Surface.h"
#include "platform/ui/Defs.h"
#include "platform/ui/ForeignWindow.h"

class CWnd;
class CFont;

namespace ui {

class Desktop;
class MessageQueue;

// The behaviour of a built-in window class (button, edit, static...), one object per window
// so it can keep the control's state. CWnd::DefWindowProc runs it before the common default.
class ClassProc {
public:
  virtual ~ClassProc() = default;
  // Returns the answer when it handled the message, nothing to fall through to the default.
  virtual std::optional<LRESULT> Handle(Desktop& desktop, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
};

struct Window {
  HWND hwnd = nullptr;
  CWnd* object = nullptr;
  // The object made by the layer for a window created without one (template controls). It is
  // deleted where CWnd is whole (DesktopWindows.cpp), so the record needs only its name.
  struct ObjectDeleter {
    void operator()(CWnd* object) const;
  };
  using OwnedObject = std::unique_ptr<CWnd, ObjectDeleter>;
  OwnedObject ownedObject;
  std::unique_ptr<ClassProc> classProc;
  std::string className;
  std::shared_ptr<MessageQueue> queue;

  HWND parent = nullptr;       // child windows
  HWND owner = nullptr;        // top-level windows owned by another (dialogs, popups)
  std::vector<HWND> children;  // front() is the top of the z-order

  // Child windows: in the parent's client coordinates. Top-level windows: screen coordinates.
  CRect rect;
  DWORD style = 0;
  DWORD exStyle = 0;
  UINT id = 0;
  std::string text;
  // Window shape in window coordinates; nothing means the whole rectangle.
  std::optional<gdi::Region> shape;
  CFont* font = nullptr;
  std::intptr_t userData = 0;
  HMENU systemMenu = nullptr;

  // Part of the client area waiting to be painted, client coordinates.
  gdi::Region invalid;
  bool erasePending = false;
  bool framePending = false;
  bool destroying = false;

  // What other programs may post to it; nothing: the layer's general rule (numbers only, see
  // Desktop::ForeignPosted).
  std::optional<std::vector<ForeignMessageRule>> foreignRules;

  // Top-level windows own the surface their children paint on.
  std::shared_ptr<gdi::Surface> surface;

  bool IsChild() const { return (style & WS_CHILD) != 0; }
  bool Visible() const { return (style & WS_VISIBLE) != 0; }
  bool Enabled() const { return (style & WS_DISABLED) == 0; }
  // Thickness of the frame: left, top, right, bottom.
  CRect FrameInsets() const;
  CRect ClientRect() const;  // (0, 0, width, height) of the client area
};

// The behaviour of a built-in class by its name (BUTTON, EDIT, ...); null for other names.
std::unique_ptr<ClassProc> MakeBuiltinClassProc(const std::string& className);

}  // namespace ui
