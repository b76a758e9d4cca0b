// The sensitivity, advanced and system pages and the combination-key dialog inside the main
// window on the simulated devices: real clicks and keys, and what the pages, the images, the
// devices and the desktop's pointer settings end up holding.

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/pointer/GSettingsPointerStore.h"
#include "platform/pointer/KdePointerStore.h"
#include "platform/pointer/PointerSettings.h"
#include "platform/sys/RegistryStore.h"
#include "quillon/controls/BitmapSlider.h"
#include "quillon/device/ParameterImage.h"
#include "quillon/res/Dialogs.h"
#include "quillon/settings/ButtonFunctions.h"
#include "tests/platform/sys/FileTestSupport.h"
#include "tests/quillon/app/AppTestSupport.h"

namespace {

using app_test::MainWindowTest;

using namespace res::mainwnd;
using namespace res::sensitivity;
using namespace res::systempage;
// Advanced page.
using res::advanced::kBreathingBox;
using res::advanced::kProductEdit;
using res::advanced::kResetButton;
// Combination-key dialog.
constexpr int kAssembleOk = res::assemble::kOkButton, kAssembleClear = res::assemble::kClearButton,
              kAssembleClose = res::assemble::kCloseButton;
using res::assemble::kCtrlBox;
using res::assemble::kShiftBox;
using res::keypage::kForwardButton;

std::array<std::uint16_t, 4> Block(std::array<int, 4> levels, int selected, int count) {
  return device::EncodeDpiBlock(device::DpiBlock{levels, selected, count});
}

// A DPI block in a valid image of the mouse's own.
void PutBlock(std::array<std::uint16_t, 64>& words, int first, const std::array<std::uint16_t, 4>& block) {
  std::copy(block.begin(), block.end(), words.begin() + first);
  words[10] = 0x5A3C;
}

class SettingPagesTest : public MainWindowTest {
protected:
  pages::SensitivitySetting& Sensitivity() { return dlg_->SensitivityPage(); }

