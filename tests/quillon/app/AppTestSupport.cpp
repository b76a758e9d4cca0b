/*
 * Runs the real configuration window against simulated devices on a headless desktop. Open builds
 * a chain in which the simulated backend is wrapped by CountingHid, which the dialog's watch uses,
 * so enumerations and feature reports can be counted and opens refused on the way through. Input
 * goes in through the screen or as window messages, and Settle then lets worker and window catch
 * up before a test looks at results. Modal menus and dialogs block the call that opens them, so
 * idle hooks set beforehand drive them from inside.
 */
#include "tests/quillon/app/AppTestSupport.h"

#include <algorithm>
#include <fstream>

#include "quillon/app/WatchRules.h"
#include "quillon/ctl/SimFirmware.h"
#include "quillon/res/Dialogs.h"

namespace app_test {

namespace {

void Put16(std::ofstream& out, std::uint16_t v) {
  // Low byte first, as BMP needs on any host: 0x1234 is written as 34 12.
  const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
  out.write(b, 2);
}
void Put32(std::ofstream& out, std::uint32_t v) {
  Put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
  Put16(out, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace

void WriteBmp24(const std::string& path, int width, int height, const std::function<bool(int, int)>& inside) {
  // BMP rows are padded to a multiple of 4 bytes: a width of 10 needs 30 bytes, and (30 + 3) / 4 *
  // 4 gives 32.
  const int stride = (width * 3 + 3) / 4 * 4;
  const std::uint32_t pixels = static_cast<std::uint32_t>(stride * height);
  std::ofstream out(path, std::ios::binary);
  out.write("BM", 2);
  // The pixels start after 54 bytes of headers: 14 for the file header and 40 for the info header.
  Put32(out, 54 + pixels);
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(width));
  Put32(out, static_cast<std::uint32_t>(height));
  Put16(out, 1);
  Put16(out, 24);
  // The last 24 bytes of the info header; zero is valid for each field here, including the
  // compression, where it means plain pixels.
  for (int i = 0; i < 6; ++i) Put32(out, 0);
  // Starts zeroed, and the loops touch only the first width * 3 bytes, so the padding stays zero
  // in each row.
  std::vector<char> row(static_cast<size_t>(stride), 0);
  for (int y = height - 1; y >= 0; --y) {  // bottom row first
    for (int x = 0; x < width; ++x) {
      const char v = inside(x, y) ? 0 : static_cast<char>(0xFF);
      for (int c = 0; c < 3; ++c) row[static_cast<size_t>(x * 3 + c)] = v;
    }
    out.write(row.data(), stride);
  }
}

std::vector<hid::InterfaceInfo> CountingHid::Enumerate() {
  {
    // The lock covers only the record, not the inner enumeration. The time comes from the real
    // clock even when the devices wait on the manual one.
    std::lock_guard lock(mutex_);
    times_.push_back(sys::RealClock().NowMs());
  }
  return inner_.Enumerate();
}

namespace {

// Passes each call on to the real device and counts the feature reports set. The counter is
// shared, so it stays valid even if the device outlives the CountingHid that opened it.
class CountingDevice final : public hid::Device {
public:
  CountingDevice(std::unique_ptr<hid::Device> inner, std::shared_ptr<std::atomic<int>> reports)
      : inner_(std::move(inner)), reports_(std::move(reports)) {}
  bool SetFeature(std::span<const std::uint8_t> report) override {
    // Counted before sending, so a report that fails counts too.
    ++*reports_;
    return inner_->SetFeature(report);
  }
  bool GetFeature(std::span<std::uint8_t> report) override { return inner_->GetFeature(report); }
  const std::string& LastError() const override { return inner_->LastError(); }
  bool TryLock() override { return inner_->TryLock(); }
  void Unlock() override { inner_->Unlock(); }

private:
  std::unique_ptr<hid::Device> inner_;
  std::shared_ptr<std::atomic<int>> reports_;
};

}  // namespace

void CountingHid::Deny(const std::string& path, bool denied) {
  std::lock_guard lock(mutex_);
  // Removing the path first keeps it in the list at most once, however often it is denied, so one
  // call with false lifts the denial.
  std::erase(denied_, path);
  if (denied) denied_.push_back(path);
}

hid::OpenResult CountingHid::Open(const std::string& path) {
  {
    std::lock_guard lock(mutex_);
    if (std::find(denied_.begin(), denied_.end(), path) != denied_.end()) {
      return {nullptr, hid::OpenError::PermissionDenied, "open: Permission denied (" + path + ")"};
    }
  }
  hid::OpenResult opened = inner_.Open(path);
  // A failed open has no device to wrap and goes back with its error unchanged.
  if (opened.device) opened.device = std::make_unique<CountingDevice>(std::move(opened.device), reports_);
  return opened;
}

std::vector<std::int64_t> CountingHid::EnumeratedAtMs() const {
  std::lock_guard lock(mutex_);
  return times_;
}

MainWindowTest::MainWindowTest() : initial_(sim::DefaultTxRxState(device::SimulatedFirmware().defaults)) {
  auto backend = std::make_unique<headless::HeadlessBackend>();
  // The desktop takes ownership of the backend below; this plain pointer stays for sending input
  // and is valid only while desktop_ lives.
  screen_ = backend.get();
  desktop_ = std::make_unique<ui::Desktop>(std::move(backend));
  res::RegisterResources(desktop_->Resources());
  desktop_->Dialogs().SetMessageBoxHook([this](const ui::MessageBoxRequest& r) -> std::optional<int> {
    boxes_.push_back(r);
    if (boxAnswers_.empty()) return IDOK;
    const int answer = boxAnswers_.front();
    boxAnswers_.pop_front();
    return answer;
  });
  desktop_->Dialogs().SetFileDialogHook([this](const ui::FileDialogRequest& r) -> std::optional<ui::FileDialogAnswer> {
    fileRequests_.push_back(r);
    // With no answer queued the dialog counts as cancelled.
    if (fileAnswers_.empty()) return ui::FileDialogAnswer{false, {}};
    ui::FileDialogAnswer answer = fileAnswers_.front();
    fileAnswers_.pop_front();
    return answer;
  });
}

MainWindowTest::~MainWindowTest() { Close(); }

void MainWindowTest::Close() {
  // The window may already have ended through OK or Cancel. The checks also let the destructor
  // call this again after a test has closed the window itself.
  if (dlg_ && dlg_->m_hWnd) dlg_->Close(IDCANCEL);
  dlg_.reset();
  desktop_->PumpPending();
}

void MainWindowTest::Open() {
  if (statePath_.empty()) {
    sim_ = std::make_unique<sim::TxRxBackend>(device::SimulatedFirmware(), initial_);
  } else {
    std::string error;
    sim_ = sim::TxRxBackend::Open(device::SimulatedFirmware(), statePath_, &error);
    ASSERT_TRUE(sim_) << error;
  }
  hid_ = std::make_unique<CountingHid>(*sim_);
  // Denied before the dialog exists, so its first rescan already meets the refusal.
  for (const std::string& path : deniedAtOpen_) hid_->Deny(path, true);
  sys::Clock& clock = realDeviceClock_ ? sys::RealClock() : static_cast<sys::Clock&>(deviceClock_);
  app::WatchSetup setup{*hid_, clock, pointer_, timerMs_, timerMs_, timerMs_, store_};
  dlg_ = std::make_unique<app::CQuillonDlg>(setup);
  dlg_->placeAt = CPoint(0, 0);
  ASSERT_TRUE(dlg_->Create(res::kMainDialogId, nullptr));
  Settle();
}

void MainWindowTest::Settle() {
  // The worker must finish first: what it leaves for the window thread is then handled by the pump
  // below.
  desktop_->RunLoopUntil([this] { return dlg_->WorkerIdle(); });
  desktop_->PumpPending();
}

void MainWindowTest::Click(int id, CWnd* page) {
  CWnd* owner = page ? page : dlg_.get();
  CWnd* control = owner->GetDlgItem(id);
  ASSERT_NE(control, nullptr) << id;
  CRect r;
  control->GetWindowRect(&r);
  screen_->Click(r.CenterPoint());
  Settle();
}

void MainWindowTest::Timer(UINT_PTR id) {
  // Sent straight to the window, so the handler runs even with an interval of 0.
  dlg_->SendMessage(WM_TIMER, id, 0);
  Settle();
}

void MainWindowTest::Notify() {
  dlg_->SendMessage(WM_DEVICECHANGE, 0x0007, 0);
  Settle();
}

void MainWindowTest::Plug(bool tx, bool present) {
  // Starts from the current state, so the other device and what both hold are kept.
  sim::TxRxState state = sim_->State();
  (tx ? state.tx : state.rx).present = present;
  sim_->SetState(state);
  Notify();
}

void MainWindowTest::ChooseFunction(int button, int command) {
  // The choice arrives as the menu sends it.
  TargetButton(button);
  dlg_->KeyPage().SendMessage(WM_COMMAND, static_cast<WPARAM>(command), 0);
  Settle();
}

void MainWindowTest::TargetButton(int button) {
  // The menu is modal: the idle hook closes it once it is up.
  desktop_->SetIdleHook([this] {
    for (HWND h : desktop_->Tree().TopLevels()) {
      const ui::Window* w = desktop_->Tree().Find(h);
      if (w && w->className == ui::kMenuClass && w->Visible()) {
        desktop_->Sink().Key(VK_ESCAPE, true);
        desktop_->Sink().Key(VK_ESCAPE, false);
        return true;
      }
    }
    return false;
  });
  Click(button, &dlg_->KeyPage());
  desktop_->SetIdleHook(nullptr);
}

void MainWindowTest::PlayInDialog(int marker, std::vector<DialogStep> steps, const std::function<void()>& open) {
  // The hook below holds this and steps by reference, so it must be taken off before the method
  // returns.
  size_t next = 0;
  screen_->SetPumpAfterInput(false);  // the dialog's own loop handles each step's input
  desktop_->SetIdleHook([&] {
    if (next >= steps.size()) return false;
    for (HWND h : desktop_->Tree().TopLevels()) {
      CWnd* w = CWnd::FromHandle(h);
      if (w && w != dlg_.get() && w->IsWindowVisible() && w->GetDlgItem(marker)) {
        // The index moves on before the step runs, so if the step itself lets the thread go idle,
        // the following step is played and not the same one again.
        steps[next++](*w);
        return true;
      }
    }
    return false;
  });
  open();
  desktop_->SetIdleHook(nullptr);
  screen_->SetPumpAfterInput(true);
  EXPECT_EQ(next, steps.size()) << "the dialog closed before its last step";
}

MainWindowTest::DialogStep MainWindowTest::ClickOn(int id) {
  // The control is looked up when the step is played; the dialog does not exist yet when the step
  // is made.
  return [this, id](CWnd& dialog) {
    CRect r;
    dialog.GetDlgItem(id)->GetWindowRect(&r);
    screen_->Click(r.CenterPoint());
  };
}

MainWindowTest::DialogStep MainWindowTest::Press(UINT vk) {
  return [this, vk](CWnd&) {
    screen_->KeyDown(vk);
    screen_->KeyUp(vk);
  };
}

CPoint MainWindowTest::CentreOf(int id, CWnd* page) {
  CWnd* owner = page ? page : dlg_.get();
  CRect r;
  owner->GetDlgItem(id)->GetWindowRect(&r);
  return r.CenterPoint();
}

bool MainWindowTest::Enabled(int id, CWnd* page) {
  CWnd* owner = page ? page : dlg_.get();
  return owner->GetDlgItem(id)->IsWindowEnabled() != FALSE;
}

int MainWindowTest::BatteryShown() {
  int shown = 0;
  for (int id : app::kBatteryPictures) {
    if (Visible(id)) {
      // A failed expectation does not stop the loop, so with two pictures visible the later one in
      // the list is returned.
      EXPECT_EQ(shown, 0) << "two battery pictures at once: " << shown << " and " << id;
      shown = id;
    }
  }
  return shown;
}

}  // namespace app_test
