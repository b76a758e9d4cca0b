/*
 * Shows the four DPI levels and the report rate, and copies them out of and into the TX image.
 * Between a fill and a collect the controls themselves hold the state: Levels() and Rate() read it
 * back from them, and a click changes no image word. A click on a level box passes through the
 * level rules to ShowLevels, which finishes with ApplyEnables. A slider announces its moves by a
 * window message, and only the DPI text beside it follows. A click on a rate also tells the host
 * to reconfigure.
 */
#include "quillon/pages/SensitivitySetting.h"

#include <algorithm>

#include "platform/ui/PaintDC.h"
#include "quillon/controls/FramedPanel.h"
#include "quillon/controls/PngImage.h"
#include "quillon/res/Dialogs.h"

namespace pages {

using namespace res::sensitivity;
using namespace settings;

namespace {

// Index c stands for the same rate here, in kRateValues, in rates_ and in RateRect, so an entry
// can be moved only in all of them together.
constexpr int kRateIds[3] = {kRate125, kRate500, kRate1000};
constexpr device::ReportRate kRateValues[3] = {device::ReportRate::Hz125, device::ReportRate::Hz500,
                                               device::ReportRate::Hz1000};

constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kValueFill = RGB(0, 0, 0);
constexpr COLORREF kValueFrame = RGB(132, 2, 2);

// Layout in page pixels; level i sits 77 pixels below level i - 1.
constexpr int kLevelPitch = 77;
// For level 2 the offset is 154: the group box starts at y 174 and the panel runs from 170 to 240.
// Panels are 70 pixels high, which leaves 7 between neighbours.
CRect GroupRect(int i) { return CRect(CPoint(5, 20 + kLevelPitch * i), CSize(310, 25)); }
CRect BoxRect(int i) { return CRect(CPoint(5, 50 + kLevelPitch * i), CSize(18, 17)); }
CRect SliderRect(int i) { return CRect(CPoint(30, 51 + kLevelPitch * i), CSize(244, 15)); }
CRect ValueRect(int i) { return CRect(CPoint(280, 53 + kLevelPitch * i), CSize(35, 15)); }
CRect PanelRect(int i) { return CRect(0, 16 + kLevelPitch * i, 320, 86 + kLevelPitch * i); }
// The choices are as wide as their pictures and captions, 80 pixels apart.
CRect RateRect(int choice) { return CRect(CPoint(340 + 80 * choice, 120), CSize(70, 17)); }
// The last choice ends at x = 340 + 160 + 70 = 570, inside this panel. OnRate and RateFromTxImage
// repaint this rectangle only, so the choices have to stay within it.
constexpr CRect kRatePanel(330, 100, 580, 160);
constexpr CRect kRatePlate(340, 60, 449, 103);

// The scale under each slider: its two ends, spaced to stand under the slider's ends.
constexpr const char* kScaleCaption = "250                            3000";

// Changes the state without repainting; the callers invalidate the area afterwards.
void SetChecked(controls::PNGCheckRadio& box, bool checked) {
  box.state = checked ? controls::PNGCheckRadio::kChecked : controls::PNGCheckRadio::kUnchecked;
}

bool IsChecked(const controls::PNGCheckRadio& box) { return box.state == controls::PNGCheckRadio::kChecked; }

}  // namespace

// OnCtlColor hands out a pointer to this brush, which is used after that call has returned, so the
// brush is a member and lives as long as the page.
SensitivitySetting::SensitivitySetting() : Page(res::kSensitivityPageId) { valueBrush_.CreateSolidBrush(kValueFill); }

void SensitivitySetting::DoDataExchange(CDataExchange* dx) {
  Page::DoDataExchange(dx);
  for (size_t c = 0; c < 3; ++c) DDX_Control(dx, kRateIds[c], rates_[c]);
  for (size_t i = 0; i < 4; ++i) {
    DDX_Control(dx, kLevelBoxes[i], boxes_[i]);
    DDX_Control(dx, kLevelSliders[i], sliders_[i]);
    DDX_Control(dx, kLevelGroups[i], groups_[i]);
  }
}

BOOL SensitivitySetting::OnInitDialog() {
  Page::OnInitDialog();
  for (auto& rate : rates_) rate.UseSkinPictures();
  for (auto& box : boxes_) box.UseSkinPictures();

  for (auto& slider : sliders_) {
    slider.SetChannelBitmap(152);
    slider.SetThumbBitmap();
    // Positions are steps 0 to 7, not DPI numbers: DpiText turns a step into the text shown, and
    // the DPI block takes the step itself.
    slider.minimum = 0;
    slider.maximum = 7;
    slider.SetPos(0);
  }

  for (int i = 0; i < 4; ++i) {
    const auto n = static_cast<size_t>(i);
    const CRect group = GroupRect(i), box = BoxRect(i), slider = SliderRect(i), value = ValueRect(i);
    groups_[n].MoveWindow(&group);
    boxes_[n].MoveWindow(&box);
    sliders_[n].MoveWindow(&slider);
    // The DPI fields have no member of their own and are looked up by id each time.
    if (CWnd* field = GetDlgItem(kLevelValues[n])) field->MoveWindow(&value);
  }
  for (int c = 0; c < 3; ++c) {
    const CRect rate = RateRect(c);
    rates_[static_cast<size_t>(c)].MoveWindow(&rate);
  }

  controls::LoadSkinImage(ratePlate_, this, res::kRatePlatePngId);
  ratePlateTexts_.Load(res::kRatePlatePngId);
  return TRUE;
}

void SensitivitySetting::OnPaint() {
  CPaintDC dc(this);
  for (int i = 0; i < 4; ++i) {
    controls::DrawFramedPanel(dc, kScaleCaption, kYellow, 0, PanelRect(i), 0, 10,
                              controls::CaptionPlacement::BottomLeft);
  }
  controls::DrawFramedPanel(dc, "", kYellow, 0, kRatePanel, 0, 10, controls::CaptionPlacement::BottomLeft);
  if (!ratePlate_.IsNull()) {
    ratePlate_.Draw(&dc, kRatePlate);
    ratePlateTexts_.Draw(dc, kRatePlate.TopLeft());
  }
  // A thin frame sets each DPI field off from its panel.
  CBrush frameBrush(kValueFrame);
  for (int i = 0; i < 4; ++i) {
    CRect frame = ValueRect(i);
    // One pixel larger on each side, so the frame lies around the field's window and not under it:
    // the field at 280, 53 to 315, 68 gets a frame from 279, 52 to 316, 69.
    frame.InflateRect(1, 1);
    dc.FrameRect(&frame, &frameBrush);
  }
}

CBrush* SensitivitySetting::OnCtlColor(CDC* dc, CWnd* control, UINT ctlType) {
  const int id = control ? control->GetDlgCtrlID() : 0;
  if (std::find(std::begin(kLevelValues), std::end(kLevelValues), id) != std::end(kLevelValues)) {
    dc->SetTextColor(kYellow);
    // The text leaves its background alone, so the fill of the returned brush shows behind the
    // digits.
    dc->SetBkMode(TRANSPARENT);
    return &valueBrush_;
  }
  return Page::OnCtlColor(dc, control, ctlType);
}

BOOL SensitivitySetting::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (lParam != 0 && HIWORD(wParam) == BN_CLICKED) {  // STN_CLICKED of the group boxes is the same code
    const int id = LOWORD(wParam);
    for (int i = 0; i < 4; ++i) {
      if (id == kLevelBoxes[i]) {
        OnLevelBox(i);
        return TRUE;
      }
      if (id == kLevelGroups[i]) {
        OnLevelGroup(i);
        return TRUE;
      }
    }
    for (int c = 0; c < 3; ++c) {
      if (id == kRateIds[c]) {
        OnRate(c);
        return TRUE;
      }
    }
  }
  return Page::OnCommand(wParam, lParam);
}

