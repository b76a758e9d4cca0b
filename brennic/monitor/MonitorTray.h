#pragma once
// The monitor's tray icon and its menu. Its tip is text 1004, and while the user may not open
// the mouse a second line names the mouse's node and the udev rule file (text 1006). A while
// after the icon was added, it says once on stderr when no notification area has taken it:
// otherwise a monitor whose session has no tray runs without a sign.

#include <functional>
#include <memory>
#include <string>

#include "brennic/res/TrayIconImage.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Wnd.h"

namespace brennic {

class MonitorTray {
public:
  // `owner` is the window whose icon it is: it gets the icon's messages and kTrayCheckTimer.
  MonitorTray(CWnd& owner, std::function<std::string(unsigned)> text, TrayIconSet icon)
      : owner_(owner), text_(std::move(text)), icon_(std::move(icon)) {}

  // Adds the icon (nothing when it shows already).
  void Show(const std::string& deniedNode);
  // A shown icon's tip follows the node.
  void SetDeniedNode(const std::string& deniedNode);
  // A line for the tip: what the desktop needs before profiles follow the program in front
  // (GNOME Shell: our extension enabled); "" for none.
  void SetDesktopNeed(const std::string& need);
  void Hide();
  bool Shown() const { return shown_; }
  // kTrayCheckTimer ticked.
  void OnCheckTimer();
  // The menu at the cursor, as a right click on the icon asks.
  void ShowMenu();

private:
  std::string Text(unsigned id) const { return text_ ? text_(id) : std::string(); }
  std::string Tip() const;
  void UpdateTip();
  // The menu: open the tool (the default item), a separator, exit. The icon carries a copy for
  // notification areas that show menus themselves.
  [[nodiscard]] bool BuildMenu(CMenu& menu) const;

  CWnd& owner_;
  std::function<std::string(unsigned)> text_;
  TrayIconSet icon_;
  std::string deniedNode_;  // "" while the user may open the mouse
  std::string desktopNeed_;
  bool shown_ = false;
  bool missingSaid_ = false;
};

// `text` with %1 and %2 replaced by `first` and `second`.
std::string Filled(std::string text, const std::string& first, const std::string& second);

}  // namespace brennic
