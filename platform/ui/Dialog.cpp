/*
 * Builds dialogs out of template data, runs them modally or modelessly, and moves values between
 * controls and variables. Create, CreateIndirect and DoModal all lead to CreateFromTemplate, which
 * makes the window and its controls and then sends WM_INITDIALOG, so OnInitDialog can rely on the
 * controls being there. Button clicks and translated Enter and Esc keys meet in OnCommand, which
 * leads to OnOK or OnCancel and from there to EndDialog. EndDialog just records the result and
 * sets ended_; the loop in DoModal watches that flag and destroys the window.
 */
#include "platform/ui/Dialog.h"

#include <functional>

#include "platform/ui/Desktop.h"
#include "platform/ui/WinApp.h"

namespace {

ui::Desktop* D() { return ui::Desktop::Current(); }

// Either bit marks a push button; which one is set tells whether it is the default one at the
// moment.
bool IsPushButton(UINT dlgCode) { return (dlgCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0; }

}  // namespace

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  // DoDataExchange runs again at each UpdateData, so this check keeps later passes from
  // subclassing the same control twice.
  if (control.m_hWnd) return;  // bound already
  CWnd* item = dx->m_pDlgWnd->GetDlgItem(id);
  if (!item || !control.SubclassWindow(item->m_hWnd)) dx->Fail();
}

// A missing control marks the exchange as failed and leaves the value untouched; the exchanges
// after it still run.
void DDX_Text(CDataExchange* dx, int id, std::string& value) {
  CWnd* item = dx->m_pDlgWnd->GetDlgItem(id);
  if (!item) return dx->Fail();
  if (dx->m_bSaveAndValidate) {
    value = item->GetWindowText();
  } else {
    item->SetWindowText(value);
  }
}

// The int carries the state number of BM_GETCHECK as it is, not a value forced to 0 or 1.
void DDX_Check(CDataExchange* dx, int id, int& value) {
  CWnd* item = dx->m_pDlgWnd->GetDlgItem(id);
  if (!item) return dx->Fail();
  if (dx->m_bSaveAndValidate) {
    value = static_cast<int>(item->SendMessage(BM_GETCHECK));
  } else {
    item->SendMessage(BM_SETCHECK, static_cast<WPARAM>(value));
  }
}

// The direction is seen from the dialog: TRUE reads the controls into variables, FALSE writes the
// variables to the controls. One failed item makes the whole call return FALSE, but values read by
// then stay changed.
BOOL CWnd::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  DoDataExchange(&dx);
  return !dx.failed;
}

CDialog::CDialog(UINT templateId, CWnd* parent) : m_pParentWnd(parent), m_nIDTemplate(templateId) {}

CDialog::CDialog(const ui::DialogTemplate& tpl, CWnd* parent)
    : m_pParentWnd(parent), ownTemplate_(std::make_unique<ui::DialogTemplate>(tpl)) {}

CDialog::~CDialog() {
  // The window goes here, before the members are destroyed, because it and its controls hold a
  // plain pointer to the font that font_ owns.
  if (m_hWnd) DestroyWindow();
}

const ui::DialogTemplate* CDialog::Template() const {
  // A template held by the dialog wins over the resource id, so m_nIDTemplate has no effect once
  // ownTemplate_ is set.
  if (ownTemplate_) return ownTemplate_.get();
  return D() ? D()->Resources().Dialog(static_cast<int>(m_nIDTemplate)) : nullptr;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  m_nIDTemplate = templateId;
  const ui::DialogTemplate* tpl = Template();
  return tpl ? CreateFromTemplate(*tpl, parent, false) : FALSE;
}

BOOL CDialog::CreateIndirect(const ui::DialogTemplate& tpl, CWnd* parent) {
  // The copy lets the caller's template go out of scope after the call.
  ownTemplate_ = std::make_unique<ui::DialogTemplate>(tpl);
  return CreateFromTemplate(*ownTemplate_, parent, false);
}

