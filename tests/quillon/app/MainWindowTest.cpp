// The main window with its device watch and the button assignment page, on the simulated
// mouse and receiver: what the user sees and what the devices end up holding.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/ui/FileDialog.h"
#include "platform/ui/Menu.h"
#include "quillon/app/RunDriver.h"
#include "quillon/ctl/SimFirmware.h"
#include "quillon/device/ImageFile.h"
#include "quillon/res/Dialogs.h"
#include "quillon/settings/ButtonFunctions.h"
#include "tests/platform/sys/FileTestSupport.h"
#include "tests/quillon/app/AppTestSupport.h"

namespace {

using app_test::MainWindowTest;

using namespace res::mainwnd;
using res::keypage::kBackButton;
using res::keypage::kForwardButton;
using res::keypage::kOpenButton;
using res::keypage::kSaveButton;
constexpr int kMuteCommand = 32857;
// The advanced page and the warning before a factory reset.
using res::advanced::kAddressEdit;
using res::advanced::kProductEdit;
using res::advanced::kResetButton;
constexpr int kWarnCancel = res::warn::kCancelButton, kWarnOk = res::warn::kOkButton;
constexpr const char* kBusyText = "设备忙,请稍后再试!";

// The overview's road of one change, played by the same driver as `quillon --script`: the
// pointer opens the "前进" button's menu, goes to "办公功能键", picks "复制" and presses Apply.
TEST_F(MainWindowTest, RoadOfOneChangeReachesBothDevices) {
  Open();
  ASSERT_TRUE(dlg_->TxPresent() && dlg_->RxPresent());

  std::string error;
  auto script = app::ParseScript(
      "click 555 437\n"   // "前进", fourth row of the key page
      "move 550 621\n"    // "办公功能键"
      "click 670 647\n"   // "复制"
      "click 636 682\n",  // "应用"
      &error);
  ASSERT_TRUE(script) << error;
  app::RunDriver driver(*desktop_, screen_);
  driver.Play(std::move(*script));
  ASSERT_TRUE(driver.Start(dlg_->m_hWnd));
  desktop_->RunLoopUntil([&] { return driver.Finished() && dlg_->WorkerIdle(); });
  Settle();

  EXPECT_EQ(Caption(kForwardButton, dlg_->KeyPage()), "复制");
  const sim::TxRxState devices = sim_->State();
  EXPECT_EQ(devices.tx.words[20], 0x0201);
  EXPECT_EQ(devices.tx.words[21], 0x0600);
  EXPECT_EQ(devices.tx.words[10], 0x5A3C);
  EXPECT_EQ(devices.tx.plainCommits, 2);  // the write's own commit, then Apply's last one
  EXPECT_EQ(devices.tx.fullCommits, 0);
  EXPECT_EQ(devices.rx.words[31], 0x5A4D);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "成功写入设备!");
  EXPECT_EQ(boxes_[0].caption, "标题");
  EXPECT_EQ(boxes_[0].type, UINT(MB_OKCANCEL));
  EXPECT_FALSE(dlg_->Busy());
  EXPECT_FALSE(Visible(kProgress));
}

// A device the user may not open is said once on stderr and stays in the status line under the
// pages until a rescan opens it.
TEST_F(MainWindowTest, ADeviceTheUserMayNotOpenIsSaidInTheStatusLineUntilItOpens) {
  const std::string problem =
      "no permission to open the device (open: Permission denied (sim:tx)); install packaging/70-quillon.rules "
      "into /etc/udev/rules.d and plug the device in again";
  deniedAtOpen_ = {sim::kSimTxPath};
  testing::internal::CaptureStderr();
  Open();
  Notify();  // a second rescan says nothing new
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "quillon: " + problem + "\n");
  EXPECT_FALSE(dlg_->TxPresent());
  EXPECT_TRUE(dlg_->RxPresent());
  EXPECT_TRUE(Visible(kStatusLine));
  EXPECT_EQ(dlg_->Control(kStatusLine).GetWindowText(), problem);

  hid_->Deny(sim::kSimTxPath, false);  // the rule installed, the mouse plugged in again
  Notify();
  EXPECT_TRUE(dlg_->TxPresent());
  EXPECT_FALSE(Visible(kStatusLine));
  EXPECT_EQ(dlg_->Control(kStatusLine).GetWindowText(), "");
}

