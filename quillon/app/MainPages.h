#pragma once
// The four setting pages of the main window in their one rectangle, one shown at a time, and
// their collect and fill steps together: the images of MainState in and out of the pages.
// Window thread.

#include "quillon/app/MainState.h"
#include "quillon/device/ImageTransfer.h"
#include "quillon/pages/AdvancedSetting.h"
#include "quillon/pages/FolderMemory.h"
#include "quillon/pages/KeySetting.h"
#include "quillon/pages/PageHost.h"
#include "quillon/pages/SensitivitySetting.h"
#include "quillon/pages/SystemSetting.h"

namespace app {

class MainPages final : public device::ImageSteps {
public:
  explicit MainPages(MainState& state) : state_(state) {}

  // Makes the pages children of `window`, which hosts them, in the page rectangle; the key
  // page shows, on profile 1 of the TX image.
  void Create(CWnd& window, pages::PageHost& host, pages::FolderMemory& folders, pointer::PointerSettings* pointer);

  // The page of a page button shows; the other page buttons can be pressed.
  void Show(int pageButton);
  // The key page's profile (1 or 2), and the profile fill: its buttons and DPI levels.
  void SetProfile(int profile);
  void FillProfile();
  // The window holds a copy of `image` as the device's and fills the pages from it.
  void Hold(device::DeviceKind kind, const device::Image& image);
  // The factory reset's fill of a device's new image.
  void HoldReset(device::DeviceKind kind, const device::Image& image);
  // The controls a device's presence enables (the mouse's) or shows (the receiver's).
  void ShowPresence(device::DeviceKind kind, bool present);
  // The buttons that need a device: the key page's file buttons and the factory reset.
  void EnableDeviceButtons(bool enable);

  pages::KeySetting& Key() { return key_; }
  pages::SensitivitySetting& Sensitivity() { return sensitivity_; }
  pages::AdvancedSetting& Advanced() { return advanced_; }
  pages::SystemSetting& System() { return system_; }

  // --- The collect and fill steps of the four pages ---
  void CollectTx(device::Image& tx) override;
  void FillFromTx(const device::Image& tx) override;
  void CollectRx(device::Image& rx) override;
  void FillFromRx(const device::Image& rx) override;
  void FillFromResetRx(const device::Image& rx) override;

private:
  MainState& state_;
  CWnd* window_ = nullptr;
  pages::AdvancedSetting advanced_;
  pages::SystemSetting system_;
  pages::SensitivitySetting sensitivity_;
  pages::KeySetting key_;
};

}  // namespace app
