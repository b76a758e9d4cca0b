/*
 * Builds and runs modal message boxes. The three global and member entry points at the end all
 * funnel into ShowMessageBox, which first offers the request to the desktop's hook and only
 * without an answer creates a dialog from a bare template. Once its window exists, the dialog
 * measures the text, resizes itself, creates its buttons and stores the rectangles that painting
 * reads later. A click ends the dialog with the button's id, and that id travels back through
 * DoModal to the caller.
 */
#include "platform/ui/MessageBox.h"

#include <vector>

#include "platform/sys/MessageCatalog.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/WinApp.h"

namespace ui {

namespace {

constexpr int kMargin = 16;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;
constexpr int kTextMaxWidth = 420;

struct ButtonInfo {
  int id;
  const char* text;
};

// The order matters: the first entry becomes the default button and gets the focus. Types other
// than the two listed get OK alone. The texts are still untranslated here; OnInitDialog translates
// them as it creates the buttons.
std::vector<ButtonInfo> ButtonsFor(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, N_("确定")}, {IDCANCEL, N_("取消")}};
    case MB_YESNO: return {{IDYES, N_("是(&Y)")}, {IDNO, N_("否(&N)")}};
    default: return {{IDOK, N_("确定")}};
  }
}

class MessageBoxDialog : public CDialog {
public:
  MessageBoxDialog(const DialogTemplate& tpl, CWnd* owner, std::string text, UINT type)
      : CDialog(tpl, owner), text_(std::move(text)), type_(type) {}

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    CFont* font = GetFont();
    // Lay the box out around its text.
    CRect textRect(0, 0, kTextMaxWidth, 0);
    {
      // DT_CALCRECT draws nothing: it shrinks or grows textRect to the wrapped text, starting from
      // the maximum width. Font and wrapping flags must match those in OnPaint, or the text would
      // break differently from what was measured.
      CClientDC dc(this);
      if (font) dc.SelectObject(font);
      dc.DrawText(text_, &textRect, DT_LEFT | DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
    }
    bool icon = (type_ & MB_ICONMASK) != 0;
    int textLeft = kMargin + (icon ? kIconSize + 12 : 0);
    int textHeight = std::max(textRect.Height(), icon ? kIconSize : 0);
    std::vector<ButtonInfo> buttons = ButtonsFor(type_);
    // The last button has no gap after it, hence the -8: two buttons take 2 * 88 - 8 = 168 pixels,
    // so the box is at least 200 wide with its margins. A single button needs only 112, and the
    // minimum of 180 applies.
    int buttonsWidth = static_cast<int>(buttons.size()) * (kButtonWidth + 8) - 8;
    int width = std::max(textLeft + textRect.Width() + kMargin, buttonsWidth + 2 * kMargin);
    width = std::max(width, 180);
    int bandTop = kMargin + textHeight + kMargin;
    int height = bandTop + kButtonHeight + 2 * 12;

    ui::Window* w = Desktop()->Tree().Find(m_hWnd);
    // The layout so far is in client pixels, while MoveWindow takes the outer size, so the frame
    // is added first.
    CRect in = w->FrameInsets();
    CRect outer(0, 0, width + in.left + in.right, height + in.top + in.bottom);
    // Centred over the owner's window, or on the screen when there is no owner.
    CRect area(CPoint(0, 0), Desktop()->ScreenSize());
    if (CWnd* owner = GetOwner()) owner->GetWindowRect(&area);
    outer.OffsetRect(area.left + (area.Width() - outer.Width()) / 2, area.top + (area.Height() - outer.Height()) / 2);
    MoveWindow(&outer, FALSE);

    // Text shorter than the icon is centred against it: 12 pixels of text beside the 32-pixel icon
    // start at 16 + (32 - 12) / 2 = 26.
    textRect_ = CRect(textLeft, kMargin + (textHeight - textRect.Height()) / 2, textLeft + textRect.Width() + 2,
                      kMargin + (textHeight - textRect.Height()) / 2 + textRect.Height());
    iconRect_ = CRect(kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize);
    bandTop_ = bandTop;
    int x = width - kMargin - buttonsWidth;
    for (const ButtonInfo& info : buttons) {
      auto button = std::make_unique<CButton>();
      // buttons_ is empty only on the first pass, so exactly one button gets the default style.
      DWORD style =
          WS_CHILD | WS_VISIBLE | WS_TABSTOP | (buttons_.empty() ? DWORD(BS_DEFPUSHBUTTON) : DWORD(BS_PUSHBUTTON));
      button->Create(sys::Translate(info.text), style,
                     CRect(x, bandTop + 12, x + kButtonWidth, bandTop + 12 + kButtonHeight), this,
                     static_cast<UINT>(info.id));
      if (font) button->SetFont(font, FALSE);
      x += kButtonWidth + 8;
      buttons_.push_back(std::move(button));
    }
    SetDefID(static_cast<UINT>(buttons.front().id));
    buttons_.front()->SetFocus();
    return FALSE;  // the focus is set
  }

