#pragma once
// SystemSetting: the desktop's pointer speed and precision, double-click time and wheel
// steps. It touches no device word: SystemFromWindows reads the user's settings into the page,
// SystemToWindows applies what the user changed on the page since, SystemDefaults restores and
// applies the built-in values. Reading and applying happen only while a device is present.
// In a desktop that keeps its own pointer settings, a value it cannot hold (wheel lines on
// GNOME, page-wise scrolling on KDE, wheel characters on both) is kept in our own settings, and
// the tooltip of its control says so.

#include <optional>
#include <vector>

#include "platform/pointer/PointerSettings.h"
#include "quillon/controls/BitmapSlider.h"
#include "quillon/controls/PngCheckRadio.h"
#include "quillon/pages/Page.h"
#include "quillon/pages/PageHost.h"

namespace pages {

// Between the system's values and the slider positions. Reading clamps to the slider's range;
// writing gives the value the position stands for.
int SpeedPosition(int speed);             // speed 1..20 -> 1..11: speed / 2 + 1
int SpeedOfPosition(int position);        // 2 * position - 2, position 1 -> 1
int DoubleClickPosition(int ms);          // 11 - (ms - 200) / 70, truncated
int DoubleClickOfPosition(int position);  // 970 - 70 * position: 1 -> 900 ms, 11 -> 200 ms
int WheelPosition(int value);             // lines or characters -> 1..10
// Enhanced precision: {6, 10, 1} is on, {0, 0, 0} off; any other triple says nothing.
std::optional<bool> PrecisionOf(const pointer::MouseAcceleration& acceleration);
pointer::MouseAcceleration AccelerationFor(bool precision);

// The page's built-in values, restored by a factory reset.
struct SystemPositions {
  int speed = 5;
  bool precision = false;
  int doubleClick = 7;
  bool pageScroll = false;
  int vertical = 3;
  int horizontal = 5;
};

class SystemSetting : public Page {
public:
  SystemSetting();

  void SetHost(PageHost* host) { host_ = host; }
  // The user's pointer settings; null until the main window hands them over.
  void SetPointerSettings(pointer::PointerSettings* settings) { settings_ = settings; }

  void SystemFromWindows();
  void SystemToWindows();
  void SystemDefaults();

  // The six controls; the vertical slider only while scrolling goes by lines.
  void EnableControls(bool enable);

  // What the page shows.
  SystemPositions Shown() const;

  // The numbers under a slider: each step, and the page pixel its number is centred on (the
  // thumb's centre at that step, so the number stands under its tick).
  struct ScaleMark {
    int step;
    int x;
  };
  std::vector<ScaleMark> ScaleMarks(const controls::CBitmapSlider& slider) const;

  // The tips of the wheel controls: empty, or where the value is kept.
  const CToolTipCtrl& ToolTip() const { return tooltip_; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnPaint() override;

private:
  bool AnyDevicePresent() const { return host_ && (host_->TxPresent() || host_->RxPresent()); }
  void Show(const SystemPositions& positions);
  void OnPageScrollClicked();
  // Says on the wheel controls' tips which of their values only our own settings keep.
  void UpdateTips();

  PageHost* host_ = nullptr;
  pointer::PointerSettings* settings_ = nullptr;
  // What the controls showed when the page last read or wrote the settings: a control that
  // still shows it was left alone.
  std::optional<SystemPositions> read_;
  controls::PNGCheckRadio pageScrollBox_;
  controls::PNGCheckRadio precisionBox_;
  controls::CBitmapSlider horizontalSlider_;
  controls::CBitmapSlider doubleClickSlider_;
  controls::CBitmapSlider speedSlider_;
  controls::CBitmapSlider verticalSlider_;
  CToolTipCtrl tooltip_;
};

}  // namespace pages