BOOL CDialog::CreateFromTemplate(const ui::DialogTemplate& tpl, CWnd* parent, bool modal) {
  ui::Desktop* d = D();
  // One object stands for one window at a time; a second create fails before any state is touched.
  if (!d || m_hWnd) return FALSE;
  m_pParentWnd = parent;
  modal_ = modal;
  ended_ = false;
  result_ = 0;

  // The template gives the size of the client area, so a throwaway window with the same style is
  // asked for its frame. With insets of 3 on both sides, a client width of 200 gives an outer
  // width of 206.
  ui::Window probe;
  probe.style = tpl.style;
  CRect in = probe.FrameInsets();
  CSize client(ui::DluToPixelsX(tpl.cx), ui::DluToPixelsY(tpl.cy));
  CSize outer(client.cx + in.left + in.right, client.cy + in.top + in.bottom);
  CRect rect;
  bool child = (tpl.style & WS_CHILD) != 0;
  if (child) {
    rect = CRect(CPoint(ui::DluToPixelsX(tpl.x), ui::DluToPixelsY(tpl.y)), outer);
  } else {
    CRect area(CPoint(0, 0), d->ScreenSize());
    if (parent && parent->m_hWnd) area = d->Tree().WindowRectOnScreen(d->Tree().TopLevelOf(parent->m_hWnd));
    // A position of (0, 0) counts as "not given" and centres the dialog too. In an area starting
    // at 100 and 800 wide, a dialog 300 wide gets its left edge at 100 + (800 - 300) / 2 = 350.
    if ((tpl.style & DS_CENTER) || (tpl.x == 0 && tpl.y == 0)) {
      rect = CRect(CPoint(area.left + (area.Width() - outer.cx) / 2, area.top + (area.Height() - outer.cy) / 2), outer);
    } else {
      rect = CRect(CPoint(area.left + ui::DluToPixelsX(tpl.x), area.top + ui::DluToPixelsY(tpl.y)), outer);
    }
  }

  font_ = std::make_unique<CFont>();
  // The size goes in as tenths of a point, so 9 points become 90. Without a font the dialog is
  // still made, and the steps that hand the font on are skipped.
  if (!font_->CreatePointFont(tpl.fontPoints * 10, tpl.fontName)) font_.reset();

  CREATESTRUCT cs;
  cs.hwndParent = parent ? parent->m_hWnd : nullptr;
  // The window starts hidden, so its controls and OnInitDialog are finished before ShowWindow
  // below brings it up.
  cs.style = tpl.style & ~WS_VISIBLE;
  cs.dwExStyle = tpl.exStyle;
  cs.rect = rect;
  cs.name = tpl.caption;
  cs.className = ui::kDialogClass;
  if (!d->CreateWindowFor(this, cs)) return FALSE;
  if (font_) d->Tree().Find(m_hWnd)->font = font_.get();

  for (const ui::DialogItem& item : tpl.items) {
    CREATESTRUCT ic;
    ic.hwndParent = m_hWnd;
    ic.style = item.style | WS_CHILD | WS_VISIBLE;
    ic.rect = ui::DluRect(item.x, item.y, item.cx, item.cy);
    ic.name = item.caption;
    ic.className = item.className;
    ic.id = static_cast<UINT>(item.id);
    HWND h = d->CreateWindowFor(nullptr, ic);
    // A control that could not be made is left out and the rest of the dialog goes on; code that
    // looks it up must expect null.
    if (!h) continue;
    if (font_) d->Send(h, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    // The button type is a number in the low style bits, not a flag, hence the mask. Other classes
    // use those bits for other things, so the class is checked as well. If several buttons are
    // marked, the last one wins.
    if ((item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && item.className == ui::kButtonClass) defId_ = item.id;
  }

  // A dialog that ended already in its initialisation is not shown.
  if (SendMessage(WM_INITDIALOG, 0, 0) && !ended_) {
    // A nonzero answer to WM_INITDIALOG asks for the default focus. A handler that has placed the
    // focus itself returns FALSE, as CFileDialog does.
    std::vector<HWND> stops = TabStops();
    if (!stops.empty()) FocusControl(stops.front());
  }
  // This counts as success: the loop in DoModal then finds ended_ set and passes on the result.
  if (ended_ && modal_) return TRUE;
  if ((tpl.style & WS_VISIBLE) || modal) ShowWindow(SW_SHOW);
  return TRUE;
}

INT_PTR CDialog::DoModal() {
  const ui::DialogTemplate* tpl = Template();
  ui::Desktop* d = D();
  if (!tpl || !d) return -1;
  HWND owner = nullptr;
  if (m_pParentWnd && m_pParentWnd->m_hWnd) {
    owner = d->Tree().TopLevelOf(m_pParentWnd->m_hWnd);
  } else if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd && app->m_pMainWnd->m_hWnd) {
    owner = app->m_pMainWnd->m_hWnd;
  } else {
    owner = d->Input().Active();
  }
  CWnd* ownerWnd = FromHandle(owner);
  // The styles change for the modal run, so this works on a copy and leaves the stored template as
  // it was.
  ui::DialogTemplate modalTpl = *tpl;
  modalTpl.style &= ~WS_CHILD;
  modalTpl.style |= WS_POPUP;
  // Only an owner this call disabled is enabled again. With a second modal dialog over the same
  // owner, the inner one leaves it disabled for the outer one.
  bool ownerWasEnabled = owner && d->Tree().Find(owner)->Enabled();
  if (ownerWasEnabled) d->EnableWindow(owner, false);
  if (!CreateFromTemplate(modalTpl, ownerWnd, true)) {
    if (ownerWasEnabled) d->EnableWindow(owner, true);
    return -1;
  }
  // The loop also stops when the window is destroyed without EndDialog; the result is then the 0
  // set at creation.
  bool quit = !d->RunLoopUntil([this] { return ended_ || !m_hWnd; });
  // Give the owner its input back before this window goes, so activation returns to it.
  if (ownerWasEnabled && d->IsWindow(owner)) {
    d->EnableWindow(owner, true);
    d->SetActiveWindow(owner);
  }
  if (m_hWnd) DestroyWindow();
  modal_ = false;
  // A quit before EndDialog gives -1, but a result already recorded is kept even if the loop was
  // told to quit.
  return quit && !ended_ ? -1 : result_;
}

void CDialog::EndDialog(int result) {
  result_ = result;
  ended_ = true;
  // A modeless dialog is hidden, not destroyed, so its window and controls remain until the object
  // or its owner destroys them.
  if (!modal_ && m_hWnd) ShowWindow(SW_HIDE);
  // Wake the modal loop even when nothing else is queued.
  if (m_hWnd) PostMessage(WM_NULL);
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  // A failed exchange keeps the dialog open with what the user entered.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == WM_INITDIALOG) {
    *result = OnInitDialog();
    return TRUE;
  }
  return CWnd::OnWndMsg(msg, wParam, lParam, result);
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) != BN_CLICKED) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK: OnOK(); return TRUE;
    case IDCANCEL: OnCancel(); return TRUE;
    default: return FALSE;
  }
}

