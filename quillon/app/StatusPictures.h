#pragma once
// The link and battery pictures of the main window (controls 1084..1095): a grey and a green
// picture for each link, and the battery picture chosen from the levels the watch reported,
// with its charging steps (WatchRules.h). Window thread.

#include <array>

#include "quillon/controls/PngStatic.h"
#include "quillon/device/DeviceLink.h"

class CDataExchange;

namespace app {

class StatusPictures {
public:
  void Exchange(CDataExchange* dx);
  // Places and loads the twelve; only the grey ones show.
  void LayOut();

  // The green picture of a device's link while it is present, the grey one otherwise.
  void ShowLink(device::DeviceKind kind, bool present);
  // A level the watch reported; `setUp`: the mouse was set up again, its charging steps
  // start anew.
  void SetLevel(device::DeviceKind kind, int level, bool setUp = false);
  // The icon timer's update: the picture the levels and the links choose.
  void Update(bool txPresent, bool rxPresent);
  // Exactly this one of the eight battery pictures (0: none of them).
  void ShowBattery(int pictureId);

private:
  controls::PNGStatic& Picture(int id);

  std::array<controls::PNGStatic, 12> pictures_;  // 1084..1095
  int txBattery_ = 0;
  int rxBattery_ = 0;
  int chargeStep_ = 0;
};

}  // namespace app
