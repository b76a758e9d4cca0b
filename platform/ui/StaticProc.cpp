// The static class: text, bitmaps and owner-drawn statics.

#include <algorithm>

#include "platform/ui/ControlSupport.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/Resources.h"

namespace ui {

namespace {

// Draws a window's text, or has the parent draw it for SS_OWNERDRAW, and lets clicks pass through
// unless SS_NOTIFY is set. A text change goes through the desktop and is followed by an
// invalidation, so the next Paint reads the new text from the window. The class has no fields of
// its own; style, text and enabled state come from the window each time.
class StaticProc final : public ClassProc {
public:
  std::optional<LRESULT> Handle(Desktop& d, HWND h, UINT msg, WPARAM wParam, LPARAM lParam) override {
    Window* w = d.Tree().Find(h);
    switch (msg) {
      case WM_NCHITTEST:
        // Clicks go through a static to what is under it unless it asks to hear them.
        if (!(w->style & SS_NOTIFY)) return HTTRANSPARENT;
        return std::nullopt;
      case WM_GETDLGCODE: return DLGC_STATIC;
      case WM_ERASEBKGND: return 1;
      case WM_PAINT: Paint(d, h); return 0;
      case WM_LBUTTONUP:
        if (w->style & SS_NOTIFY) Notify(d, h, 0);
        return 0;
      case WM_SETTEXT:
        d.SetWindowText(h, lParam ? reinterpret_cast<const char*>(lParam) : "");
        d.Painter().Invalidate(h, nullptr, true);
        return TRUE;
      default: return std::nullopt;
    }
  }

private:
  static void Paint(Desktop& d, HWND h) {
    Window* w = d.Tree().Find(h);
    CPaintDC dc(w->object);
    CRect r = w->ClientRect();
    // The low five bits of the style are one number naming the kind of static, so they are
    // compared as a whole, not tested as flags.
    if ((w->style & 0x1F) == SS_OWNERDRAW) {
      DRAWITEMSTRUCT dis;
      dis.CtlType = ODT_STATIC;
      dis.CtlID = w->id;
      dis.itemState = w->Enabled() ? 0u : UINT(ODS_DISABLED);
      dis.hwndItem = h;
      dis.pDC = &dc;
      dis.rcItem = r;
      // dis and dc live on this stack frame, so the parent may use them only while it handles the
      // message.
      d.Send(ParentOf(w), WM_DRAWITEM, w->id, reinterpret_cast<LPARAM>(&dis));
      return;
    }
    SelectFont(w, dc);
    PaintBackground(d, h, WM_CTLCOLORSTATIC, dc, r, kFace);
    // Set after PaintBackground, so gray replaces a text colour chosen there.
    if (!w->Enabled()) dc.SetTextColor(kGrayText);
    UINT align = (w->style & 0x1F) == SS_CENTER ? DT_CENTER : (w->style & 0x1F) == SS_RIGHT ? DT_RIGHT : DT_LEFT;
    dc.DrawText(w->text, &r, align | DT_WORDBREAK | DT_NOPREFIX);
  }
};

}  // namespace

std::unique_ptr<ClassProc> MakeStaticProc() { return std::make_unique<StaticProc>(); }

}  // namespace ui
