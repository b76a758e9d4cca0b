#pragma once
// CWarnDialog: the skinned box that asks before a factory reset. The caller runs it modally
// and then reads Confirmed(): only the dialog's own "确定" confirms; Enter, Esc and "取消" do
// not.

#include <string>

#include "platform/ui/Dialog.h"

namespace pages {

inline constexpr const char* kFactoryResetQuestion = "确定将设备参数恢复到出厂值？";

class CWarnDialog : public CDialogEx {
public:
  explicit CWarnDialog(CWnd* parent = nullptr);

  bool Confirmed() const { return confirmed_; }
  const std::string& Message() const { return message_; }

protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
  std::string message_ = kFactoryResetQuestion;
  bool confirmed_ = false;
};

}  // namespace pages
