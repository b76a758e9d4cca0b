#pragma once
// SensitivitySetting: the page of the DPI levels of the current profile and the report rate.
// Each level has an on/off box, a slider over the DPI ladder, a field with the DPI of the
// slider and a group box that is lit when the level is the current one. The main window
// moves the page's values in and out of the TX image (DpiFromTxImage, RateFromTxImage,
// SensitivityToTxImage) with the encodings of the image's word map; the boxes keep to the
// level rules of quillon/settings/LevelRules.h.

#include <array>
#include <optional>
#include <string_view>

#include "platform/gdi/Image.h"
#include "quillon/controls/BitmapSlider.h"
#include "quillon/controls/ColorGroupBox.h"
#include "quillon/controls/PngCheckRadio.h"
#include "quillon/controls/SkinTexts.h"
#include "quillon/device/ParameterImage.h"
#include "quillon/pages/Page.h"
#include "quillon/pages/PageHost.h"
#include "quillon/settings/LevelRules.h"

namespace pages {

class SensitivitySetting : public Page {
public:
  SensitivitySetting();

  void SetHost(PageHost* host) { host_ = host; }

  // The fill steps: the DPI block of the profile the name selects, and the report rate.
  void DpiFromTxImage(const device::Image& tx, std::string_view profileName);
  void RateFromTxImage(const device::Image& tx);
  // The collect step: the DPI block of the named profile and word 9 (kept when no rate is
  // checked).
  void SensitivityToTxImage(device::Image& tx, std::string_view profileName) const;

  // The report-rate choices and the level controls; while enabled, the level controls follow
  // the boxes.
  void EnableMouseControls(bool enable);

  // What the page shows.
  settings::LevelState Levels() const;
  int SliderPosition(int level) const { return sliders_[static_cast<size_t>(level)].position; }
  std::optional<device::ReportRate> Rate() const;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnPaint() override;
  CBrush* OnCtlColor(CDC* dc, CWnd* control, UINT ctlType) override;

private:
  void OnLevelBox(int level);
  void OnLevelGroup(int level);
  void OnRate(int choice);
  void ShowLevels(const settings::LevelState& state);
  void ApplyEnables();
  void ShowValue(int level);

  PageHost* host_ = nullptr;
  bool mouseControlsEnabled_ = false;
  // In the order of the rate radios' ids: 125, 500, 1000 Hz.
  std::array<controls::PNGCheckRadio, 3> rates_;
  std::array<controls::PNGCheckRadio, 4> boxes_;
  std::array<controls::CBitmapSlider, 4> sliders_;
  std::array<controls::ColorGroupBox, 4> groups_;
  CImage ratePlate_;
  controls::SkinTexts ratePlateTexts_;  // its lines, when the window is translated
  CBrush valueBrush_;
};

}  // namespace pages
