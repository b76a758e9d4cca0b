/*
 * Describes the simulated mouse and receiver by the program's own identity records and default
 * images, so that both sides agree on ids and contents.
 */
#include "quillon/ctl/SimFirmware.h"

#include "quillon/device/DeviceLink.h"
#include "quillon/device/ParameterImage.h"

#include <algorithm>

namespace device {

sim::TxRxFirmware SimulatedFirmware() {
  sim::TxRxFirmware firmware;
  const IdentityRecord& tx = IdentityOf(DeviceKind::Mouse);
  const IdentityRecord& rx = IdentityOf(DeviceKind::Receiver);
  firmware.vendorId = tx.vendorId;
  firmware.txProduct = tx.productId;
  firmware.rxProduct = rx.productId;
  firmware.defaults.txRelease = tx.releaseNumber;
  firmware.defaults.rxRelease = rx.releaseNumber;
  // A fresh device holds the default image without its marker.
  std::copy_n(DefaultTxImage().begin(), kStoreWords, firmware.defaults.txWords.begin());
  // Copies kStoreWords words, so image and target must both hold at least that many.
  std::copy_n(DefaultRxImage().begin(), kStoreWords, firmware.defaults.rxWords.begin());
  return firmware;
}

}  // namespace device
