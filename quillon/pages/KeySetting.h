#pragma once
// KeySetting: the button assignment page. A picture of the mouse with its six numbered
// buttons, one assignment button per programmable mouse button and the two image-file
// buttons. A click on an assignment button opens the function menu; the chosen function's
// code goes straight into the main window's TX image (the words of the profile the page
// shows) and its name onto the button. Nothing reaches the mouse until Apply or OK.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gdi/Image.h"
#include "platform/sys/MessageCatalog.h"
#include "platform/ui/Dialog.h"
#include "quillon/controls/AlphaButton.h"
#include "quillon/controls/IconColorMenu.h"
#include "quillon/controls/PngButton.h"
#include "quillon/pages/FolderMemory.h"
#include "quillon/pages/Page.h"
#include "quillon/pages/PageHost.h"

namespace pages {

inline constexpr const char* kProfileOneName = "KeySetting1";
inline constexpr const char* kProfileTwoName = "KeySetting2";

// Warnings of the image-file buttons when the file system refuses (caption "警告").
inline constexpr const char* kImageFileUnreadableText = N_("无法读取该文件,未加载参数!");
inline constexpr const char* kImageFileUnwritableText = N_("无法写入文件,参数未保存!");

// One visible assignment button: its control, the first TX word of its pair in profile 1
// (profile 2 lies 23 words above), its row on the page and its marker on the picture.
struct AssignButtonPlace {
  int controlId;
  int profileOneWord;
  int row;
  CPoint marker;
};
// In the order of the fill step: left, right, middle, CPI switch, forward, back.
extern const std::array<AssignButtonPlace, 6> kAssignButtons;
constexpr int kProfileTwoOffset = 23;

class KeySetting : public Page {
public:
  KeySetting();
  ~KeySetting() override;

  // Set by the main window right after it created the page.
  void SetHost(PageHost* host) { host_ = host; }
  // Where the image-file dialogs start; none: in the home folder.
  void SetFolderMemory(FolderMemory* folders) { folders_ = folders; }
  void SetTxImage(std::uint16_t* words) { tx_ = words; }
  void SetProfileName(std::string_view name) { profileName_ = name; }
  const std::string& ProfileName() const { return profileName_; }

  // The fill step: the six visible buttons show the decoded functions of the current profile.
  void ButtonsFromTxImage();
  // The function chosen in the menu: its code into the target words, its menu text onto the
  // clicked button.
  void ApplyFunction(int commandId, std::uint32_t code);

  // The six visible assignment buttons (present mouse) and the four file buttons (any device).
  void EnableAssignButtons(bool enable);
  void EnableFileButtons(bool enable);

  int TargetWord() const { return targetWord_; }
  controls::CAlphaButton& AssignButton(int controlId) { return buttons_[static_cast<size_t>(controlId - 1001)]; }
  controls::CIconColorMenu& FunctionMenu() { return menu_; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnPaint() override;
  void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;
  void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis) override;

private:
  void OnAssignButton(int controlId);
  void OnCombinationKey();
  void OnSaveImages();
  void OnOpenImage();
  // The file dialog of "保存配置" or "打开配置", started in the remembered folder; the chosen
  // path, none when the user cancelled.
  std::optional<std::string> AskForFile(bool open);
  void Warn(const char* text);

  PageHost* host_ = nullptr;
  FolderMemory* folders_ = nullptr;
  std::uint16_t* tx_ = nullptr;
  std::string profileName_;
  std::array<controls::CAlphaButton, 12> buttons_;
  std::array<controls::CPNGButton, 4> fileButtons_;  // 1013..1016
  // 136 the mouse, 137 the number column, 207..212 the markers "1".."6".
  std::array<CImage, 8> pictures_;
  controls::CIconColorMenu menu_;
  int targetWord_ = 0;
  controls::CAlphaButton* clicked_ = nullptr;
};

}  // namespace pages