// Without a device the window does not stay silent: its status line says so and names the
// command that tells why, until a device is found.
TEST_F(MainWindowTest, WithoutADeviceTheStatusLineSaysSoUntilOneIsFound) {
  constexpr int kStatusLine = 1097;
  const std::string noDevice = "未找到设备：请连接鼠标或接收器。运行 quillonctl doctor 可查看原因。";
  Devices().tx.present = false;
  Devices().rx.present = false;
  Open();
  EXPECT_TRUE(Visible(kStatusLine));
  EXPECT_EQ(dlg_->Control(kStatusLine).GetWindowText(), noDevice);
  Plug(false, true);
  EXPECT_FALSE(Visible(kStatusLine));
  Plug(false, false);
  EXPECT_EQ(dlg_->Control(kStatusLine).GetWindowText(), noDevice);
  Plug(true, true);
  EXPECT_EQ(dlg_->Control(kStatusLine).GetWindowText(), "");
}

TEST_F(MainWindowTest, PluggingAndUnpluggingSwitchPicturesAndControls) {
  Devices().tx.present = false;
  Devices().rx.present = false;
  Devices().tx.battery = 0;  // charging
  Devices().rx.battery = 3;
  Open();
  auto& key = dlg_->KeyPage();
  auto state = [&] {
    std::string s;
    for (int id : {kUsbGrey, kUsbGreen, kWirelessGrey, kWirelessGreen}) s += Visible(id) ? '1' : '0';
    s += ' ';
    for (int id :
         {kApplyButton, kOkButton, kKeyPageButton, kSystemPageButton, kAdvancedPageButton, kSensitivityPageButton}) {
      s += Enabled(id) ? '1' : '0';
    }
    s += ' ';
    s += Enabled(kForwardButton, &key) ? '1' : '0';
    s += Enabled(kSaveButton, &key) ? '1' : '0';
    return s;
  };
  EXPECT_EQ(state(), "1010 000000 00");
  EXPECT_EQ(BatteryShown(), kBatteryEmpty);
  EXPECT_TRUE(Enabled(kCancelButton));

  Plug(true, true);
  EXPECT_EQ(state(), "0110 110111 11");  // the key page shown: its button is the current one
  EXPECT_EQ(BatteryShown(), kBatteryGreen1);  // charging: one bar, then two, ...
  Timer(app::kIconTimer);
  EXPECT_EQ(BatteryShown(), kBatteryGreen2);
  EXPECT_FALSE(Enabled(kProfile1Button));
  EXPECT_TRUE(Enabled(kProfile2Button));

  // The receiver's fields on the advanced page come and go with it.
  auto receiverFields = [&] { return (dlg_->AdvancedPage().GetDlgItem(kProductEdit)->GetStyle() & WS_VISIBLE) != 0; };
  EXPECT_FALSE(receiverFields());
  Plug(false, true);
  EXPECT_EQ(state(), "0101 110111 11");
  EXPECT_TRUE(receiverFields());

  Plug(true, false);  // the receiver stays
  EXPECT_EQ(state(), "1001 110111 01");
  Timer(app::kIconTimer);
  EXPECT_EQ(BatteryShown(), kBatteryUnknown);  // never polled: a question mark
  Timer(app::kBatteryTimer);
  Timer(app::kIconTimer);
  EXPECT_EQ(BatteryShown(), kBatteryYellow);  // the receiver's answer 3: yellow

  Plug(false, false);
  EXPECT_EQ(state(), "1010 000000 00");
  EXPECT_FALSE(receiverFields());
  EXPECT_EQ(BatteryShown(), kBatteryEmpty);
  EXPECT_TRUE(dlg_->KeyPage().IsWindowVisible());
}

TEST_F(MainWindowTest, PagesFollowAProfileReportedOnTwoPollsInARow) {
  Open();
  auto& key = dlg_->KeyPage();
  auto setProfile = [&](int p) {
    sim::TxRxState s = sim_->State();
    s.tx.profile = p;
    sim_->SetState(s);
  };
  const std::string profile2Back = settings::DecodeFunction(0x01000800);  // default words 45, 46
  ASSERT_NE(Caption(kBackButton, key), profile2Back);

  setProfile(2);
  Timer(app::kProfileTimer);
  setProfile(1);
  Timer(app::kProfileTimer);  // one odd answer between ones changes nothing
  EXPECT_EQ(key.ProfileName(), "KeySetting1");

  setProfile(2);
  Timer(app::kProfileTimer);
  EXPECT_EQ(key.ProfileName(), "KeySetting1");
  Timer(app::kProfileTimer);
  EXPECT_EQ(key.ProfileName(), "KeySetting2");
  EXPECT_EQ(Caption(kBackButton, key), profile2Back);
  EXPECT_TRUE(Enabled(kProfile1Button));
  EXPECT_FALSE(Enabled(kProfile2Button));
}

