#pragma once
// AssembleKey: the combination-key dialog of the function menu's "组合键". The user ticks
// modifiers and presses up to two keys; on "确定" the dialog hands back a keyboard function
// code and the text it showed, which the caller puts on the assignment button.
//
// Every key pressed while the dialog is up is taken before the dialog's own keyboard handling
// (so Enter and Esc are captured first and then still confirm or cancel). Modifiers go in
// front of the text in the order they are ticked; keys are appended; a third key is ignored.

#include <array>
#include <cstdint>
#include <string>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/GdiObject.h"
#include "platform/sys/MessageCatalog.h"
#include "platform/ui/Dialog.h"
#include "quillon/controls/AlphaButton.h"
#include "quillon/controls/PngButton.h"
#include "quillon/controls/PngCheckRadio.h"

namespace pages {

inline constexpr const char* kAssembleKeyTitle = N_("指派一组快捷方式");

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

  // What the dialog holds while it is up.
  std::string Text() const;
  std::uint8_t Modifiers() const { return modifiers_; }
  std::uint8_t FirstKey() const { return firstKey_; }
  std::uint8_t SecondKey() const { return secondKey_; }

  BOOL PreTranslateMessage(MSG* msg) override;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  CBrush* OnCtlColor(CDC* dc, CWnd* control, UINT ctlType) override;

private:
  void CaptureKey(UINT virtualKey);
  void OnModifierBox(size_t box);
  void OnConfirm();
  void OnClear();
  void OnClose();
  // Empties the text and the boxes and forgets the modifiers and keys.
  void Reset();
  void SetText(const std::string& text);

  // In the order of kModifiers: Ctrl, Shift, Alt, Win.
  std::array<controls::PNGCheckRadio, 4> boxes_;
  controls::CAlphaButton okButton_;
  controls::CAlphaButton clearButton_;
  controls::CPNGButton closeButton_;
  CBitmap background_;
  CFont titleFont_;
  CBrush textBrush_;

  std::uint8_t modifiers_ = 0;
  std::uint8_t firstKey_ = 0;
  std::uint8_t secondKey_ = 0;
  std::uint8_t keyCount_ = 0;
  std::uint8_t lastKeyCode_ = 0;
  std::string lastKeyName_;
  std::uint32_t resultCode_ = 0;
  std::string resultText_;
};

}  // namespace pages
