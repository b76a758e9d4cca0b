// The static class: text, bitmaps and owner-drawn statics.

#include <algorithm>

#include "platform/ui/ControlProc.h"
#include "platform/ui/ControlSupport.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/Resources.h"

namespace ui {

namespace {

// A static without SS_NOTIFY is invisible to the mouse; with it, a button release is reported to
// the parent. Painting is done in one step, background included.
class StaticProc final : public ControlProc {
private:
  // Clicks go through a static to what is under it unless it asks to hear them.
  Result OnNcHitTest() override { return W()->style & SS_NOTIFY ? kDefault : Result(HTTRANSPARENT); }
  Result OnGetDlgCode() override { return DLGC_STATIC; }
  // Reports the erase as done, because Paint takes care of the background.
  Result OnEraseBkgnd() override { return 1; }
  Result OnPaint() override {
    Paint(D(), H());
    return 0;
  }
  Result OnLButtonUp(CPoint) override {
    if (W()->style & SS_NOTIFY) Notify(0);
    return 0;
  }
  Result OnSetText(std::string_view text) override { return ShowText(text); }

  static void Paint(Desktop& d, HWND h) {
    Window* w = d.Tree().Find(h);
    CPaintDC dc(w->object);
    CRect r = w->ClientRect();
    // The low five bits hold one type number, not separate flags, so they are compared whole:
    // SS_OWNERDRAW is 0x0D, and testing single bits would also match SS_CENTER (1).
    if ((w->style & 0x1F) == SS_OWNERDRAW) {
      DRAWITEMSTRUCT dis;
      dis.CtlType = ODT_STATIC;
      dis.CtlID = w->id;
      dis.itemState = w->Enabled() ? 0u : UINT(ODS_DISABLED);
      dis.hwndItem = h;
      // Points at the local DC, so the owner may use it only while it handles WM_DRAWITEM.
      dis.pDC = &dc;
      dis.rcItem = r;
      d.Send(ParentOf(w), WM_DRAWITEM, w->id, reinterpret_cast<LPARAM>(&dis));
      return;
    }
    SelectFont(w, dc);
    PaintBackground(d, h, WM_CTLCOLORSTATIC, dc, r, kFace);
    // Set after PaintBackground, so grey wins over a text colour chosen in answer to
    // WM_CTLCOLORSTATIC.
    if (!w->Enabled()) dc.SetTextColor(kGrayText);
    UINT align = (w->style & 0x1F) == SS_CENTER ? DT_CENTER : (w->style & 0x1F) == SS_RIGHT ? DT_RIGHT : DT_LEFT;
    dc.DrawText(w->text, &r, align | DT_WORDBREAK | DT_NOPREFIX);
  }
};

}  // namespace

std::unique_ptr<ClassProc> MakeStaticProc() { return std::make_unique<StaticProc>(); }

}  // namespace ui
