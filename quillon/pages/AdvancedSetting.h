#pragma once
// AdvancedSetting: the receiver's USB product string and one-key web address, the mouse's
// breathing light and the factory reset. The strings reach the RX image only through the
// collect step (StringsToRxImage); the breathing switch writes its three TX words at once.

#include "platform/gdi/GdiObject.h"
#include "quillon/controls/PngButton.h"
#include "quillon/controls/PngCheckRadio.h"
#include "quillon/device/ParameterImage.h"
#include "quillon/pages/Page.h"
#include "quillon/pages/PageHost.h"

namespace pages {

class AdvancedSetting : public Page {
public:
  AdvancedSetting();

  void SetHost(PageHost* host) { host_ = host; }

  void BreathingFromTxImage(const device::Image& tx);
  void BreathingToTxImage(device::Image& tx) const;
  // A string the image does not hold (header 0) leaves its box as it was after a read from
  // the receiver; after a factory reset it empties the box, so the page shows what the
  // receiver now holds and the next Apply keeps it.
  enum class MissingString { kKeepBox, kEmptyBox };
  void StringsFromRxImage(const device::Image& rx, MissingString missing = MissingString::kKeepBox);
  void StringsToRxImage(device::Image& rx) const;

  void EnableMouseControls(bool enable);  // the breathing switch
  void ShowReceiverControls(bool show);   // the two fields and their hints
  void EnableResetButton(bool enable);

  bool BreathingChecked() const { return breathingBox_.state == controls::PNGCheckRadio::kChecked; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnPaint() override;
  CBrush* OnCtlColor(CDC* dc, CWnd* control, UINT ctlType) override;

private:
  void OnBreathingClicked();
  void OnFactoryReset();

  PageHost* host_ = nullptr;
  controls::CPNGButton resetButton_;
  controls::PNGCheckRadio breathingBox_;
  CBrush labelBrush_;  // hollow: the labels are drawn straight onto the panels
};

}  // namespace pages
