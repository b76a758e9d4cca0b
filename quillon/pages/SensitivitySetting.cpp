#include "quillon/pages/SensitivitySetting.h"

#include <algorithm>

#include "quillon/res/Dialogs.h"

namespace pages {

using namespace res::sensitivity;

SensitivitySetting::SensitivitySetting() : Page(res::kSensitivityPageId) {}

void SensitivitySetting::DpiFromTxImage(const device::Image& tx, std::string_view profileName) {
  const auto profile = device::ProfileFromName(profileName);
  if (!profile) return;
  const device::DpiBlockView view = device::DecodeDpiBlock(tx, *profile);
  values_.sliders = view.levels;
  if (view.enabledCount) values_.checkedLevels = *view.enabledCount;
  if (view.selected) values_.selectedLevel = *view.selected;
}

void SensitivitySetting::RateFromTxImage(const device::Image& tx) {
  values_.rate = device::DecodeReportRate(tx[device::kTxReportRateWord]);
}

void SensitivitySetting::SensitivityToTxImage(device::Image& tx, std::string_view profileName) const {
  if (const auto profile = device::ProfileFromName(profileName)) {
    device::DpiBlock block;
    block.levels = values_.sliders;
    block.enabledCount = std::clamp(values_.checkedLevels, 1, 4);
    block.selected = values_.selectedLevel.value_or(0);
    const auto words = device::EncodeDpiBlock(block);
    std::copy(words.begin(), words.end(), tx.begin() + device::DpiBlockWord(*profile));
  }
  if (values_.rate) tx[device::kTxReportRateWord] = device::EncodeReportRate(*values_.rate);
}

void SensitivitySetting::EnableMouseControls(bool enable) {
  for (int id : {kRate125, kRate500, kRate1000}) {
    if (CWnd* c = GetDlgItem(id)) c->EnableWindow(enable);
  }
  for (int i = 0; i < 4; ++i) {
    for (int id : {kLevelBoxes[i], kLevelSliders[i], kLevelGroups[i]}) {
      if (CWnd* c = GetDlgItem(id)) c->EnableWindow(enable);
    }
  }
}

}  // namespace pages