TEST_F(MainWindowTest, ARejectedWordFailsTheApplyAndLeavesTheRestUnwritten) {
  // The mouse holds a valid image of its own, so unwritten words are told from written ones.
  Devices().tx.words[10] = 0x5A3C;
  Devices().tx.words[40] = 0x1234;
  Devices().tx.rejectWrite = sim::WordStoreState::RejectWrite{20, 5};
  Open();
  dlg_->TxImage()[40] = 0x4321;
  Click(kApplyButton);

  const sim::TxRxState devices = sim_->State();
  EXPECT_EQ(devices.tx.words[10], 0);  // written as 0 with the data; no marker follows
  EXPECT_EQ(devices.tx.words[40], 0x1234);
  EXPECT_EQ(devices.tx.fullCommits, 0);
  EXPECT_EQ(devices.tx.plainCommits, 1);  // only Apply's last commit
  EXPECT_EQ(devices.rx.words[31], 0x5A4D);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "写入设备失败!");
  EXPECT_EQ(boxes_[0].caption, "标题");
  EXPECT_EQ(boxes_[0].type, UINT(MB_OK | MB_ICONWARNING));
  EXPECT_TRUE(dlg_->IsWindowEnabled());
}

TEST_F(MainWindowTest, OkWritesBothDevicesThenCloses) {
  Open();
  dlg_->TxImage()[40] = 0x4321;
  Click(kOkButton);
  const sim::TxRxState devices = sim_->State();
  EXPECT_EQ(devices.tx.words[40], 0x4321);
  EXPECT_EQ(devices.tx.words[10], 0x5A3C);
  EXPECT_EQ(devices.tx.plainCommits, 2);
  EXPECT_EQ(devices.rx.words[31], 0x5A4D);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "成功写入设备!");
  EXPECT_FALSE(dlg_->IsWindowVisible());  // the dialog has ended
}

TEST_F(MainWindowTest, AConfirmedFactoryResetWritesTheDefaults) {
  Devices().tx.words.fill(0x7777);
  Devices().tx.words[10] = 0x5A3C;  // a valid image of its own
  Open();
  Click(kAdvancedPageButton);
  // The warning box is modal: its "确定" is pressed once it is up.
  bool asked = false;
  desktop_->SetIdleHook([&] {
    for (HWND h : desktop_->Tree().TopLevels()) {
      CWnd* w = CWnd::FromHandle(h);
      if (w && w->IsWindowVisible() && w->GetDlgItem(kWarnOk) && !asked) {
        asked = true;
        w->SendMessage(WM_COMMAND, MAKEWPARAM(kWarnOk, BN_CLICKED), 0);
        return true;
      }
    }
    return false;
  });
  Click(kResetButton, &dlg_->AdvancedPage());
  desktop_->SetIdleHook(nullptr);
  Settle();
  ASSERT_TRUE(asked);
  const sim::TxRxState devices = sim_->State();
  device::Image expected = device::DefaultTxImage();
  for (int w = 9; w < 63; ++w) {
    if (w != 10) {
      EXPECT_EQ(devices.tx.words[static_cast<size_t>(w)], expected[static_cast<size_t>(w)]) << w;
    }
  }
  EXPECT_EQ(devices.tx.words[10], 0x5A3C);
  EXPECT_EQ(devices.tx.fullCommits, 1);
  EXPECT_TRUE(boxes_.empty());  // a reset shows no message
  EXPECT_FALSE(dlg_->Reconfigure());
}

