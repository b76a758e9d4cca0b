/*
 * Shows the desktop's pointer settings as slider positions and check boxes, and writes the user's
 * changes back. SystemFromWindows reloads the settings, places the controls and keeps what they
 * then show in read_. SystemToWindows compares the controls with that snapshot, writes what
 * differs and makes the present state the new snapshot. The comparison is between positions, not
 * setting values; the small conversion functions translate from one to the other. Both directions
 * do nothing while no device is present.
 */
#include "quillon/pages/SystemSetting.h"

#include <algorithm>
#include <utility>

#include "platform/sys/MessageCatalog.h"
#include "platform/ui/PaintDC.h"
#include "quillon/controls/FramedPanel.h"
#include "quillon/res/Dialogs.h"

namespace pages {

using namespace res::systempage;

namespace {

constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr unsigned kWrite = pointer::kUpdateStored | pointer::kSendChange;

// The four panels with their captions, and the slider whose steps the scale under it numbers
// from its first row.
struct PanelPlace {
  CRect rect;
  const char* caption;
  int slider;
  int scaleTop;
};
// The captions are only marked for translation here; OnPaint translates them each time it draws.
constexpr PanelPlace kPanels[] = {
    {CRect(0, 32, 290, 132), N_("灵敏度选项"), kSpeedSlider, 77},
    {CRect(306, 32, 596, 132), N_("双击速度"), kDoubleClickSlider, 77},
    {CRect(0, 196, 290, 296), N_("垂直方向滚动速度"), kVerticalSlider, 246},
    {CRect(306, 196, 596, 296), N_("水平方向滚动速度"), kHorizontalSlider, 246},
};
// Wide enough for the tip's sentence on two lines.
constexpr int kTipWidth = 220;
// The tip of a control whose value the desktop's own settings cannot hold.
std::string KeptHereTip(std::string_view desktop) {
  return sys::FillPlaces(sys::Translate("%1 桌面的设置中没有此项：它保存在本程序自己的设置里"), {desktop});
}

// Room for a number of two digits, centred on its step.
constexpr int kScaleCell = 24;
constexpr int kScaleRowHeight = 16;

bool IsChecked(const controls::PNGCheckRadio& box) { return box.state == controls::PNGCheckRadio::kChecked; }

// Also repaints the box, so the callers need not do it.
void SetChecked(controls::PNGCheckRadio& box, bool checked) {
  box.state = checked ? controls::PNGCheckRadio::kChecked : controls::PNGCheckRadio::kUnchecked;
  box.Invalidate(FALSE);
}

}  // namespace

// Two speeds share a step: 10 and 11 both give 10 / 2 + 1 = 6, and SpeedOfPosition turns 6 back
// into 10. The ends are 1 for speed 1 and 11 for speed 20.
int SpeedPosition(int speed) { return std::clamp(speed / 2 + 1, 1, 11); }
int SpeedOfPosition(int position) { return position > 1 ? 2 * position - 2 : 1; }
// A shorter time gives a higher position. The division drops the remainder: 450 ms gives 11 - 250
// / 70 = 8, which stands for 410 ms. Times outside the scale are clamped, so 1000 ms gives 0 and
// becomes 1, the 900 ms step.
int DoubleClickPosition(int ms) { return std::clamp(11 - (ms - 200) / 70, 1, 11); }
int DoubleClickOfPosition(int position) { return 970 - 70 * position; }
int WheelPosition(int value) { return std::clamp(value, 1, 10); }

// Only the two exact triples of AccelerationFor are recognised. Anything else gives no answer, and
// SystemFromWindows then leaves the box as it was.
std::optional<bool> PrecisionOf(const pointer::MouseAcceleration& acceleration) {
  if (acceleration == AccelerationFor(true)) return true;
  if (acceleration == AccelerationFor(false)) return false;
  return std::nullopt;
}

pointer::MouseAcceleration AccelerationFor(bool precision) {
  return precision ? pointer::MouseAcceleration{6, 10, 1} : pointer::MouseAcceleration{0, 0, 0};
}

SystemSetting::SystemSetting() : Page(res::kSystemPageId) {}

void SystemSetting::DoDataExchange(CDataExchange* dx) {
  Page::DoDataExchange(dx);
  DDX_Control(dx, kPageScrollBox, pageScrollBox_);
  DDX_Control(dx, kPrecisionBox, precisionBox_);
  DDX_Control(dx, kHorizontalSlider, horizontalSlider_);
  DDX_Control(dx, kDoubleClickSlider, doubleClickSlider_);
  DDX_Control(dx, kSpeedSlider, speedSlider_);
  DDX_Control(dx, kVerticalSlider, verticalSlider_);
}

BOOL SystemSetting::OnInitDialog() {
  Page::OnInitDialog();
  pageScrollBox_.UseSkinPictures();
  precisionBox_.UseSkinPictures();
  struct SliderSetUp {
    controls::CBitmapSlider* slider;
    unsigned channel;
    int maximum;
  };
  // The maxima match the conversions above: 11 steps for speed and double click, 10 for the two
  // wheel sliders. OnPaint numbers the scales from the same limits.
  for (const SliderSetUp& s : {SliderSetUp{&horizontalSlider_, 216, 10}, SliderSetUp{&doubleClickSlider_, 151, 11},
                               SliderSetUp{&speedSlider_, 151, 11}, SliderSetUp{&verticalSlider_, 216, 10}}) {
    s.slider->SetChannelBitmap(s.channel);
    s.slider->SetThumbBitmap();
    s.slider->drawFocusRect = false;
    s.slider->minimum = 1;
    s.slider->maximum = s.maximum;
    s.slider->SetPos(1);
  }
  tooltip_.Create(this, TTS_ALWAYSTIP);
  tooltip_.SetMaxTipWidth(kTipWidth);
  for (CWnd* tool : {static_cast<CWnd*>(&verticalSlider_), static_cast<CWnd*>(&pageScrollBox_),
                     static_cast<CWnd*>(&horizontalSlider_)}) {
    // Registered without text; UpdateTips supplies it, and can do so only for tools added here.
    tooltip_.AddTool(tool, "");
  }
  UpdateTips();
  return TRUE;
}

BOOL SystemSetting::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_MOUSEMOVE || msg->message == WM_LBUTTONDOWN || msg->message == WM_LBUTTONUP) {
    // The tip control sees the mouse only through messages relayed to it, since they are addressed
    // to the controls under the pointer. Messages may come before the tip window exists, hence the
    // check.
    if (tooltip_.GetSafeHwnd()) tooltip_.RelayEvent(msg);
  }
  return Page::PreTranslateMessage(msg);
}

