/*
 * Keeps tray icons in a plain list where owner and id together identify one: adding a known pair
 * fails, as does changing or removing an unknown one. A click goes through the attached sink.
 */
#include "platform/headless/RecordingTrayHost.h"

#include <algorithm>

namespace headless {

std::vector<ui::TrayIconDesc>::iterator RecordingTrayHost::Locate(HWND owner, UINT id) {
  return std::find_if(icons_.begin(), icons_.end(),
                      [&](const ui::TrayIconDesc& s) { return s.owner == owner && s.id == id; });
}

bool RecordingTrayHost::Add(const ui::TrayIconDesc& desc) {
  if (Locate(desc.owner, desc.id) != icons_.end()) return false;
  icons_.push_back(desc);
  return true;
}

bool RecordingTrayHost::Modify(const ui::TrayIconDesc& desc) {
  auto it = Locate(desc.owner, desc.id);
  if (it == icons_.end()) return false;
  *it = desc;
  return true;
}

bool RecordingTrayHost::Remove(HWND owner, UINT id) {
  auto it = Locate(owner, id);
  if (it == icons_.end()) return false;
  icons_.erase(it);
  return true;
}

std::optional<ui::TrayIconDesc> RecordingTrayHost::Find(HWND owner, UINT id) const {
  // The cast lets the const lookup share Locate, which changes nothing itself.
  auto it = const_cast<RecordingTrayHost*>(this)->Locate(owner, id);
  if (it == icons_.end()) return std::nullopt;
  return *it;
}

bool RecordingTrayHost::Click(HWND owner, UINT id, UINT mouseMessage) {
  auto it = Locate(owner, id);
  if (it == icons_.end() || !sink_) return false;
  // The icon is read before pumping, because the owner's handler may remove it and leave the
  // iterator invalid.
  bool posted = sink_->TrayIconEvent(owner, it->callbackMessage, id, mouseMessage);
  sink_->PumpPending();
  return posted;
}

}  // namespace headless