TEST_F(MainWindowTest, OnlyTheWarningsConfirmButtonStartsAFactoryReset) {
  Open();
  Click(kAdvancedPageButton);
  struct Case {
    const char* name;
    DialogStep answer;
    bool reset;
  };
  const Case cases[] = {
      {"取消", ClickOn(kWarnCancel), false},
      {"Esc", Press(VK_ESCAPE), false},
      {"Enter", Press(VK_RETURN), false},  // the dialog's default OK, which confirms nothing
      {"确定", ClickOn(kWarnOk), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int reports = hid_->Reports();
    PlayInDialog(kWarnOk, {c.answer}, [&] { Click(kResetButton, &dlg_->AdvancedPage()); });
    Settle();
    EXPECT_EQ(hid_->Reports() > reports, c.reset);
    EXPECT_EQ(sim_->State().tx.fullCommits, c.reset ? 1 : 0);
  }
  EXPECT_TRUE(boxes_.empty());
}

// The receiver's strings are zero after a reset; the page shows it, and an Apply keeps it
// instead of writing the old texts back.
TEST_F(MainWindowTest, AnApplyAfterAFactoryResetKeepsTheReceiverStringsCleared) {
  device::Image rx{};
  device::BuildRxImage(rx, "Old Mouse", "www.old.example");
  std::copy(rx.begin(), rx.begin() + 64, Devices().rx.words.begin());
  Devices().rx.words[31] = 0x5A4D;
  Open();
  auto& advanced = dlg_->AdvancedPage();
  ASSERT_EQ(Caption(kProductEdit, advanced), "Old Mouse");
  Click(kAdvancedPageButton);
  PlayInDialog(kWarnOk, {ClickOn(kWarnOk)}, [&] { Click(kResetButton, &advanced); });
  Settle();
  EXPECT_EQ(Caption(kProductEdit, advanced), "");
  EXPECT_EQ(Caption(kAddressEdit, advanced), "");

  Click(kApplyButton);
  const sim::TxRxState devices = sim_->State();
  EXPECT_EQ(devices.rx.words[32], 0);  // the product string's header
  EXPECT_EQ(devices.rx.words[48], 0);  // the web address's header
  EXPECT_EQ(devices.rx.words[31], 0x5A4D);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "成功写入设备!");
}

TEST_F(MainWindowTest, CancelAndEscCloseWithoutAReport) {
  for (bool esc : {false, true}) {
    SCOPED_TRACE(esc ? "Esc" : "取消");
    Open();
    ChooseFunction(kForwardButton, kMuteCommand);
    const int reports = hid_->Reports();
    if (esc) {
      screen_->KeyDown(VK_ESCAPE);
      screen_->KeyUp(VK_ESCAPE);
      Settle();
    } else {
      Click(kCancelButton);
    }
    EXPECT_FALSE(dlg_->IsWindowVisible());
    EXPECT_EQ(hid_->Reports(), reports);
    EXPECT_TRUE(boxes_.empty());
    Close();
  }
}

// A device unplugged in the middle of an Apply fails the step it is in (a marker or commit
// that does not arrive is not reported); the window comes back usable and the rescan that
// the unplug starts marks the device absent.
TEST_F(MainWindowTest, UnpluggingADeviceDuringAnApplyAtEachStep) {
  struct Case {
    const char* name;
    bool mouse;
    int afterWrites;  // the device goes with this word write
    const char* outcome;
  };
  const Case cases[] = {
      {"mouse, among its words", true, 10, "写入设备失败!"},
      {"mouse, before its read-back", true, 55, "写入设备失败!"},
      {"mouse, with its marker", true, 56, "成功写入设备!"},
      {"receiver, among its words", false, 10, "写入设备失败!"},
      {"receiver, before its read-back", false, 33, "写入设备失败!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    initial_ = sim::DefaultTxRxState(device::SimulatedFirmware().defaults);
    (c.mouse ? Devices().tx : Devices().rx).unplugAfterWrites = c.afterWrites;
    boxes_.clear();
    Open();
    Click(kApplyButton);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, c.outcome);
    EXPECT_TRUE(dlg_->IsWindowEnabled());
    EXPECT_FALSE(dlg_->Busy());
    EXPECT_FALSE(Visible(kProgress));
    if (c.mouse) {
      EXPECT_EQ(sim_->State().rx.words[31], 0x5A4D);  // the receiver is written all the same
    }

    Notify();
    EXPECT_EQ(dlg_->TxPresent(), !c.mouse);
    EXPECT_EQ(dlg_->RxPresent(), c.mouse);
    EXPECT_TRUE(Visible(c.mouse ? kUsbGrey : kWirelessGrey));
    EXPECT_TRUE(Enabled(kApplyButton));  // the other device is still there
    Close();
  }
}

