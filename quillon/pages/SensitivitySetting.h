#pragma once
// SensitivitySetting: the page of the DPI levels of the current profile and the report rate.
// The main window moves its values in and out of the TX image (DpiFromTxImage,
// RateFromTxImage, SensitivityToTxImage) with the encodings of the image's word map.
//
// The page's controls come from template 133; until they are drawn and wired, the page keeps
// the values of the last fill and writes them back unchanged, so an Apply never disturbs the
// stored DPI block or report rate.

#include <array>
#include <optional>
#include <string_view>

#include "quillon/device/ParameterImage.h"
#include "quillon/pages/Page.h"
#include "quillon/pages/PageHost.h"

namespace pages {

class SensitivitySetting : public Page {
public:
  SensitivitySetting();

  void SetHost(PageHost* host) { host_ = host; }

  void DpiFromTxImage(const device::Image& tx, std::string_view profileName);
  void RateFromTxImage(const device::Image& tx);
  void SensitivityToTxImage(device::Image& tx, std::string_view profileName) const;

  // The report-rate choices, level boxes, sliders and level group boxes.
  void EnableMouseControls(bool enable);

  // The values the page shows.
  struct Values {
    std::array<int, 4> sliders{};      // ladder indexes 0..7
    int checkedLevels = 1;             // boxes 1..N are checked
    std::optional<int> selectedLevel;  // none before any fill selected one
    std::optional<device::ReportRate> rate;
  };
  const Values& Shown() const { return values_; }

private:
  PageHost* host_ = nullptr;
  Values values_;
};

}  // namespace pages
