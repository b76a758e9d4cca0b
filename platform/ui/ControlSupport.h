#pragma once
// What the built-in control classes share: their colours, notifying the parent, asking it for
// colours, fonts and repainting. Each class's behaviour lives in a file of its own
// (ButtonProc.cpp, EditProc.cpp, ...), made by MakeBuiltinClassProc; the button, static, edit
// and tooltip classes take their messages decoded by ControlProc.h.

#include <memory>

#include "platform/gdi/DC.h"
#include "platform/ui/Window.h"

namespace ui {

class Desktop;

inline constexpr COLORREF kFace = RGB(240, 240, 240);
inline constexpr COLORREF kGrayText = RGB(160, 160, 160);

// A control's parent, or the owner of a top-level one.
HWND ParentOf(const Window* w);
// WM_COMMAND with the notification code to the parent.
void Notify(Desktop& d, HWND hwnd, UINT code);
// Asks the parent for the control's colours (it may set the text colour and background mode on
// dc) and fills the background with the brush it gives, or `fallback` when it gives none.
void PaintBackground(Desktop& d, HWND hwnd, UINT ctlMsg, CDC& dc, const CRect& rect, COLORREF fallback);
void SelectFont(Window* w, CDC& dc);
// Invalidates and paints at once.
void Redraw(Desktop& d, HWND hwnd);

std::unique_ptr<ClassProc> MakeButtonProc();
std::unique_ptr<ClassProc> MakeStaticProc();
std::unique_ptr<ClassProc> MakeEditProc();
std::unique_ptr<ClassProc> MakeProgressProc();
std::unique_ptr<ClassProc> MakeTrackbarProc();
std::unique_ptr<ClassProc> MakeToolTipProc();
std::unique_ptr<ClassProc> MakeDialogProc();

}  // namespace ui