TEST_F(MainWindowTest, AReceiverAloneStartsOnItsProfileAndItsTimersStopWhenItGoes) {
  Devices().tx.present = false;
  Devices().rx.profile = 2;
  timerMs_ = 3'600'000;  // the timers are set but never due during the test
  Open();
  EXPECT_EQ(dlg_->KeyPage().ProfileName(), "KeySetting2");
  EXPECT_TRUE(Enabled(kProfile1Button));
  EXPECT_FALSE(Enabled(kProfile2Button));
  EXPECT_TRUE(Enabled(kApplyButton));
  // A timer runs when the desktop can take it out; it is put back as it was.
  auto running = [&](UINT_PTR id) {
    if (!desktop_->KillTimer(dlg_->m_hWnd, id)) return false;
    desktop_->SetTimer(dlg_->m_hWnd, id, timerMs_);
    return true;
  };
  for (UINT_PTR id : {app::kBatteryTimer, app::kIconTimer, app::kProfileTimer}) EXPECT_TRUE(running(id)) << id;

  Plug(false, false);
  for (UINT_PTR id : {app::kBatteryTimer, app::kIconTimer, app::kProfileTimer}) EXPECT_FALSE(running(id)) << id;
  EXPECT_FALSE(Enabled(kApplyButton));
  EXPECT_EQ(BatteryShown(), kBatteryEmpty);
}

// Another program (a second window, quillonctl) holds the mouse: Apply and OK wait a moment,
// then say the device is busy and send nothing; the polls pass it by. Once it is free again
// the same Apply goes through.
TEST_F(MainWindowTest, WhileAnotherProgramHoldsTheMouseNothingIsSentToIt) {
  testing_files::TempDir dir;
  statePath_ = (dir / "devices.state").string();
  Open();
  std::string error;
  auto other = sim::TxRxBackend::Open(device::SimulatedFirmware(), statePath_, &error);
  ASSERT_TRUE(other) << error;
  hid::OpenResult mouse = other->Open(sim::kSimTxPath);
  ASSERT_TRUE(mouse.device && mouse.device->TryLock());

  dlg_->TxImage()[40] = 0x4321;
  const int reports = hid_->Reports();
  Click(kApplyButton);
  Click(kOkButton);
  Timer(app::kProfileTimer);
  Timer(app::kBatteryTimer);
  EXPECT_EQ(hid_->Reports(), reports);
  ASSERT_EQ(boxes_.size(), 2u);
  for (const ui::MessageBoxRequest& box : boxes_) {
    EXPECT_EQ(box.text, kBusyText);
    EXPECT_EQ(box.caption, "警告");
    EXPECT_EQ(box.type, UINT(MB_OK | MB_ICONWARNING));
  }
  EXPECT_TRUE(dlg_->IsWindowVisible());  // OK wrote nothing, so the window stays
  EXPECT_TRUE(dlg_->IsWindowEnabled());

  mouse.device->Unlock();
  Click(kApplyButton);
  EXPECT_EQ(sim_->State().tx.words[40], 0x4321);
  EXPECT_EQ(boxes_.back().text, "成功写入设备!");
}

TEST_F(MainWindowTest, AChoiceLandsInTheProfileOfTheClickAndShowsTheMenuText) {
  Open();
  auto& key = dlg_->KeyPage();
  Click(kProfile2Button);
  ASSERT_EQ(key.ProfileName(), "KeySetting2");
  const device::Image before = dlg_->TxImage();
  ChooseFunction(kBackButton, kMuteCommand);
  EXPECT_EQ(dlg_->TxImage()[45], 0x0402);
  EXPECT_EQ(dlg_->TxImage()[46], 0xE200);
  EXPECT_EQ(dlg_->TxImage()[22], before[22]);
  EXPECT_EQ(dlg_->TxImage()[23], before[23]);
  EXPECT_EQ(Caption(kBackButton, key), "静音");

  // Back to profile 1 and to 2 again: the decoded name.
  Click(kProfile1Button);
  Click(kProfile2Button);
  EXPECT_EQ(Caption(kBackButton, key), settings::DecodeFunction(0x0402E200));
}

TEST_F(MainWindowTest, ProfileButtonsDoNothingWithoutTheMouse) {
  Devices().tx.present = false;
  Open();
  auto& key = dlg_->KeyPage();
  const std::string name = key.ProfileName();
  const bool profile1 = Enabled(kProfile1Button), profile2 = Enabled(kProfile2Button);
  dlg_->SendMessage(WM_COMMAND, MAKEWPARAM(kProfile2Button, BN_CLICKED),
                    reinterpret_cast<LPARAM>(dlg_->Control(kProfile2Button).m_hWnd));
  Settle();
  EXPECT_EQ(key.ProfileName(), name);
  EXPECT_EQ(Enabled(kProfile1Button), profile1);
  EXPECT_EQ(Enabled(kProfile2Button), profile2);
}

