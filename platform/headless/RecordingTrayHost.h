#pragma once
// The notification area of the headless backend: it keeps the icons it is given, in the order
// they came, and lets a test click one, which reaches the owner as its callback message.

#include <optional>
#include <vector>

#include "platform/ui/DisplaySink.h"
#include "platform/ui/TrayIcon.h"

namespace headless {

class RecordingTrayHost final : public ui::TrayIconHost {
public:
  void Attach(ui::DisplaySink& sink) { sink_ = &sink; }

  bool Add(const ui::TrayIconDesc& desc) override;
  bool Modify(const ui::TrayIconDesc& desc) override;
  bool Remove(HWND owner, UINT id) override;
  std::optional<ui::TrayIconDesc> Find(HWND owner, UINT id) const override;
  // Every icon added shows, unless the test takes the session's tray away.
  bool Shown(HWND owner, UINT id) const override { return trayPresent_ && Find(owner, id).has_value(); }
  void SetTrayPresent(bool present) { trayPresent_ = present; }

  const std::vector<ui::TrayIconDesc>& Icons() const { return icons_; }
  // The user's mouse message on an icon (WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, ...): posted to
  // the owner as the callback message. False when there is no such icon.
  bool Click(HWND owner, UINT id, UINT mouseMessage);

private:
  std::vector<ui::TrayIconDesc>::iterator Locate(HWND owner, UINT id);

  ui::DisplaySink* sink_ = nullptr;
  std::vector<ui::TrayIconDesc> icons_;
  bool trayPresent_ = true;
};

}  // namespace headless