// Collects the focus order depth first: with children A, a page holding B and C, and D, the result
// is A, B, C, D. A hidden or disabled page drops out together with all its controls.
std::vector<HWND> CDialog::TabStops() const {
  std::vector<HWND> out;
  std::function<void(HWND)> walk = [&](HWND h) {
    ui::Window* w = D()->Tree().Find(h);
    if (!w) return;
    for (HWND c : w->children) {
      ui::Window* cw = D()->Tree().Find(c);
      if (!cw->Visible() || !cw->Enabled()) continue;
      if (cw->className == ui::kDialogClass) {
        walk(c);  // a page inside the dialog: its controls take part
      } else if (cw->style & WS_TABSTOP) {
        out.push_back(c);
      }
    }
  };
  walk(m_hWnd);
  return out;
}

void CDialog::MoveFocus(bool forward) {
  std::vector<HWND> stops = TabStops();
  if (stops.empty()) return;
  HWND f = D()->Input().Focus();
  auto it = std::find(stops.begin(), stops.end(), f);
  size_t i;
  if (it == stops.end()) {
    i = forward ? 0 : stops.size() - 1;
  } else {
    size_t at = static_cast<size_t>(it - stops.begin());
    // Both directions wrap around. With three stops, forward from 2 gives (2 + 1) % 3 = 0 and back
    // from 0 gives (0 + 3 - 1) % 3 = 2; adding the size first keeps the unsigned index from going
    // below zero.
    i = forward ? (at + 1) % stops.size() : (at + stops.size() - 1) % stops.size();
  }
  FocusControl(stops[i]);
}

