/*
 * Carries a program's notification-area icon to the backend's tray host and picks the picture that
 * suits a given size. Shell_NotifyIcon builds a full description, from nothing for an add and from
 * the host's current one for a change, and then overwrites just the fields whose flags are set.
 * The menu is copied into plain items beforehand, so the host gets no live menu handle.
 * IconPictures puts the pictures in order, and NearestIcon relies on that order.
 */
#include "platform/ui/TrayIcon.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/Backend.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Menu.h"

namespace {

// The top-level items of a live menu as a notification area shows them; submenus are not
// carried (no tray menu of ours has one), so an item that opens one is left out.
std::vector<ui::TrayMenuItem> MenuCopy(HMENU menu) {
  std::vector<ui::TrayMenuItem> out;
  const std::vector<ui::MenuItem>* items = ui::MenuItems(menu);
  if (!items) return out;
  const UINT defaultId = ui::DefaultMenuItem(menu);
  for (const ui::MenuItem& item : *items) {
    if (item.IsPopup()) continue;
    if (item.IsSeparator()) {
      ui::TrayMenuItem separator;
      separator.separator = true;
      out.push_back(separator);
      continue;
    }
    out.push_back({.id = item.id, .text = item.text, .enabled = item.IsEnabled(), .isDefault = item.id == defaultId});
  }
  return out;
}

}  // namespace

BOOL Shell_NotifyIcon(DWORD message, const NOTIFYICONDATA* data) {
  ui::Desktop* d = ui::Desktop::Current();
  if (!d || !data || !d->IsWindow(data->hWnd)) return FALSE;
  // Read here, on the thread that owns the menu.
  const std::vector<ui::TrayMenuItem> menu = data->uFlags & NIF_MENU ? MenuCopy(data->hMenu) : std::vector<ui::TrayMenuItem>{};
  // Written inside the callback through a reference; it stays false for an unknown message or a
  // change to an icon the host does not have.
  bool done = false;
  d->WithBackend([&](ui::Backend& b) {
    ui::TrayIconHost& host = b.Tray();
    if (message == NIM_DELETE) {
      done = host.Remove(data->hWnd, data->uID);
      return;
    }
    ui::TrayIconDesc desc;
    if (message == NIM_MODIFY) {
      auto current = host.Find(data->hWnd, data->uID);
      if (!current) return;
      // Starting from the current description keeps every field whose flag is not set.
      desc = *current;
    } else if (message != NIM_ADD) {
      return;
    }
    desc.owner = data->hWnd;
    desc.id = data->uID;
    if (data->uFlags & NIF_MESSAGE) desc.callbackMessage = data->uCallbackMessage;
    // The picture, its other sizes and the theme names are replaced together, so none is left over
    // from the previous icon.
    if (data->uFlags & NIF_ICON) {
      desc.icon = data->hIcon;
      desc.sizes = data->hIconSizes;
      desc.themeIcon = data->iconName;
      desc.themePath = data->iconThemePath;
    }
    // The length is bounded by the array, so a tip that fills it without a terminator is still
    // read correctly.
    if (data->uFlags & NIF_TIP) desc.tip.assign(data->szTip, strnlen(data->szTip, sizeof data->szTip));
    if (data->uFlags & NIF_MENU) desc.menu = menu;
    done = message == NIM_ADD ? host.Add(desc) : host.Modify(desc);
  });
  return done;
}

namespace ui {

std::vector<std::shared_ptr<const gdi::Surface>> IconPictures(const TrayIconDesc& desc) {
  std::vector<std::shared_ptr<const gdi::Surface>> all;
  if (desc.icon) all.push_back(desc.icon);
  for (const auto& picture : desc.sizes) {
    if (picture) all.push_back(picture);
  }
  // Null pictures were left out above, so each pointer can be followed here.
  std::erase_if(all, [](const auto& p) { return p->Width() <= 0 || p->Height() <= 0; });
  // Stable, so of two equal widths the one added first comes first and unique keeps it: an icon of
  // 16 with sizes 32, 16 and 24 gives the icon itself, then 24 and 32.
  std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a->Width() < b->Width(); });
  all.erase(std::unique(all.begin(), all.end(), [](const auto& a, const auto& b) { return a->Width() == b->Width(); }),
            all.end());
  return all;
}

// The smallest picture at least `side` wide, else the widest: from 16, 24 and 32, a side of 20
// gives 24 and a side of 48 gives 32. Null when there is no usable picture.
std::shared_ptr<const gdi::Surface> NearestIcon(const TrayIconDesc& desc, int side) {
  const auto all = IconPictures(desc);
  for (const auto& picture : all) {
    if (picture->Width() >= side) return picture;
  }
  return all.empty() ? nullptr : all.back();
}

bool TrayIconShown(HWND owner, UINT id) {
  Desktop* d = Desktop::Current();
  if (!d) return false;
  bool shown = false;
  d->WithBackend([&](Backend& b) { shown = b.Tray().Shown(owner, id); });
  return shown;
}

}  // namespace ui
