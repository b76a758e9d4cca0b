#pragma once
// The simulated mouse and receiver as this program knows them: identity, commit guard and
// the default images, handed to the device models of sim/.

#include "sim/TxRxBackend.h"

namespace device {

sim::TxRxFirmware SimulatedFirmware();

}  // namespace device
