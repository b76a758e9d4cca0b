#pragma once
// AssembleKey: the combination-key dialog of the function menu's "组合键". The user ticks
// modifiers and presses up to two keys; on "确定" the dialog hands back a keyboard function
// code and the text it showed, which the caller puts on the assignment button.

#include <cstdint>
#include <string>

#include "platform/ui/Dialog.h"

namespace pages {

class AssembleKey : public CDialogEx {
public:
  explicit AssembleKey(CWnd* parent = nullptr);

  // Read by the caller after the dialog has closed; code 0 means nothing to apply.
  std::uint32_t ResultCode() const { return resultCode_; }
  const std::string& ResultText() const { return resultText_; }
  void ResetResult() {
    resultCode_ = 0;
    resultText_.clear();
  }

protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
  std::uint32_t resultCode_ = 0;
  std::string resultText_;
};

}  // namespace pages
