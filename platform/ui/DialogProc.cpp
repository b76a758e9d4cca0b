// The dialog class: the face colour behind the controls of a dialog.

#include <algorithm>

#include "platform/ui/ControlSupport.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/Resources.h"

namespace ui {

namespace {

// Keeps no state of its own: what it needs comes from the window handle.
class DialogProc final : public ClassProc {
public:
  std::optional<LRESULT> Handle(Desktop& d, HWND h, UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_ERASEBKGND: {
        auto* dc = reinterpret_cast<CDC*>(wParam);
        Window* w = d.Tree().Find(h);
        // The dialog may choose its background by answering with a brush. Null means the face
        // colour, and a hollow brush leaves the area unpainted.
        auto* brush = reinterpret_cast<CBrush*>(d.Send(h, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(h)));
        CRect r = w->ClientRect();
        if (!brush) {
          dc->FillSolidRect(&r, kFace);
        } else if (!brush->IsHollow()) {
          dc->FillSolidRect(&r, brush->Color());
        }
        return 1;
      }
      // Closing becomes a click on Cancel, so OnCancel decides what happens; nothing is destroyed
      // here.
      case WM_CLOSE: d.Send(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); return 0;
      case WM_GETDLGCODE: return 0;
      default: return std::nullopt;
    }
  }
};

}  // namespace

std::unique_ptr<ClassProc> MakeDialogProc() { return std::make_unique<DialogProc>(); }

}  // namespace ui
