#pragma once
// SystemSetting: the desktop's pointer speed and precision, double-click time and wheel
// steps. It touches no device word: SystemFromWindows reads the user's settings into the page,
// SystemToWindows applies the page, SystemDefaults restores and applies the built-in values.
// Reading and applying happen only while a device is present.

#include "platform/sys/PointerSettings.h"
#include "quillon/pages/Page.h"
#include "quillon/pages/PageHost.h"

namespace pages {

class SystemSetting : public Page {
public:
  SystemSetting();

  void SetHost(PageHost* host) { host_ = host; }
  // The user's pointer settings; null until the main window hands them over.
  void SetPointerSettings(sys::PointerSettings* settings) { settings_ = settings; }

  void SystemFromWindows();
  void SystemToWindows();
  void SystemDefaults();

  // The five controls the page enables after reading the settings.
  void EnableControls(bool enable);

private:
  bool AnyDevicePresent() const { return host_ && (host_->TxPresent() || host_->RxPresent()); }

  PageHost* host_ = nullptr;
  sys::PointerSettings* settings_ = nullptr;
};

}  // namespace pages