TEST_F(MainWindowTest, PageButtonsShowOnePageAndMarkIt) {
  Open();
  struct Case {
    int button;
    CWnd* page;
  };
  const Case cases[] = {{kSystemPageButton, &dlg_->SystemPage()},
                        {kAdvancedPageButton, &dlg_->AdvancedPage()},
                        {kSensitivityPageButton, &dlg_->SensitivityPage()},
                        {kKeyPageButton, &dlg_->KeyPage()}};
  for (const Case& c : cases) {
    Click(c.button);
    for (const Case& other : cases) {
      EXPECT_EQ(other.page->IsWindowVisible() != FALSE, other.page == c.page) << c.button << " " << other.button;
      EXPECT_EQ(Enabled(other.button), other.button != c.button) << c.button << " " << other.button;
    }
  }
}

TEST_F(MainWindowTest, ABurstOfNotificationsGivesOneRescanAfterTheQuiet) {
  realDeviceClock_ = true;
  Open();
  const size_t before = hid_->EnumeratedAtMs().size();
  std::int64_t lastNotification = 0;
  for (int i = 0; i < 3; ++i) {
    dlg_->SendMessage(WM_DEVICECHANGE, 0x0007, 0);
    lastNotification = sys::RealClock().NowMs();
    while (sys::RealClock().NowMs() < lastNotification + 300) {
      desktop_->PumpPending();
      sys::RealClock().SleepMs(5);
    }
  }
  Settle();
  const auto times = hid_->EnumeratedAtMs();
  ASSERT_EQ(times.size() - before, 2u);  // the mouse and the receiver, looked for once
  EXPECT_GE(times[before] - lastNotification, 1200);
}

class ImageFileTest : public MainWindowTest {
protected:
  std::string Path(const std::string& name) { return (dir_ / name).string(); }
  void Answer(const std::string& path) { fileAnswers_.push_back({true, path}); }
  testing_files::TempDir dir_;
};

TEST_F(ImageFileTest, SavingWritesBothImagesBesideEachOther) {
  Open();
  Answer(Path("PLV3086TXEEPROMData.txt"));
  Click(kSaveButton, &dlg_->KeyPage());
  EXPECT_EQ(testing_files::ReadAll(Path("PLV3086TXEEPROMData.txt")), device::FormatImageText(dlg_->TxImage()));
  EXPECT_EQ(testing_files::ReadAll(Path("PLV3086RXEEPROMData.txt")), device::FormatImageText(dlg_->RxImage()));
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(ImageFileTest, AnEarlierReceiverFileIsReplacedOnlyWhenTheUserSaysSo) {
  Open();
  for (int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer == IDNO ? "No" : "Yes");
    testing_files::WriteAll(Path("PLV3086RXEEPROMData.txt"), "an earlier save\n");
    std::filesystem::remove(Path("mouse.txt"));
    boxes_.clear();
    boxAnswers_ = {answer};
    Answer(Path("mouse.txt"));
    Click(kSaveButton, &dlg_->KeyPage());
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "PLV3086RXEEPROMData.txt 已存在。\n要替换它吗?");
    EXPECT_EQ(boxes_[0].type, UINT(MB_YESNO | MB_ICONWARNING));
    EXPECT_EQ(testing_files::ReadAll(Path("mouse.txt")), device::FormatImageText(dlg_->TxImage()));
    EXPECT_EQ(testing_files::ReadAll(Path("PLV3086RXEEPROMData.txt")),
              answer == IDYES ? device::FormatImageText(dlg_->RxImage()) : "an earlier save\n");
  }
}

