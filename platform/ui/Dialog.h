#pragma once
// Dialogs made from templates held as data. A modal dialog (DoModal) disables its owner and
// runs its own loop until EndDialog, then returns the result; a modeless one (Create) lives
// in its parent like any child window, as the pages of a dialog do. The dialog handles its
// keys before its controls see them: Enter presses the default button, Esc cancels, Tab moves
// the focus, unless the focused control asks for those keys with WM_GETDLGCODE.

#include <memory>
#include <string>

#include "platform/gdi/Font.h"
#include "platform/ui/Resources.h"
#include "platform/ui/Wnd.h"

using INT_PTR = std::intptr_t;

class CDataExchange {
public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
  CWnd* m_pDlgWnd;
  BOOL m_bSaveAndValidate;
  bool failed = false;
  void Fail() { failed = true; }
};

// Binds a control object to the dialog's control `id` (once): the object takes over the
// window and its PreSubclassWindow hook runs.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Text(CDataExchange* dx, int id, std::string& value);
void DDX_Check(CDataExchange* dx, int id, int& value);

class CDialog : public CWnd {
public:
  CDialog() = default;
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);
  CDialog(const ui::DialogTemplate& tpl, CWnd* parent = nullptr);
  ~CDialog() override;

  virtual INT_PTR DoModal();
  // Modeless: the dialog as a window of `parent` (a child when the template says WS_CHILD).
  BOOL Create(UINT templateId, CWnd* parent = nullptr);
  BOOL CreateIndirect(const ui::DialogTemplate& tpl, CWnd* parent = nullptr);
  void EndDialog(int result);

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();

  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  void NextDlgCtrl();
  void PrevDlgCtrl();
  void GotoDlgCtrl(CWnd* control);
  // The id of the default push button (IDOK when none is marked).
  UINT GetDefID() const;
  void SetDefID(UINT id);
  bool IsModal() const { return modal_; }
  int Result() const { return result_; }

  CWnd* m_pParentWnd = nullptr;
  UINT m_nIDTemplate = 0;

protected:
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // Gives a control the focus as the dialog does on its own: a field comes selected whole.
  void FocusControl(HWND control);

private:
  BOOL CreateFromTemplate(const ui::DialogTemplate& tpl, CWnd* parent, bool modal);
  const ui::DialogTemplate* Template() const;
  std::vector<HWND> TabStops() const;
  void MoveFocus(bool forward);

  std::unique_ptr<ui::DialogTemplate> ownTemplate_;
  std::unique_ptr<CFont> font_;
  bool modal_ = false;
  bool ended_ = false;
  int result_ = 0;
  UINT defId_ = 0;
};

// The extended dialog: a dialog that can fill its background with a colour of its own.
class CDialogEx : public CDialog {
public:
  using CDialog::CDialog;
  void SetBackgroundColor(COLORREF color) {
    background_ = color;
    hasBackground_ = true;
  }

protected:
  CBrush* OnCtlColor(CDC* dc, CWnd* control, UINT ctlType) override;

private:
  COLORREF background_ = 0;
  bool hasBackground_ = false;
  CBrush brush_;
};
