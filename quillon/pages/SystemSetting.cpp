#include "quillon/pages/SystemSetting.h"

#include "quillon/res/Dialogs.h"

namespace pages {

using namespace res::systempage;

SystemSetting::SystemSetting() : Page(res::kSystemPageId) {}

// The page's controls are not drawn yet: reading and applying keep the settings as they are.
void SystemSetting::SystemFromWindows() {
  if (!AnyDevicePresent()) return;
  EnableControls(true);
}

void SystemSetting::SystemToWindows() {}

void SystemSetting::SystemDefaults() { SystemToWindows(); }

void SystemSetting::EnableControls(bool enable) {
  for (int id : {kSpeedSlider, kPrecisionBox, kDoubleClickSlider, kPageScrollBox, kHorizontalSlider, kVerticalSlider}) {
    if (CWnd* c = GetDlgItem(id)) c->EnableWindow(enable);
  }
}

}  // namespace pages
