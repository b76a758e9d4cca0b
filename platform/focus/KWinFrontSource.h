#pragma once
// The program in front under KWin (KDE Plasma 5 and 6 on Wayland): KWin tells no other program
// which window is active, but runs scripts. At start a script of ours is written to the user's
// runtime folder and loaded through KWin's D-Bus scripting (org.kde.KWin /Scripting,
// org.kde.kwin.Scripting: unloadScript(name) for one a crashed run left behind,
// loadScript(path, name), start()). Inside KWin it follows window activation
// (workspace.windowActivated on Plasma 6, workspace.clientActivated on Plasma 5) and calls
// our FrontReportObject with each active window's class, caption, pid and X window, and once
// at once with the window active now. The end unloads it (unloadScript(name)).
//
// KWin tells pid 0 for an X program that sets no _NET_WM_PID; Front() then asks the display,
// Xwayland, which client made the window (ResolveXClient).

#include <filesystem>
#include <memory>

#include "platform/focus/FrontReportObject.h"

namespace focus {

class KWinFrontSource final : public FrontProgramSource {
public:
  // `busName`: our object's; `scriptName`: the name KWin knows the script by; the script's file
  // goes into `folder`. Null, with the reason, when KWin cannot be asked or refuses the script.
  static std::unique_ptr<KWinFrontSource> Make(const std::string& busName, const std::string& scriptName,
                                               const std::filesystem::path& folder, Changed changed,
                                               const sys::TraceChannel& trace, std::string* problem);
  ~KWinFrontSource() override;

  std::string Desktop() const override { return "KWin"; }
  FrontAnswer Front() override;

  // The script's text for `busName`.
  static std::string Script(const std::string& busName);

private:
  KWinFrontSource(const std::string& busName, std::string scriptName, std::filesystem::path file,
                  const sys::TraceChannel& trace);
  // Unloads the script by its name; false when KWin refused or did not answer.
  bool Unload();

  std::string scriptName_;
  std::filesystem::path file_;
  bool loaded_ = false;
  FrontReportObject object_;
};

}  // namespace focus