// The dialogs start in the folder of the file chosen last, in this run and the next (the
// user's settings store keeps it), and at home when there is none or it is gone.
TEST_F(ImageFileTest, TheFileDialogsStartWhereTheLastFileWasChosen) {
  testing_files::TempDir settings;
  sys::RegistryStore store((settings / "registry").string());
  store_ = &store;
  Open();
  const std::string home = ui::HomeFolder().string();
  Click(kOpenButton, &dlg_->KeyPage());  // cancelled
  Answer(Path("PLV3086TXEEPROMData.txt"));
  Click(kSaveButton, &dlg_->KeyPage());
  Click(kOpenButton, &dlg_->KeyPage());
  Close();
  Open();  // the next run
  Click(kSaveButton, &dlg_->KeyPage());
  std::filesystem::create_directories(dir_ / "gone");
  Answer(Path("gone/PLV3086TXEEPROMData.txt"));
  Click(kSaveButton, &dlg_->KeyPage());
  std::filesystem::remove_all(dir_ / "gone");
  Click(kOpenButton, &dlg_->KeyPage());

  std::vector<std::string> folders;
  for (const ui::FileDialogRequest& r : fileRequests_) folders.push_back(r.folder);
  const std::string here = dir_.Path().string();
  EXPECT_EQ(folders, (std::vector<std::string>{home, home, here, here, here, home}));
}

TEST_F(ImageFileTest, LoadingFillsThePagesAndWritesNothingToTheMouse) {
  Open();
  device::Image image = dlg_->TxImage();
  image[20] = 0x0201;
  image[21] = 0x0600;
  std::ofstream(Path("PLV3086TXEEPROMData.txt"), std::ios::binary) << device::FormatImageText(image);
  const auto wordsBefore = sim_->State().tx.words;
  Answer(Path("PLV3086TXEEPROMData.txt"));
  Click(kOpenButton, &dlg_->KeyPage());
  EXPECT_EQ(dlg_->TxImage()[20], 0x0201);
  EXPECT_EQ(dlg_->TxImage()[21], 0x0600);
  EXPECT_EQ(Caption(kForwardButton, dlg_->KeyPage()), settings::DecodeFunction(0x02010600));
  EXPECT_EQ(sim_->State().tx.words, wordsBefore);
  EXPECT_TRUE(boxes_.empty());
}

// Read tolerantly, a damaged file would switch every button off and Apply would write that;
// a file of the right name that is not an image text file is refused, naming it, and the pages
// and the images stay as they were.
TEST_F(ImageFileTest, AFileThatIsNoImageTextFileIsRefusedAndChangesNothing) {
  Open();
  const std::string good = device::FormatImageText(dlg_->TxImage());
  std::string tabbed = good;
  tabbed.replace(tabbed.find("  "), 2, "\t");
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"random bytes", std::string("\x8f\x02\xffq\x00\x17Z", 7)},
      {"not hexadecimal", std::string(good.size(), 'G')},
      {"truncated", good.substr(0, good.size() / 2)},
      {"a tab between words", tabbed},
      {"a word too many", good + "04:  1234\r\n"},
  };
  const device::Image tx = dlg_->TxImage();
  const std::string caption = Caption(kForwardButton, dlg_->KeyPage());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing_files::WriteAll(Path("PLV3086TXEEPROMData.txt"), c.text);
    boxes_.clear();
    Answer(Path("PLV3086TXEEPROMData.txt"));
    Click(kOpenButton, &dlg_->KeyPage());
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, Path("PLV3086TXEEPROMData.txt") + " 不是参数文件,无法加载参数!");
    EXPECT_EQ(boxes_[0].caption, "警告");
    EXPECT_EQ(boxes_[0].type, UINT(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(dlg_->TxImage(), tx);
    EXPECT_EQ(Caption(kForwardButton, dlg_->KeyPage()), caption);
  }
}

