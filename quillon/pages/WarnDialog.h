#pragma once
// CWarnDialog: the skinned box that asks before a factory reset. The caller runs it modally
// and then reads Confirmed(): only the dialog's own "确定" confirms; Enter, Esc and "取消" do
// not. The box is dragged by any point that is not a button.

#include <string>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Font.h"
#include "platform/sys/MessageCatalog.h"
#include "platform/ui/Dialog.h"
#include "quillon/controls/AlphaButton.h"

namespace pages {

inline constexpr const char* kFactoryResetQuestion = N_("确定将设备参数恢复到出厂值？");
inline constexpr const char* kWarningTitle = N_("警告!");

class CWarnDialog : public CDialogEx {
public:
  explicit CWarnDialog(CWnd* parent = nullptr);

  bool Confirmed() const { return confirmed_; }
  const std::string& Message() const { return message_; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  LRESULT OnNcHitTest(CPoint screen) override;

private:
  std::string message_ = sys::Translate(kFactoryResetQuestion);
  controls::CAlphaButton cancelButton_;
  controls::CAlphaButton okButton_;
  bool confirmed_ = false;
  CBitmap background_;
  CFont font_;
};

}  // namespace pages