void SystemSetting::UpdateTips() {
  if (!tooltip_.GetSafeHwnd()) return;
  // Sets the explanatory tip when the desktop cannot hold this value, and an empty text otherwise,
  // which also clears an earlier tip.
  auto tip = [&](CWnd* tool, pointer::PointerSetting setting, int value) {
    const bool here = settings_ && settings_->Desktop() && settings_->KeptOnlyHere(setting, value);
    tooltip_.UpdateTipText(here ? KeptHereTip(settings_->Desktop()->Name()) : "", tool);
  };
  tip(&verticalSlider_, pointer::PointerSetting::kWheelScrollLines, verticalSlider_.position);
  // The page-scroll box and the vertical slider share one setting, so the box is tested with the
  // page value and the slider with its own position.
  tip(&pageScrollBox_, pointer::PointerSetting::kWheelScrollLines, pointer::kWheelPage);
  tip(&horizontalSlider_, pointer::PointerSetting::kWheelScrollChars, horizontalSlider_.position);
}

void SystemSetting::OnPaint() {
  CPaintDC dc(this);
  for (const PanelPlace& panel : kPanels) {
    controls::DrawFramedPanel(dc, sys::Translate(panel.caption), kYellow, 0, panel.rect, 0, 12,
                              controls::CaptionPlacement::TopLeft);
  }
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(kWhite);
  for (const PanelPlace& panel : kPanels) {
    // The cast relies on DoDataExchange, which binds each slider id in kPanels to a CBitmapSlider.
    const auto* slider = static_cast<const controls::CBitmapSlider*>(GetDlgItem(panel.slider));
    if (!slider) continue;
    for (const ScaleMark& mark : ScaleMarks(*slider)) {
      // A step centred at x = 100 gets a cell from 88 to 112.
      CRect cell(mark.x - kScaleCell / 2, panel.scaleTop, mark.x + kScaleCell / 2, panel.scaleTop + kScaleRowHeight);
      dc.DrawText(std::to_string(mark.step), &cell, DT_SINGLELINE | DT_CENTER | DT_NOCLIP);
    }
  }
}

// Gives the centre of each step in page coordinates. The slider's window is measured in screen
// coordinates and converted, and the slider's own position mapping is used, so the numbers follow
// its size and thumb width.
std::vector<SystemSetting::ScaleMark> SystemSetting::ScaleMarks(const controls::CBitmapSlider& slider) const {
  CRect placed;
  slider.GetWindowRect(&placed);
  ScreenToClient(&placed);
  std::vector<ScaleMark> marks;
  for (int step = slider.minimum; step <= slider.maximum; ++step) {
    const int centre =
        controls::SliderPixelFromPos(step, slider.minimum, slider.maximum, slider.Width(), slider.ThumbWidth());
    marks.push_back({step, placed.left + centre});
  }
  return marks;
}

BOOL SystemSetting::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kPageScrollBox) {
    OnPageScrollClicked();
    return TRUE;
  }
  return Page::OnCommand(wParam, lParam);
}

// Scrolling by pages replaces the number of lines, so the slider for the lines is off while the
// box is checked.
void SystemSetting::OnPageScrollClicked() { verticalSlider_.EnableWindow(!IsChecked(pageScrollBox_)); }