  // "1100/2": boxes 1 and 2 checked, level 2 current.
  std::string Levels() {
    const settings::LevelState state = Sensitivity().Levels();
    std::string text;
    for (bool c : state.checked) text += c ? '1' : '0';
    return text + '/' + (state.selected ? static_cast<char>('1' + *state.selected) : '-');
  }
  // "1110 1100 1100": which boxes, sliders and group boxes are enabled.
  std::string Enables() {
    std::string text;
    for (const int* ids : {kLevelBoxes, kLevelSliders, kLevelGroups}) {
      if (!text.empty()) text += ' ';
      for (int i = 0; i < 4; ++i) text += Enabled(ids[i], &Sensitivity()) ? '1' : '0';
    }
    return text;
  }
  std::string Field(int level) { return Caption(kLevelValues[level], Sensitivity()); }
  bool Checked(int id, CWnd& page) {
    return static_cast<controls::PNGCheckRadio*>(page.GetDlgItem(id))->state == controls::PNGCheckRadio::kChecked;
  }
  // What the collect step writes into the block of profile 1.
  std::array<std::uint16_t, 4> Collected() {
    device::Image image = dlg_->TxImage();
    Sensitivity().SensitivityToTxImage(image, "KeySetting1");
    return {image[30], image[31], image[32], image[33]};
  }
};

TEST_F(SettingPagesTest, LevelBoxesFollowTheRulesAndTheCollectWritesCountAndLevel) {
  PutBlock(Devices().tx.words, 30, Block({1, 3, 5, 7}, 3, 4));
  Open();
  Click(kSensitivityPageButton);
  ASSERT_EQ(Levels(), "1111/4");
  EXPECT_EQ(Enables(), "1111 1111 1111");
  EXPECT_EQ(Field(0) + " " + Field(1) + " " + Field(2) + " " + Field(3), "500 1250 2000 3000");

  struct Step {
    int box;    // 1..4, or 0 for the group box of `group`
    int group;  // 1..4
    const char* levels;
    const char* enables;
    int count, selected;  // what the collect then writes (selected 0..3)
  };
  const Step steps[] = {
      {3, 0, "1100/2", "1110 1100 1100", 2, 1},  // level 4 was current: level 2 takes over
      {1, 0, "1100/2", "1110 1100 1100", 2, 1},  // box 1 stays checked
      {3, 0, "1110/2", "1111 1110 1110", 3, 1},  // box 4 becomes usable but stays unchecked
      {0, 3, "1110/3", "1111 1110 1110", 3, 2}, {4, 0, "1111/3", "1111 1111 1111", 4, 2},
      {2, 0, "1000/1", "1100 1000 1000", 1, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.levels);
    Click(s.box ? kLevelBoxes[s.box - 1] : kLevelGroups[s.group - 1], &Sensitivity());
    EXPECT_EQ(Levels(), s.levels);
    EXPECT_EQ(Enables(), s.enables);
    EXPECT_EQ(Collected(), Block({1, 3, 5, 7}, s.selected, s.count));
  }

  Click(kApplyButton);
  const auto& words = sim_->State().tx.words;
  EXPECT_EQ((std::array<std::uint16_t, 4>{words[30], words[31], words[32], words[33]}), Block({1, 3, 5, 7}, 0, 1));
}

TEST_F(SettingPagesTest, ProfileButtonsFillOnlyTheLevelsOfTheirProfile) {
  PutBlock(Devices().tx.words, 30, Block({1, 3, 5, 7}, 3, 4));
  PutBlock(Devices().tx.words, 53, Block({0, 6, 7, 7}, 1, 2));
  Devices().tx.words[9] = 0x01FE;
  Open();
  Click(kSensitivityPageButton);
  Click(kRate125, &Sensitivity());  // not stored: the profile fill leaves it

  Click(kProfile2Button);
  EXPECT_EQ(Levels(), "1100/2");  // boxes 3 and 4 were checked before
  EXPECT_EQ(Enables(), "1110 1100 1100");
  EXPECT_EQ(Field(0) + " " + Field(1), "250 2500");
  EXPECT_EQ(Sensitivity().Rate(), device::ReportRate::Hz125);

  Click(kProfile1Button);
  EXPECT_EQ(Levels(), "1111/4");
  EXPECT_EQ(Enables(), "1111 1111 1111");
}

TEST_F(SettingPagesTest, ReportRateChoicesAndASecondClickOnTheCheckedOne) {
  Devices().tx.words[9] = 0x01FE;
  Devices().tx.words[10] = 0x5A3C;
  Open();
  Click(kSensitivityPageButton);
  ASSERT_EQ(Sensitivity().Rate(), device::ReportRate::Hz1000);
  EXPECT_FALSE(dlg_->Reconfigure());

  Click(kRate500, &Sensitivity());
  EXPECT_TRUE(Checked(kRate500, Sensitivity()));
  EXPECT_FALSE(Checked(kRate125, Sensitivity()));
  EXPECT_FALSE(Checked(kRate1000, Sensitivity()));
  EXPECT_TRUE(dlg_->Reconfigure());

  Click(kRate500, &Sensitivity());  // the checked one again: none is checked
  EXPECT_EQ(Sensitivity().Rate(), std::nullopt);
  Click(kApplyButton);
  const sim::TxRxState devices = sim_->State();
  EXPECT_EQ(devices.tx.words[9], 0x01FE);  // the stored rate stays
  EXPECT_EQ(devices.tx.fullCommits, 1);    // but the write ends with the full commit
}

TEST_F(SettingPagesTest, ASliderShowsItsDpiWhenReleased) {
  Open();
  Click(kSensitivityPageButton);
  auto* slider = static_cast<controls::CBitmapSlider*>(Sensitivity().GetDlgItem(kLevelSliders[1]));
  const std::string before = Field(1);
  CRect r;
  slider->GetWindowRect(&r);
  const int y = r.top + 5;
  auto pixel = [&](int position) {
    return r.left + controls::SliderPixelFromPos(position, 0, 7, slider->Width(), slider->ThumbWidth());
  };
  screen_->Press(CPoint(pixel(slider->position), y));
  screen_->MoveTo(CPoint(pixel(5), y));
  EXPECT_EQ(slider->position, 5);
  EXPECT_EQ(Field(1), before);  // not while dragging
  screen_->Release(CPoint(pixel(5), y));
  EXPECT_EQ(Field(1), "2000");
}

TEST_F(SettingPagesTest, TheBreathingSwitchWritesItsWordsAtOnceAndFillsOnlyFromKnownWords) {
  Open();
  Click(kAdvancedPageButton);
  auto& advanced = dlg_->AdvancedPage();
  ASSERT_TRUE(advanced.BreathingChecked());  // the default image: light on

  Click(kBreathingBox, &advanced);
  EXPECT_EQ(dlg_->TxImage()[60], 0x00FF);
  EXPECT_TRUE(dlg_->Reconfigure());
  Click(kBreathingBox, &advanced);
  EXPECT_EQ((std::array{dlg_->TxImage()[58], dlg_->TxImage()[59], dlg_->TxImage()[60]}),
            (std::array<std::uint16_t, 3>{0, 0, 0}));

  struct Fill {
    std::array<std::uint16_t, 3> words;
    bool from;
    bool to;
  };
  const Fill fills[] = {
      {{0, 0, 255}, true, false}, {{0, 0, 0}, false, true},  {{0, 0, 7}, true, true},
      {{0, 0, 7}, false, false},  {{1, 0, 0}, false, false},
  };
  for (const Fill& f : fills) {
    device::Image image{};
    image[60] = f.from ? 0 : 255;
    advanced.BreathingFromTxImage(image);
    ASSERT_EQ(advanced.BreathingChecked(), f.from);
    std::copy(f.words.begin(), f.words.end(), image.begin() + 58);
    advanced.BreathingFromTxImage(image);
    EXPECT_EQ(advanced.BreathingChecked(), f.to) << f.words[0] << "," << f.words[1] << "," << f.words[2];
  }
}

TEST_F(SettingPagesTest, TheReceiverStringsComeBackAfterTheNextDetection) {
  Open();
  Click(kAdvancedPageButton);
  auto& advanced = dlg_->AdvancedPage();
  const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
  for (const std::string& text : {std::string("Q"), thirty}) {
    SCOPED_TRACE(text);
    advanced.GetDlgItem(kProductEdit)->SetWindowText("");
    screen_->Click(CentreOf(kProductEdit, &advanced));
    screen_->Type(text + "456");  // the field takes 30 characters
    Settle();
    Click(kApplyButton);
    advanced.GetDlgItem(kProductEdit)->SetWindowText("");
    Plug(false, false);
    Plug(false, true);
    EXPECT_EQ(Caption(kProductEdit, advanced), text.size() == 1 ? "Q456" : thirty);
  }
}

// The panels are translucent: a page painted again over itself would grow darker.
TEST_F(SettingPagesTest, PagesLookTheSameHoweverOftenTheyRepaint) {
  Open();
  auto pagePixels = [&] {
    desktop_->PumpPending();
    const gdi::Surface shot = *screen_->Snapshot(dlg_->m_hWnd);
    std::vector<gdi::Pixel> pixels;
    for (int y = 265; y < 605; ++y) pixels.insert(pixels.end(), shot.Row(y) + 200, shot.Row(y) + 800);
    return pixels;
  };
  struct Case {
    int pageButton;
    CWnd* page;
    CPoint frame;  // a pixel of a panel's frame band, in page pixels
  };
  const Case cases[] = {
      {kSensitivityPageButton, &dlg_->SensitivityPage(), {2, 40}},
      {kAdvancedPageButton, &dlg_->AdvancedPage(), {18, 60}},
      {kSystemPageButton, &dlg_->SystemPage(), {2, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pageButton);
    Click(c.pageButton);
    const std::vector<gdi::Pixel> first = pagePixels();
    EXPECT_EQ(first[static_cast<size_t>(c.frame.y * 600 + c.frame.x)] & 0xFFFFFF, 0x840202u);
    for (int i = 0; i < 3; ++i) c.page->Invalidate(FALSE);
    EXPECT_TRUE(pagePixels() == first);
    // A part of the page repaints on its own when a control there goes away and comes back.
    dlg_->AdvancedPage().ShowReceiverControls(false);
    dlg_->AdvancedPage().ShowReceiverControls(true);
    EXPECT_TRUE(pagePixels() == first);
  }
}

// Every skinned control is translucent somewhere; passing the pointer over it again and again,
// or switching it off and on, must leave the window exactly as it was.
TEST_F(SettingPagesTest, HoveringAndSwitchingControlsLeavesNoTrace) {
  Open();
  Click(kAdvancedPageButton);
  Click(kKeyPageButton);
  auto window = [&] {
    screen_->MoveTo(CPoint(100, 100));  // on the skin, away from every control
    desktop_->PumpPending();
    return *screen_->Snapshot(dlg_->m_hWnd);
  };
  const gdi::Surface before = window();
  const CPoint over[] = {
      CentreOf(kForwardButton, &dlg_->KeyPage()),             // a function button
      CentreOf(res::keypage::kOpenButton, &dlg_->KeyPage()),  // "打开配置"
      CentreOf(kSystemPageButton),                            // a page button
      CentreOf(kApplyButton),
  };
  for (int pass = 0; pass < 5; ++pass) {
    for (CPoint p : over) {
      screen_->MoveTo(p);
      desktop_->PumpPending();
      screen_->MoveTo(CPoint(100, 100));
      desktop_->PumpPending();
    }
    dlg_->KeyPage().EnableAssignButtons(false);
    dlg_->KeyPage().EnableAssignButtons(true);
  }
  const gdi::Surface after = window();
  int changed = 0;
  for (int y = 0; y < after.Height(); ++y) {
    for (int x = 0; x < after.Width(); ++x) changed += before.At(x, y) != after.At(x, y);
  }
  EXPECT_EQ(changed, 0);
}

TEST_F(SettingPagesTest, DisabledFunctionButtonsLookDisabled) {
  Open();
  auto captionInk = [&] {
    desktop_->PumpPending();
    const gdi::Surface shot = *screen_->Snapshot(dlg_->m_hWnd);
    CRect r;
    dlg_->KeyPage().GetDlgItem(kForwardButton)->GetWindowRect(&r);
    int brightest = 0;
    for (int y = r.top + 3; y < r.bottom - 3; ++y) {
      for (int x = r.left + 3; x < r.right - 3; ++x) brightest = std::max<int>(brightest, shot.At(x, y) & 0xFF);
    }
    return brightest;
  };
  const int enabled = captionInk();
  Plug(true, false);  // no mouse: the function buttons are off
  ASSERT_FALSE(Enabled(kForwardButton, &dlg_->KeyPage()));
  EXPECT_LT(captionInk(), enabled - 80);
}

class SystemPageTest : public SettingPagesTest {
protected:
  explicit SystemPageTest(pointer::DesktopPointerStore* desktop = nullptr)
      : store_((dir_.Path() / "registry").string()), settings_(store_, screen_->Pointer(), desktop) {
    pointer_ = &settings_;
  }
  void Session(int speed, pointer::MouseAcceleration acceleration, int doubleClick, int lines, int chars) {
    ASSERT_TRUE(settings_.SetSpeed(speed, 0));
    ASSERT_TRUE(settings_.SetAcceleration(acceleration, 0));
    ASSERT_TRUE(settings_.SetDoubleClickTime(doubleClick, 0));
    ASSERT_TRUE(settings_.SetWheelScrollLines(lines, 0));
    ASSERT_TRUE(settings_.SetWheelScrollChars(chars, 0));
  }
  std::string Page() {
    const pages::SystemPositions p = dlg_->SystemPage().Shown();
    return std::to_string(p.speed) + (p.precision ? " on " : " off ") + std::to_string(p.doubleClick) +
           (p.pageScroll ? " page " : " lines ") + std::to_string(p.vertical) + " " + std::to_string(p.horizontal) +
           (Enabled(kVerticalSlider, &dlg_->SystemPage()) ? "" : " (vertical off)");
  }
  std::string Settings() {
    const pointer::MouseAcceleration a = settings_.Acceleration();
    return std::to_string(settings_.Speed()) + " {" + std::to_string(a.threshold1) + "," +
           std::to_string(a.threshold2) + "," + std::to_string(a.level) + "} " +
           std::to_string(settings_.DoubleClickTime()) + " " + std::to_string(settings_.WheelScrollLines()) + " " +
           std::to_string(settings_.WheelScrollChars());
  }

  testing_files::TempDir dir_;
  sys::RegistryStore store_;
  pointer::PointerSettings settings_;
};

TEST_F(SystemPageTest, OpeningThePageReadsTheSettingsAndApplyLeavesWhatNobodyTouched) {
  Open();
  struct Case {
    int speed;
    pointer::MouseAcceleration acceleration;
    int doubleClick, lines, chars;
    const char* page;
  };
  // Most of these fall between the sliders' steps or beyond their ends: untouched, they stay.
  const Case cases[] = {
      {10, {6, 10, 1}, 500, 3, 3, "6 on 7 lines 3 3"},
      {3, {0, 0, 0}, 100, -1, 12, "2 off 11 page 3 10 (vertical off)"},
      // {6, 10, 2} leaves the box as it was (off from the case before).
      {1, {6, 10, 2}, 1000, 0, 0, "1 off 1 lines 1 1"},
      {20, {6, 10, 2}, 970, 11, 1, "11 off 1 lines 10 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    Session(c.speed, c.acceleration, c.doubleClick, c.lines, c.chars);
    const std::string before = Settings();
    Click(kSensitivityPageButton);
    Click(kSystemPageButton);  // each opening of the page reads the settings again
    EXPECT_EQ(Page(), c.page);
    screen_->PointerRecord().calls.clear();
    Click(kApplyButton);
    EXPECT_EQ(Settings(), before);
    EXPECT_EQ(screen_->PointerRecord().calls, std::vector<std::string>{}) << "the X pointer was set";
  }
  EXPECT_EQ(store_.ReadValue(sys::RegistryRoot::kCurrentUser, pointer::kMouseKey, pointer::kSensitivityValue),
            std::nullopt);
}

TEST_F(SystemPageTest, ApplyWritesTheStepOfEachControlTheUserChangedAndNothingElse) {
  Session(10, {6, 10, 1}, 500, 3, 3);
  Open();
  Click(kSystemPageButton);
  auto& page = dlg_->SystemPage();
  auto slide = [&](int id, int position) {
    return [&page, id, position] { static_cast<controls::CBitmapSlider*>(page.GetDlgItem(id))->SetPos(position); };
  };
  auto tick = [&](int id) { return [this, &page, id] { Click(id, &page); }; };
  struct Step {
    const char* change;
    std::function<void()> act;
    const char* written;
  };
  const Step steps[] = {
      {"speed to 11", slide(kSpeedSlider, 11), "20 {6,10,1} 500 3 3"},
      {"speed to 1", slide(kSpeedSlider, 1), "1 {6,10,1} 500 3 3"},
      {"precision off", tick(kPrecisionBox), "1 {0,0,0} 500 3 3"},
      {"double click to 11", slide(kDoubleClickSlider, 11), "1 {0,0,0} 200 3 3"},
      {"double click to 1", slide(kDoubleClickSlider, 1), "1 {0,0,0} 900 3 3"},
      {"a page per notch", tick(kPageScrollBox), "1 {0,0,0} 900 -1 3"},
      {"lines again", tick(kPageScrollBox), "1 {0,0,0} 900 3 3"},
      {"seven lines", slide(kVerticalSlider, 7), "1 {0,0,0} 900 7 3"},
      {"ten characters", slide(kHorizontalSlider, 10), "1 {0,0,0} 900 7 10"},
      {"nothing", [] {}, "1 {0,0,0} 900 7 10"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.change);
    step.act();
    Click(kApplyButton);
    EXPECT_EQ(Settings(), step.written);
  }
  // Applied settings are stored for the next session and the other program.
  EXPECT_EQ(store_.ReadValue(sys::RegistryRoot::kCurrentUser, pointer::kMouseKey, pointer::kSensitivityValue), "1");
}

// Each number of a scale stands under its step: its ink is centred where the thumb's tip is
// when the slider is at that step.
// KDE's files in a folder of the test's own, holding values between our steps.
class KdeSystemPageTest : public SystemPageTest {
protected:
  KdeSystemPageTest() : SystemPageTest(&kde_) {}
  void SetUp() override {
    SystemPageTest::SetUp();
    testing_files::WriteAll(
        home_ / "kcminputrc",
        "[Mouse]\nXLbInptPointerAcceleration=0.45\nXLbInptAccelProfileFlat=true\ncursorTheme=breeze\n");
    testing_files::WriteAll(home_ / "kdeglobals",
                            "[KDE]\nDoubleClickInterval=500\nWheelScrollLines=4\nSingleClick=false\n");
  }
  // A file replaced (as every write of them is) has another inode.
  static ino_t Inode(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  }

  testing_files::TempDir home_;
  sys::TraceChannel channel_{"test", nullptr};
  pointer::KdePointerStore kde_{home_.Path(), channel_};
};

TEST_F(KdeSystemPageTest, ApplyLeavesKdesFilesAloneUntilTheUserChangesAControl) {
  Open();
  Click(kSystemPageButton);
  EXPECT_EQ(Page(), "8 off 7 lines 4 3");
  const ino_t input = Inode(home_ / "kcminputrc");
  const ino_t globals = Inode(home_ / "kdeglobals");
  Click(kApplyButton);
  EXPECT_EQ(Inode(home_ / "kcminputrc"), input);
  EXPECT_EQ(Inode(home_ / "kdeglobals"), globals);

  static_cast<controls::CBitmapSlider*>(dlg_->SystemPage().GetDlgItem(kDoubleClickSlider))->SetPos(8);
  Click(kApplyButton);
  EXPECT_EQ(Inode(home_ / "kcminputrc"), input);
  EXPECT_EQ(testing_files::ReadAll(home_ / "kdeglobals"),
            "[KDE]\nDoubleClickInterval=410\nWheelScrollLines=4\nSingleClick=false\n");
}

TEST_F(SystemPageTest, ScaleNumbersStandUnderTheirSteps) {
  Open();
  Click(kSystemPageButton);
  auto& page = dlg_->SystemPage();
  auto* slider = static_cast<controls::CBitmapSlider*>(page.GetDlgItem(kSpeedSlider));  // 11 steps
  CRect track;
  slider->GetWindowRect(&track);
  auto shot = [&] {
    page.Invalidate(FALSE);
    desktop_->PumpPending();
    return *screen_->Snapshot(dlg_->m_hWnd);
  };
  // The centre of the bright pixels in a band of rows between two x positions.
  auto inkCentre = [](const gdi::Surface& s, int left, int right, int top, int bottom, auto bright) {
    long sum = 0, count = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        if (bright(s.At(x, y))) {
          sum += x;
          ++count;
        }
      }
    }
    return count ? static_cast<int>(sum / count) : -1;
  };
  auto white = [](gdi::Pixel p) { return (p & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0xC0 && ((p >> 16) & 0xFF) > 0xC0; };
  auto red = [](gdi::Pixel p) { return ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) < 0x80; };
  for (int step = 1; step <= 11; ++step) {
    SCOPED_TRACE(step);
    slider->SetPos(step);
    const gdi::Surface s = shot();
    const int thumb = inkCentre(s, track.left, track.right, track.top, track.top + 10, red);
    ASSERT_GT(thumb, 0);
    // The scale row lies below the track; the number is looked for within half a step.
    const int half = (track.Width() - slider->ThumbWidth()) / 20;
    const int number = inkCentre(s, thumb - half, thumb + half, track.bottom + 2, track.bottom + 20, white);
    EXPECT_NEAR(number, thumb, 2);
  }
}

TEST_F(SystemPageTest, PageWiseScrollingTurnsTheVerticalSliderOffUntilUnticked) {
  Session(10, {6, 10, 1}, 500, -1, 3);
  Open();
  Click(kSystemPageButton);
  EXPECT_FALSE(Enabled(kVerticalSlider, &dlg_->SystemPage()));
  Click(kPageScrollBox, &dlg_->SystemPage());
  EXPECT_TRUE(Enabled(kVerticalSlider, &dlg_->SystemPage()));  // at once, before any apply
  Click(kPageScrollBox, &dlg_->SystemPage());
  EXPECT_FALSE(Enabled(kVerticalSlider, &dlg_->SystemPage()));
  Click(kPrecisionBox, &dlg_->SystemPage());
  Click(kApplyButton);
  EXPECT_EQ(Settings(), "10 {0,0,0} 500 -1 3");  // the double click, untouched, stays
}

TEST_F(SystemPageTest, AFactoryResetRestoresTheBuiltInSettings) {
  Session(20, {6, 10, 1}, 300, -1, 9);
  Open();
  Click(kAdvancedPageButton);
  PlayInDialog(res::warn::kOkButton, {ClickOn(res::warn::kOkButton)},
               [&] { Click(kResetButton, &dlg_->AdvancedPage()); });
  Settle();
  EXPECT_EQ(Settings(), "8 {0,0,0} 480 3 5");
  Click(kSystemPageButton);
  EXPECT_EQ(Page(), "5 off 7 lines 3 5");
}

#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif
#else
constexpr bool kThreadSanitizer = false;
#endif

// GNOME's settings through GSettings with its keyfile backend in a folder of this test, and
// Debian's schemas. GIO chooses its backend and folder once per process, at its first use, so
// they are set before any test of the suite and no other test of this program uses GIO.
class GnomeSystemPageTest : public SystemPageTest {
protected:
  GnomeSystemPageTest() : SystemPageTest(&Gnome()) {}
  static void SetUpTestSuite() {
    configHome_ = new testing_files::TempDir;
    for (const char* name : {"GSETTINGS_BACKEND", "XDG_CONFIG_HOME"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    ::setenv("GSETTINGS_BACKEND", "keyfile", 1);
    ::setenv("XDG_CONFIG_HOME", configHome_->Path().c_str(), 1);
  }
  static void TearDownTestSuite() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name, value->c_str(), 1);
      } else {
        ::unsetenv(name);
      }
    }
    saved_.clear();
    delete configHome_;
  }
  static pointer::GSettingsPointerStore& Gnome() {
    static sys::TraceChannel channel{"test", nullptr};
    static pointer::GSettingsPointerStore store(channel);
    return store;
  }
  static std::string KeyFile() {
    return testing_files::ReadAll(configHome_->Path() / "glib-2.0" / "settings" / "keyfile");
  }

  static inline testing_files::TempDir* configHome_ = nullptr;
  static inline std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(GnomeSystemPageTest, ApplyLeavesGnomesOwnValuesAndWritesWhatTheUserChanged) {
  if (kThreadSanitizer) GTEST_SKIP() << "GIO's own threads are not instrumented: ThreadSanitizer reports races inside them";
  if (!Gnome().Read().speed) GTEST_SKIP() << "GIO or the schema " << pointer::GSettingsPointerStore::kSchema << " is missing";
  Session(3, {0, 0, 0}, 500, 5, 3);
  // GNOME's own panel puts the speed between our steps (0.4 and 0.5); its double click of
  // 500 ms lies between the slider's 480 and 550.
  GSettings* mouse = g_settings_new(pointer::GSettingsPointerStore::kSchema);
  ASSERT_TRUE(g_settings_set_double(mouse, "speed", 0.45));
  g_settings_sync();
  Open();
  Click(kSystemPageButton);
  EXPECT_EQ(Page(), "8 off 7 lines 5 3");
  Click(kApplyButton);
  EXPECT_EQ(g_settings_get_double(mouse, "speed"), 0.45);
  EXPECT_EQ(g_settings_get_int(mouse, "double-click"), 500);

  // What the user changes goes to GNOME in its own terms; the rest stays.
  auto& page = dlg_->SystemPage();
  static_cast<controls::CBitmapSlider*>(page.GetDlgItem(kSpeedSlider))->SetPos(2);
  Click(kPrecisionBox, &page);
  static_cast<controls::CBitmapSlider*>(page.GetDlgItem(kVerticalSlider))->SetPos(6);
  Click(kApplyButton);
  g_object_unref(mouse);
  const std::string file = KeyFile();
  EXPECT_NE(file.find("[org/gnome/desktop/peripherals/mouse]"), std::string::npos) << file;
  EXPECT_NE(file.find("speed=-0.8"), std::string::npos) << file;
  EXPECT_NE(file.find("accel-profile='adaptive'"), std::string::npos) << file;
  EXPECT_NE(file.find("double-click=500"), std::string::npos) << file;

  sys::TraceChannel channel{"test", nullptr};
  pointer::GSettingsPointerStore panel(channel);  // as GNOME's own settings panel sees them
  const pointer::PointerValues held = panel.Read();
  EXPECT_EQ(held.speed, 2);
  EXPECT_EQ(held.accelerated, true);
  EXPECT_EQ(held.doubleClickMs, 500);
  // GNOME keeps no wheel lines or characters: ours keep them, and the page's tips say so.
  EXPECT_EQ(store_.ReadValue(sys::RegistryRoot::kCurrentUser, pointer::kDesktopKey, pointer::kWheelLinesValue), "6");
  for (int id : {kVerticalSlider, kPageScrollBox, kHorizontalSlider}) {
    SCOPED_TRACE(id);
    EXPECT_NE(page.ToolTip().GetText(page.GetDlgItem(id)).find("GNOME"), std::string::npos);
  }
  EXPECT_EQ(page.ToolTip().GetText(page.GetDlgItem(kPrecisionBox)), "");

  // The user changes GNOME's own panel; the page shows it when opened again.
  ASSERT_TRUE(panel.Write({.speed = 20, .accelerated = false, .doubleClickMs = 200}));
  Click(kSensitivityPageButton);
  Click(kSystemPageButton);
  EXPECT_EQ(Page(), "11 off 11 lines 6 3");
}

