#pragma once
// The configuration window in a test: a headless desktop with the program's resources, the
// simulated mouse and receiver in memory (their protocol waits on a manual clock, so a
// rescan or an Apply takes no time), and the message boxes and file dialogs answered by the
// test. Timers do not run by themselves; a test fires them with Timer().

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/headless/HeadlessBackend.h"
#include "platform/sys/Clock.h"
#include "platform/sys/RegistryStore.h"
#include "platform/ui/Desktop.h"
#include "quillon/app/QuillonDlg.h"
#include "sim/TxRxBackend.h"

namespace app_test {

// The simulated devices as the window sees them, counting the enumerations (a rescan makes
// one per device kind) and the time of each, and the reports sent to the devices.
class CountingHid final : public hid::Backend {
public:
  explicit CountingHid(hid::Backend& inner) : inner_(inner) {}
  std::vector<hid::InterfaceInfo> Enumerate() override;
  hid::OpenResult Open(const std::string& path) override;
  std::vector<std::int64_t> EnumeratedAtMs() const;
  // Set-feature reports to either device, failed ones included.
  int Reports() const { return *reports_; }
  // Opens of `path` fail as for a user without the udev rule (EACCES), or succeed again.
  void Deny(const std::string& path, bool denied);

private:
  hid::Backend& inner_;
  mutable std::mutex mutex_;
  std::vector<std::int64_t> times_;
  std::vector<std::string> denied_;
  std::shared_ptr<std::atomic<int>> reports_ = std::make_shared<std::atomic<int>>(0);
};

// A 24-bit BMP file, `inside(x, y)` black, the rest white.
void WriteBmp24(const std::string& path, int width, int height, const std::function<bool(int, int)>& inside);

class MainWindowTest : public ::testing::Test {
protected:
  MainWindowTest();
  ~MainWindowTest() override;

  // The devices as they start; change before Open().
  sim::TxRxState& Devices() { return initial_; }
  // Creates the main window and lets its first rescan finish.
  void Open();
  // Closes the main window and lets it go, so Open() can start another on new devices.
  void Close();
  // Lets the window thread and the worker finish what they have to do.
  void Settle();
  // A click on a control of the main window or of a page (its BN_CLICKED), then Settle.
  void Click(int id, CWnd* page = nullptr);
  void Timer(UINT_PTR id);
  // A device-change notification, as the system sends it.
  void Notify();
  void Plug(bool tx, bool present);
  // Opens the function menu of a key page assignment button and picks `command` in it.
  void ChooseFunction(int button, int command);
  // Opens and closes the function menu of an assignment button: the button is the target of
  // the next function.
  void TargetButton(int button);

  // Plays `steps` in the first visible pop-up of ours that holds control `marker`, one step
  // each time the window thread is idle (as a user's input comes), while `open` runs and
  // shows that pop-up modally.
  using DialogStep = std::function<void(CWnd& dialog)>;
  void PlayInDialog(int marker, std::vector<DialogStep> steps, const std::function<void()>& open);
  // Steps: a click on a control of the pop-up; a key pressed and released.
  DialogStep ClickOn(int id);
  DialogStep Press(UINT vk);
  // The centre of a control of a page or of the main window, in screen pixels.
  CPoint CentreOf(int id, CWnd* page = nullptr);

  bool Visible(int id) { return dlg_->Control(id).IsWindowVisible() != FALSE; }
  bool Enabled(int id, CWnd* page = nullptr);
  std::string Caption(int id, CWnd& page) { return page.GetDlgItem(id)->GetWindowText(); }
  // The battery picture shown (0 when none is).
  int BatteryShown();

  sys::ManualClock deviceClock_;
  bool realDeviceClock_ = false;             // protocol waits and the rescan's quiet time take real time
  std::string statePath_;                    // the devices' state file; empty: memory only
  std::vector<std::string> deniedAtOpen_;    // device paths the user may not open at first
  pointer::PointerSettings* pointer_ = nullptr;  // the system page's settings; none by default
  UINT timerMs_ = 0;                         // the three timers' interval; 0: they never run
  headless::HeadlessBackend* screen_ = nullptr;
  std::unique_ptr<ui::Desktop> desktop_;
  sim::TxRxState initial_;
  std::unique_ptr<sim::TxRxBackend> sim_;
  std::unique_ptr<CountingHid> hid_;
  std::unique_ptr<app::CQuillonDlg> dlg_;
  std::vector<ui::MessageBoxRequest> boxes_;
  std::deque<int> boxAnswers_;  // the answers to the next boxes; IDOK once they are used up
  std::deque<ui::FileDialogAnswer> fileAnswers_;
  std::vector<ui::FileDialogRequest> fileRequests_;  // every file dialog asked for
  sys::RegistryStore* store_ = nullptr;              // the user's settings; none by default
};

}  // namespace app_test