TEST_F(ImageFileTest, WrongNamesAbsentDevicesAndUnreadableFilesAreRefused) {
  Devices().tx.present = false;  // only the receiver
  Open();
  std::ofstream(Path("mouse.txt")) << device::FormatImageText(device::DefaultTxImage());
  std::ofstream(Path("plv3086txeepromdata.txt")) << device::FormatImageText(device::DefaultTxImage());
  std::ofstream(Path("PLV3086TXEEPROMData.txt")) << device::FormatImageText(device::DefaultTxImage());
  std::filesystem::create_directories(dir_ / "folder" / "PLV3086RXEEPROMData.txt");
  std::filesystem::create_directories(dir_ / "fifo");
  ASSERT_EQ(::mkfifo(Path("fifo/PLV3086RXEEPROMData.txt").c_str(), 0600), 0);
  std::filesystem::create_directories(dir_ / "locked");
  std::ofstream(Path("locked/PLV3086RXEEPROMData.txt")) << device::FormatImageText(device::DefaultRxImage());
  ::chmod(Path("locked/PLV3086RXEEPROMData.txt").c_str(), 0);
  const bool rootReadsAnything = ::geteuid() == 0;

  struct Case {
    std::string file;
    const char* warning;  // null: the open dialog goes into a folder instead of choosing it
  };
  std::vector<Case> cases = {
      {"mouse.txt", "文件名不匹配,无法加载参数!"},
      {"plv3086txeepromdata.txt", "文件名不匹配,无法加载参数!"},
      {"PLV3086TXEEPROMData.txt", "TX设备未找到,无法加载TX参数!"},
      {"folder/PLV3086RXEEPROMData.txt", nullptr},
      {"fifo/PLV3086RXEEPROMData.txt", "无法读取该文件,未加载参数!"},
  };
  if (!rootReadsAnything) cases.push_back({"locked/PLV3086RXEEPROMData.txt", "无法读取该文件,未加载参数!"});
  const device::Image rx = dlg_->RxImage();
  for (const Case& c : cases) {
    boxes_.clear();
    Answer(Path(c.file));
    Click(kOpenButton, &dlg_->KeyPage());
    EXPECT_EQ(dlg_->RxImage(), rx) << c.file;
    if (!c.warning) {
      EXPECT_TRUE(boxes_.empty()) << c.file;
      continue;
    }
    ASSERT_EQ(boxes_.size(), 1u) << c.file;
    EXPECT_EQ(boxes_[0].text, c.warning) << c.file;
    EXPECT_EQ(boxes_[0].caption, "警告");
    EXPECT_EQ(boxes_[0].type, UINT(MB_OK | MB_ICONWARNING));
  }
}

TEST_F(MainWindowTest, SystemMenuOpensTheAboutBox) {
  Open();
  CMenu* menu = dlg_->GetSystemMenu(FALSE);
  ASSERT_NE(menu, nullptr);
  std::string text;
  menu->GetMenuString(app::kAboutCommand, text, MF_BYCOMMAND);
  EXPECT_EQ(text, "关于 Quillon(&A)...");

  for (UINT command : {16u, 31u}) {
    std::string seen;
    desktop_->SetIdleHook([&] {
      for (HWND h : desktop_->Tree().TopLevels()) {
        CWnd* w = CWnd::FromHandle(h);
        if (w && w->IsWindowVisible() && w->GetWindowText() == "关于 Quillon") {
          seen = w->GetWindowText();
          w->PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
          return true;
        }
      }
      return false;
    });
    dlg_->SendMessage(WM_SYSCOMMAND, command, 0);
    desktop_->SetIdleHook(nullptr);
    EXPECT_EQ(seen, "关于 Quillon") << command;
    EXPECT_TRUE(dlg_->IsWindowEnabled());
  }
}

TEST_F(MainWindowTest, TheSkinDragsTheWindowAndItsMaskShapesIt) {
  Open();
  CRect before;
  dlg_->GetWindowRect(&before);
  EXPECT_EQ(before, CRect(0, 0, 1000, 750));
  EXPECT_FALSE(dlg_->Region().width == 0);
  // Outside the mask (the cut top-left corner) the window is not there.
  CRgn shape;
  ASSERT_NE(dlg_->GetWindowRgn(&shape), 0);
  EXPECT_FALSE(shape.PtInRegion(2, 2));
  EXPECT_TRUE(shape.PtInRegion(500, 400));

  screen_->Press(CPoint(160, 200));  // the skin beside the version text
  screen_->MoveTo(CPoint(260, 260));
  screen_->Release(CPoint(260, 260));
  Settle();
  CRect after;
  dlg_->GetWindowRect(&after);
  EXPECT_EQ(after.TopLeft(), CPoint(100, 60));
}

TEST_F(MainWindowTest, AMaskFileGivesTheWindowItsSizeAndShape) {
  testing_files::TempDir dir;
  std::filesystem::create_directories(dir / "Skin");
  app_test::WriteBmp24((dir / "Skin" / "MASKBackGround.bmp").string(), 800, 600,
                       [](int x, int y) { return x >= 10 || y >= 10; });
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  Open();
  std::filesystem::current_path(cwd);
  CRect r;
  dlg_->GetWindowRect(&r);
  EXPECT_EQ(r.Size(), CSize(800, 600));
  CRgn shape;
  ASSERT_NE(dlg_->GetWindowRgn(&shape), 0);
  EXPECT_FALSE(shape.PtInRegion(5, 5));
  EXPECT_TRUE(shape.PtInRegion(799, 5));
}

}  // namespace
