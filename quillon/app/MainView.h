#pragma once
// What the main window shows around the skin: the four pages, the nine buttons, the link and
// battery pictures, the progress bar and the status line under the pages; the poll timers;
// and the state the pages and the device work share. The window lays it out and forwards its
// commands; the posters of the device work (WatchPoster, PathPoster) bring the worker's
// results here. Window thread.

#include <string>

#include "platform/ui/Controls.h"
#include "quillon/app/MainPages.h"
#include "quillon/app/MainState.h"
#include "quillon/app/StatusPictures.h"
#include "quillon/app/WatchSetup.h"
#include "quillon/controls/PngButton.h"

namespace app {

// Timers of the main window.
constexpr UINT_PTR kBatteryTimer = 1;
constexpr UINT_PTR kIconTimer = 2;
constexpr UINT_PTR kProfileTimer = 3;

class MainView {
public:
  // `window` is the main window, whose controls these are.
  MainView(CWnd& window, const WatchSetup& setup);

  void Exchange(CDataExchange* dx);
  // Places, loads and creates the controls: the pages in their rectangle, the buttons above
  // them (only Cancel usable), the grey pictures, the progress bar hidden.
  void LayOut(pages::PageHost& host, pages::FolderMemory& folders);

  CWnd& Window() { return window_; }
  MainState& State() { return state_; }
  const MainState& State() const { return state_; }
  MainPages& Pages() { return pages_; }
  StatusPictures& Pictures() { return pictures_; }

  void ShowPage(int pageButton);
  // The profile commands: the key page's buttons and DPI of profile 1 or 2; nothing while
  // the mouse is absent.
  void SelectProfile(int profile);
  // The key page's profile name and the profile buttons for profile 1 or 2.
  void ShowProfile(int profile);
  // The device's pictures and the controls that need it.
  void ShowPresence(device::DeviceKind kind, bool present);
  // The last steps of a device's set-up: timers, system page, Apply and OK, key page, profile 1.
  void FinishSetUp();
  // Apply, OK, the page buttons and the pages' device buttons.
  void EnableDeviceControls(bool enable);
  // The status line under the pages: `text` ("" hides it); it gives way to the progress bar.
  void ShowStatusText(const std::string& text);
  // What keeps the window from a device, in the status line: a device the user may not open
  // (the watch's text, "" for none), else no device found since the last rescan found none,
  // naming `quillonctl doctor`.
  void ShowPermissionProblem(const std::string& text);
  void ShowNoDevice();
  void ShowProgress(bool visible);
  void SetProgress(int percent);
  // The battery picture the last levels and the links choose (the icon timer's tick).
  void UpdateBatteryPicture() { pictures_.Update(state_.txPresent, state_.rxPresent); }
  void StartTimers();
  void StopTimers();
  // The whole window repaints.
  void Invalidate() { window_.Invalidate(FALSE); }
  // The colours of the status line, drawn straight onto the skin; none for other controls.
  CBrush* StatusLineColours(CDC* dc, CWnd* control);

private:
  void SetProfileButtons(int profile);
  void UpdateStatusLine();

  CWnd& window_;
  const WatchSetup& setup_;
  MainState state_;
  MainPages pages_{state_};
  StatusPictures pictures_;
  controls::CPNGButton applyButton_;
  controls::CPNGButton cancelButton_;
  controls::CPNGButton okButton_;
  controls::CPNGButton keyPageButton_;
  controls::CPNGButton systemPageButton_;
  controls::CPNGButton advancedPageButton_;
  controls::CPNGButton sensitivityPageButton_;
  controls::CPNGButton profile1Button_;
  controls::CPNGButton profile2Button_;
  CProgressCtrl progress_;
  CStatic statusLine_;  // in the progress bar's place while no transfer runs
  CBrush statusBrush_;  // hollow: the line is drawn straight onto the skin
  std::string permissionProblem_;  // "" while the user may open what was found
  bool noDevice_ = false;          // the last rescan found neither device
  bool timersRunning_ = false;
};

}  // namespace app
