/*
 * Keeps the link and battery pictures in step with the devices. Exchange ties the array to the
 * dialog's controls and comes first, since the other methods work on those controls. SetLevel only
 * stores a level. Update later hands the stored levels, the links and the charging step to
 * ChooseBatteryPicture, and ShowBattery applies the answer.
 */
#include "quillon/app/StatusPictures.h"

#include "platform/ui/Dialog.h"
#include "quillon/app/WatchRules.h"
#include "quillon/res/Dialogs.h"

namespace app {

namespace {

using namespace res::mainwnd;

struct PicturePlace {
  int id;
  CRect rect;
  unsigned png;
};
// The twelve status pictures, by control id (1084..1095).
constexpr PicturePlace kStatusPictures[] = {
    {kUsbGrey, CRect(690, 180, 722, 212), 197},       {kWirelessGrey, CRect(730, 180, 762, 212), 196},
    {kBatteryEmpty, CRect(770, 185, 824, 209), 195},  {kUsbGreen, CRect(690, 180, 722, 212), 199},
    {kWirelessGreen, CRect(730, 180, 762, 212), 198}, {kBatteryUnknown, CRect(770, 185, 824, 209), 200},
    {kBatteryRed, CRect(770, 185, 824, 209), 192},    {kBatteryYellow, CRect(770, 185, 824, 209), 193},
    {kBatteryGreen1, CRect(770, 185, 824, 209), 188}, {kBatteryGreen2, CRect(770, 185, 824, 209), 189},
    {kBatteryGreen3, CRect(770, 185, 824, 209), 190}, {kBatteryGreen4, CRect(770, 185, 824, 209), 191},
};

}  // namespace

// The index is the distance from kUsbGrey, so the ids must stay consecutive: 1086 is element 2.
// The id is not checked, and 0 must not be passed.
controls::PNGStatic& StatusPictures::Picture(int id) { return pictures_[static_cast<size_t>(id - kUsbGrey)]; }

void StatusPictures::Exchange(CDataExchange* dx) {
  for (size_t i = 0; i < pictures_.size(); ++i) DDX_Control(dx, kUsbGrey + static_cast<int>(i), pictures_[i]);
}

void StatusPictures::LayOut() {
  for (const PicturePlace& p : kStatusPictures) {
    controls::PNGStatic& picture = Picture(p.id);
    picture.MoveWindow(&p.rect);
    picture.Load(p.png);
    // Pictures of one group share a rectangle, so the others start hidden to keep them from
    // covering each other.
    picture.ShowWindow(p.id == kUsbGrey || p.id == kWirelessGrey || p.id == kBatteryEmpty ? SW_SHOW : SW_HIDE);
  }
}

void StatusPictures::ShowLink(device::DeviceKind kind, bool present) {
  const bool mouse = kind == device::DeviceKind::Mouse;
  // The mouse owns the USB pair and the other kind the wireless pair. Both calls are needed, as
  // grey and green occupy the same place.
  Picture(mouse ? kUsbGrey : kWirelessGrey).ShowWindow(present ? SW_HIDE : SW_SHOW);
  Picture(mouse ? kUsbGreen : kWirelessGreen).ShowWindow(present ? SW_SHOW : SW_HIDE);
}

void StatusPictures::SetLevel(device::DeviceKind kind, int level, bool setUp) {
  if (kind == device::DeviceKind::Mouse) {
    txBattery_ = level;
    // Only the mouse restarts the charging steps; `setUp` has no effect for the other kind.
    if (setUp) chargeStep_ = 0;
  } else {
    rxBattery_ = level;
  }
}

void StatusPictures::Update(bool txPresent, bool rxPresent) {
  BatteryInputs in;
  in.txPresent = txPresent;
  in.rxPresent = rxPresent;
  in.txBattery = txBattery_;
  in.rxBattery = rxBattery_;
  // The blink has no field of its own: whether red is lit is read back from the control at each
  // update.
  in.redShown = Picture(kBatteryRed).IsWindowVisible() != FALSE;
  // Without a change the pictures stay as they are, while the charging step, passed by reference,
  // may still move on.
  if (auto change = ChooseBatteryPicture(in, chargeStep_)) ShowBattery(change->show);
}

void StatusPictures::ShowBattery(int pictureId) {
  for (int id : kBatteryPictures) Picture(id).ShowWindow(id == pictureId ? SW_SHOW : SW_HIDE);
}

}  // namespace app