void CDialog::FocusControl(HWND control) {
  D()->Input().SetFocus(control);
  // A field the dialog moves to is selected whole, so what the user types replaces it.
  if (::SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) ::SendMessage(control, EM_SETSEL, 0, -1);
}

void CDialog::NextDlgCtrl() { MoveFocus(true); }
void CDialog::PrevDlgCtrl() { MoveFocus(false); }

void CDialog::GotoDlgCtrl(CWnd* control) {
  if (control) control->SetFocus();
}

UINT CDialog::GetDefID() const { return defId_ ? defId_ : UINT(IDOK); }
// Zero stands for "none marked", so setting it brings back IDOK.
void CDialog::SetDefID(UINT id) { defId_ = id; }

BOOL CDialog::PreTranslateMessage(MSG* msg) {
  // A dialog inside another one leaves the dialog keys to the outer dialog.
  if (GetStyle() & WS_CHILD) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_CHAR) return FALSE;
  if (msg->hwnd != m_hWnd && !IsChild(FromHandle(msg->hwnd))) return FALSE;
  // The control gets the message itself along with the question, so it can answer for this very
  // key.
  UINT code = static_cast<UINT>(::SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)));
  if (code & DLGC_WANTALLKEYS) return FALSE;
  UINT key = static_cast<UINT>(msg->wParam);
  if (msg->message == WM_CHAR) {
    // The characters of the keys handled below must not reach the control a second time.
    return key == '\r' || key == 0x1B || (key == '\t' && !(code & DLGC_WANTTAB));
  }
  switch (key) {
    case VK_TAB:
      if (code & DLGC_WANTTAB) return FALSE;
      // GetKeyState is negative while the key is down, so Shift turns the direction round.
      MoveFocus(GetKeyState(VK_SHIFT) >= 0);
      return TRUE;
    case VK_RETURN: {
      HWND target = nullptr;
      UINT id = 0;
      // A focused push button takes Enter for itself; anywhere else the key goes to the default
      // button.
      if (IsPushButton(code)) {
        target = msg->hwnd;
        id = static_cast<UINT>(FromHandle(target)->GetDlgCtrlID());
      } else {
        id = GetDefID();
        CWnd* def = GetDlgItem(static_cast<int>(id));
        // A disabled default button swallows the key. If no control has the id, the command is
        // still sent with a null handle, so OnOK can run in a dialog without an OK button.
        if (def && !def->IsWindowEnabled()) return TRUE;
        target = def ? def->m_hWnd : nullptr;
      }
      SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<int>(id), BN_CLICKED), reinterpret_cast<LPARAM>(target));
      return TRUE;
    }
    case VK_ESCAPE: {
      CWnd* cancel = GetDlgItem(IDCANCEL);
      if (cancel && !cancel->IsWindowEnabled()) return TRUE;
      SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                  reinterpret_cast<LPARAM>(cancel ? cancel->m_hWnd : nullptr));
      return TRUE;
    }
    default: return FALSE;
  }
}

CBrush* CDialogEx::OnCtlColor(CDC* dc, CWnd* control, UINT ctlType) {
  if (ctlType == CTLCOLOR_DLG && hasBackground_) {
    // The brush is kept between calls because the caller gets a pointer to it, and it is rebuilt
    // only after the colour has changed.
    if (!brush_.IsCreated() || brush_.Color() != background_) {
      brush_.DeleteObject();
      brush_.CreateSolidBrush(background_);
    }
    return &brush_;
  }
  return CDialog::OnCtlColor(dc, control, ctlType);
}