  // Ids that match no button are reported as handled but close nothing. In an OK/Cancel box
  // IDCANCEL is a real button, so Esc passes the first test and ends the box with IDCANCEL.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    int id = LOWORD(wParam);
    if (HIWORD(wParam) != BN_CLICKED) return FALSE;
    if (id == IDCANCEL && !HasButton(IDCANCEL)) {
      // Esc or the close box: a single OK box answers OK; a Yes/No box cannot be dismissed.
      if (HasButton(IDOK)) EndDialog(IDOK);
      return TRUE;
    }
    if (HasButton(id)) EndDialog(id);
    return TRUE;
  }

  void OnPaint() override {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CRect band(0, bandTop_, client.right, client.bottom);
    dc.FillSolidRect(&band, RGB(240, 240, 240));
    if (CFont* font = GetFont()) dc.SelectObject(font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    // DrawText takes a pointer to a modifiable rectangle; the copy keeps the stored layout intact
    // for the next repaint.
    CRect text = textRect_;
    dc.DrawText(text_, &text, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    // Comes after the text because DrawIcon may leave the text colour white.
    DrawIcon(dc);
  }

  BOOL OnEraseBkgnd(CDC* dc) override {
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, RGB(255, 255, 255));
    return TRUE;
  }

private:
  bool HasButton(int id) const {
    for (const auto& b : buttons_) {
      if (b->GetDlgCtrlID() == id) return true;
    }
    return false;
  }

  void DrawIcon(CDC& dc) {
    UINT icon = type_ & MB_ICONMASK;
    if (!icon) return;
    CRect r = iconRect_;
    if (icon == MB_ICONWARNING) {
      // A yellow warning triangle with a black exclamation mark.
      for (int y = 0; y < kIconSize - 2; ++y) {
        // Each row widens with y: row 0 has half = 0 and is 1 pixel wide, row 29 has half = 464 /
        // 30 = 15 and is 31 wide, which stays within the 32-pixel icon.
        int half = (y * kIconSize / 2) / (kIconSize - 2);
        int cx = r.left + kIconSize / 2;
        dc.FillSolidRect(cx - half, r.top + 1 + y, 2 * half + 1, 1, RGB(255, 196, 0));
      }
      dc.FillSolidRect(r.left + kIconSize / 2 - 1, r.top + 10, 3, 11, RGB(0, 0, 0));
      dc.FillSolidRect(r.left + kIconSize / 2 - 1, r.top + 24, 3, 3, RGB(0, 0, 0));
      return;
    }
    COLORREF fill = icon == MB_ICONERROR ? RGB(220, 40, 40) : RGB(30, 110, 220);
    CRgn disc;
    disc.CreateEllipticRgn(r.left, r.top, r.right, r.bottom);
    // The disc is filled as the rectangles that make up its region. Error is red with a cross;
    // question and the remaining icon types share the blue.
    for (const CRect& run : disc.Region().Rects()) dc.FillSolidRect(&run, fill);
    CRect mark(r.left + 10, r.top + 10, r.right - 10, r.bottom - 10);
    dc.SetTextColor(RGB(255, 255, 255));
    dc.DrawText(icon == MB_ICONERROR      ? "×"
                : icon == MB_ICONQUESTION ? "?"
                                          : "i",
                &mark, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }

  std::string text_;
  UINT type_;
  CRect textRect_;
  CRect iconRect_;
  // Top of the grey button strip in client coordinates; set in OnInitDialog, like the two
  // rectangles above.
  int bandTop_ = 0;
  std::vector<std::unique_ptr<CButton>> buttons_;
};

}  // namespace

// Returns 0 without a current desktop. A hook's answer is returned as it is, before any window is
// made.
int ShowMessageBox(HWND owner, std::string_view text, std::string_view caption, UINT type) {
  Desktop* d = Desktop::Current();
  if (!d) return 0;
  MessageBoxRequest request{owner, std::string(text), std::string(caption), type};
  if (auto answer = d->Dialogs().AskMessageBoxHook(request)) return *answer;

  DialogTemplate tpl;
  tpl.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  // Only a starting size; OnInitDialog replaces it once the text is measured.
  tpl.cx = 120;
  tpl.cy = 60;
  tpl.fontName = "宋体";
  tpl.fontPoints = 9;
  tpl.caption = std::string(caption);
  if (tpl.caption.empty()) {
    CWinApp* app = AfxGetApp();
    tpl.caption = app && !app->m_pszAppName.empty() ? app->m_pszAppName : sys::Translate("错误");
  }
  MessageBoxDialog box(tpl, CWnd::FromHandle(owner), std::string(text), type);
  return static_cast<int>(box.DoModal());
}

}  // namespace ui

// The empty caption makes ShowMessageBox pick the title. Without an application or main window the
// box has no owner.
int AfxMessageBox(std::string_view text, UINT type, UINT) {
  CWinApp* app = AfxGetApp();
  HWND owner = app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : nullptr;
  return ui::ShowMessageBox(owner, text, "", type);
}

int MessageBox(HWND owner, std::string_view text, std::string_view caption, UINT type) {
  return ui::ShowMessageBox(owner, text, caption, type);
}

int CWnd::MessageBox(std::string_view text, std::string_view caption, UINT type) {
  return ui::ShowMessageBox(m_hWnd, text, caption, type);
}