TEST_F(SystemPageTest, WithoutADesktopStoreTheWheelControlsHaveNoTip) {
  Open();
  Click(kSystemPageButton);
  auto& page = dlg_->SystemPage();
  for (int id : {kVerticalSlider, kPageScrollBox, kHorizontalSlider}) {
    EXPECT_EQ(page.ToolTip().GetText(page.GetDlgItem(id)), "");
  }
}

TEST_F(SettingPagesTest, TheCombinationKeyDialogBuildsTheCodeOfTheKeyPageButton) {
  Open();
  auto& key = dlg_->KeyPage();
  struct Case {
    const char* name;
    std::vector<DialogStep> steps;
    const char* caption;  // null: the button keeps its function
    std::uint32_t code;
  };
  const UINT kA = 'A', kB = 'B';
  const Case cases[] = {
      {"third key ignored",
       {Press(kA), Press(kB), Press('C'), ClickOn(kCtrlBox), ClickOn(kAssembleOk)},
       "Ctrl+A+B",
       0x02010405},
      {"modifiers in front",
       {ClickOn(kCtrlBox), ClickOn(kShiftBox), Press('1'), ClickOn(kAssembleOk)},
       "Shift+Ctrl+1",
       0x02031E00},
      {"untick Ctrl",
       {ClickOn(kCtrlBox), ClickOn(kShiftBox), Press(kA), ClickOn(kCtrlBox), ClickOn(kAssembleOk)},
       "Shift+A",
       0x02020400},
      {"untick Shift",
       {ClickOn(kCtrlBox), ClickOn(kShiftBox), Press(kA), ClickOn(kShiftBox), ClickOn(kAssembleOk)},
       "Ctrl+A",
       0x02010400},
      {"generic Shift", {Press(VK_SHIFT), Press(kA), ClickOn(kAssembleOk)}, "NULL+A", 0x02000004},
      {"Alt is a system key", {Press(VK_MENU), Press(kA), ClickOn(kAssembleOk)}, "A", 0x02000400},
      {"Enter is captured, then confirms", {Press(kA), Press(VK_RETURN)}, "A+Enter", 0x02000428},
      {"clear starts again", {Press(kA), ClickOn(kAssembleClear), Press(kB), ClickOn(kAssembleOk)}, "B", 0x02000500},
      {"left Win and right Ctrl tick their boxes",
       {Press(0x5B), Press('R'), Press(0xA3), ClickOn(kAssembleOk)},
       "Ctrl+Win+R",
       0x02091500},
      {"nothing captured", {ClickOn(kCtrlBox), ClickOn(kCtrlBox), ClickOn(kAssembleOk)}, nullptr, 0},
      {"Esc", {Press(kA), Press(VK_ESCAPE)}, nullptr, 0},
      {"close button", {Press(kA), ClickOn(kAssembleClose)}, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string captionBefore = Caption(kForwardButton, key);
    const std::uint32_t codeBefore = device::ReadFunctionCode(dlg_->TxImage(), 20);
    TargetButton(kForwardButton);
    PlayInDialog(kAssembleOk, c.steps,
                 [&] { key.SendMessage(WM_COMMAND, static_cast<WPARAM>(settings::kCombinationKeyCommand), 0); });
    Settle();
    EXPECT_EQ(Caption(kForwardButton, key), c.caption ? c.caption : captionBefore);
    EXPECT_EQ(device::ReadFunctionCode(dlg_->TxImage(), 20), c.caption ? c.code : codeBefore);
  }
}

}  // namespace