LRESULT SensitivitySetting::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == controls::WM_SLIDER_MOVED) {
    for (int i = 0; i < 4; ++i) {
      // wParam carries the control id of the slider that moved.
      if (static_cast<int>(wParam) == kLevelSliders[i]) ShowValue(i);
    }
    return 0;
  }
  return Page::WindowProc(msg, wParam, lParam);
}

LevelState SensitivitySetting::Levels() const {
  LevelState state;
  for (size_t i = 0; i < 4; ++i) {
    state.checked[i] = IsChecked(boxes_[i]);
    // Tests whether a level was found already, not its number, so level index 0 counts as found.
    // The first lit group wins.
    if (groups_[i].selected && !state.selected) state.selected = static_cast<int>(i);
  }
  return state;
}

std::optional<device::ReportRate> SensitivitySetting::Rate() const {
  for (size_t c = 0; c < 3; ++c) {
    if (IsChecked(rates_[c])) return kRateValues[c];
  }
  // With no rate checked, SensitivityToTxImage leaves the rate word untouched.
  return std::nullopt;
}

void SensitivitySetting::ShowLevels(const LevelState& state) {
  for (size_t i = 0; i < 4; ++i) {
    // The clicked box keeps its hover look when it stays unchecked.
    if (state.checked[i] != IsChecked(boxes_[i])) SetChecked(boxes_[i], state.checked[i]);
    // An empty selection equals no index, so then no group is lit.
    groups_[i].selected = state.selected == static_cast<int>(i);
  }
  // Must follow the loop, because ApplyEnables reads the boxes back through Levels().
  ApplyEnables();
  Invalidate(FALSE);
}