void SystemSetting::SystemFromWindows() {
  if (!AnyDevicePresent()) return;
  if (settings_) {
    settings_->Reload();  // what the user changed in the desktop's own settings since
    speedSlider_.SetPos(SpeedPosition(settings_->Speed()));
    if (const auto precision = PrecisionOf(settings_->Acceleration())) SetChecked(precisionBox_, *precision);
    doubleClickSlider_.SetPos(DoubleClickPosition(settings_->DoubleClickTime()));
    const int lines = settings_->WheelScrollLines();
    SetChecked(pageScrollBox_, lines == pointer::kWheelPage);
    // The page value is no number of lines, so the slider keeps its last position.
    if (lines != pointer::kWheelPage) verticalSlider_.SetPos(WheelPosition(lines));
    horizontalSlider_.SetPos(WheelPosition(settings_->WheelScrollChars()));
    // Taken after all controls are set, so rounding and clamping to a step do not look like a
    // change by the user.
    read_ = Shown();
  }
  // Comes after the page-scroll box is set, because the vertical slider's state depends on it.
  EnableControls(true);
  UpdateTips();
}

void SystemSetting::SystemToWindows() {
  if (!AnyDevicePresent() || !settings_) return;
  // A setting is written only when the user changed its control since the page read it: what
  // the page read and nobody touched goes back as it was, not as the nearest step of its
  // slider (a desktop's 500 ms double click is no step, 480 ms the nearest). The one value as
  // read that cannot be kept is the wheel's lines once the page-scroll box was changed: the
  // lines then follow the box (and the vertical slider). Nothing read yet: all is written.
  // The settings keep their own values when a write is refused; nothing is reported.
  const SystemPositions p = Shown();
  // Fetches the old snapshot and stores the new one in a single step, so a second call with
  // untouched controls writes nothing.
  const std::optional<SystemPositions> before = std::exchange(read_, p);
  const auto changed = [&](auto SystemPositions::*control) { return !before || p.*control != (*before).*control; };
  if (changed(&SystemPositions::speed)) (void)settings_->SetSpeed(SpeedOfPosition(p.speed), kWrite);
  if (changed(&SystemPositions::precision)) (void)settings_->SetAcceleration(AccelerationFor(p.precision), kWrite);
  if (changed(&SystemPositions::doubleClick)) {
    (void)settings_->SetDoubleClickTime(DoubleClickOfPosition(p.doubleClick), kWrite);
  }
  // The vertical slider counts only while the box is off. Unchecking the box writes the lines even
  // if the slider has not moved, as the setting held the page value until then.
  if (changed(&SystemPositions::pageScroll) || (!p.pageScroll && changed(&SystemPositions::vertical))) {
    (void)settings_->SetWheelScrollLines(p.pageScroll ? pointer::kWheelPage : p.vertical, kWrite);
  }
  verticalSlider_.EnableWindow(!p.pageScroll);
  if (changed(&SystemPositions::horizontal)) (void)settings_->SetWheelScrollChars(p.horizontal, kWrite);
  UpdateTips();
}

void SystemSetting::SystemDefaults() {
  // The controls come first, because SystemToWindows takes its values from them.
  Show(SystemPositions{});
  // With no snapshot, every control counts as changed.
  read_.reset();  // the user asked for every one of them
  SystemToWindows();
}

SystemPositions SystemSetting::Shown() const {
  SystemPositions p;
  p.speed = speedSlider_.position;
  p.precision = IsChecked(precisionBox_);
  p.doubleClick = doubleClickSlider_.position;
  p.pageScroll = IsChecked(pageScrollBox_);
  p.vertical = verticalSlider_.position;
  p.horizontal = horizontalSlider_.position;
  return p;
}

void SystemSetting::Show(const SystemPositions& p) {
  speedSlider_.SetPos(p.speed);
  SetChecked(precisionBox_, p.precision);
  doubleClickSlider_.SetPos(p.doubleClick);
  SetChecked(pageScrollBox_, p.pageScroll);
  verticalSlider_.SetPos(p.vertical);
  verticalSlider_.EnableWindow(!p.pageScroll);
  horizontalSlider_.SetPos(p.horizontal);
}

void SystemSetting::EnableControls(bool enable) {
  for (CWnd* c :
       {static_cast<CWnd*>(&speedSlider_), static_cast<CWnd*>(&precisionBox_), static_cast<CWnd*>(&doubleClickSlider_),
        static_cast<CWnd*>(&pageScrollBox_), static_cast<CWnd*>(&horizontalSlider_)}) {
    c->EnableWindow(enable);
  }
  // Kept out of the loop above because it also depends on the page-scroll box: enabling the page
  // must not switch it on while that box is checked.
  verticalSlider_.EnableWindow(enable && !IsChecked(pageScrollBox_));
}

}  // namespace pages