void SensitivitySetting::ApplyEnables() {
  if (!GetSafeHwnd()) return;
  // The rules depend on the boxes alone; mouseControlsEnabled_ then overrides them, so with the
  // mouse controls off every level control is disabled.
  const LevelEnables e = EnablesFor(Levels().checked);
  for (size_t i = 0; i < 4; ++i) {
    boxes_[i].EnableWindow(mouseControlsEnabled_ && e.box[i]);
    sliders_[i].EnableWindow(mouseControlsEnabled_ && e.slider[i]);
    groups_[i].EnableWindow(mouseControlsEnabled_ && e.group[i]);
  }
}

void SensitivitySetting::ShowValue(int level) {
  if (CWnd* value = GetDlgItem(kLevelValues[level])) {
    value->SetWindowText(DpiText(sliders_[static_cast<size_t>(level)].position));
  }
}

// The rule function gets the state the page shows plus the clicked level, and its answer replaces
// the whole display.
void SensitivitySetting::OnLevelBox(int level) { ShowLevels(AfterLevelBoxClick(Levels(), level)); }

void SensitivitySetting::OnLevelGroup(int level) {
  // Lights exactly one group. The enables need no update, since they do not depend on the
  // selection.
  for (size_t i = 0; i < 4; ++i) groups_[i].selected = static_cast<int>(i) == level;
  Invalidate(FALSE);
}

void SensitivitySetting::OnRate(int choice) {
  for (int c = 0; c < 3; ++c) {
    // Only the other two choices are cleared here; the state of the clicked one is not touched.
    if (c != choice) SetChecked(rates_[static_cast<size_t>(c)], false);
  }
  InvalidateRect(&kRatePanel, FALSE);
  if (host_) host_->SetReconfigure();
}

void SensitivitySetting::DpiFromTxImage(const device::Image& tx, std::string_view profileName) {
  const auto profile = device::ProfileFromName(profileName);
  // A name that selects no profile leaves the page as it is.
  if (!profile) return;
  const device::DpiBlockView view = device::DecodeDpiBlock(tx, *profile);
  for (int i = 0; i < 4; ++i) {
    sliders_[static_cast<size_t>(i)].SetPos(view.levels[static_cast<size_t>(i)]);
    ShowValue(i);
  }
  // Takes the state shown so far as well as the decoded block, so it runs before anything
  // overwrites the boxes.
  ShowLevels(LevelsAfterFill(Levels(), view));
}

void SensitivitySetting::RateFromTxImage(const device::Image& tx) {
  const device::ReportRate rate = device::DecodeReportRate(tx[device::kTxReportRateWord]);
  // A decoded rate that is none of the three leaves all choices unchecked.
  for (size_t c = 0; c < 3; ++c) SetChecked(rates_[c], kRateValues[c] == rate);
  InvalidateRect(&kRatePanel, FALSE);
}

void SensitivitySetting::SensitivityToTxImage(device::Image& tx, std::string_view profileName) const {
  if (const auto profile = device::ProfileFromName(profileName)) {
    const LevelState state = Levels();
    device::DpiBlock block;
    for (size_t i = 0; i < 4; ++i) block.levels[i] = sliders_[i].position;
    // Level 1 counts whatever its box shows, so the count is at least 1. With the boxes of levels
    // 1, 2 and 3 checked it is 1 + 2 = 3.
    block.enabledCount = 1 + static_cast<int>(std::count(state.checked.begin() + 1, state.checked.end(), true));
    // Before any fill selected a level, level 1 is stored, which keeps the block consistent.
    block.selected = state.selected.value_or(0);
    const auto words = device::EncodeDpiBlock(block);
    // Overwrites the block of the named profile only.
    std::copy(words.begin(), words.end(), tx.begin() + device::DpiBlockWord(*profile));
  }
  if (const auto rate = Rate()) tx[device::kTxReportRateWord] = device::EncodeReportRate(*rate);
}

void SensitivitySetting::EnableMouseControls(bool enable) {
  // Set before ApplyEnables, which reads it.
  mouseControlsEnabled_ = enable;
  for (auto& rate : rates_) rate.EnableWindow(enable);
  ApplyEnables();
}

}  // namespace pages
