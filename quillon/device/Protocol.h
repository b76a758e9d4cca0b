#pragma once
// The 8-byte feature-report protocol of the mouse (TX) and its receiver (RX): the report
// layout and commands (wire/TxRxReports.h, shared with the simulated devices) and the pacing
// the firmware needs. Every value here is fixed by the devices.

#include <array>
#include <cstdint>

#include "wire/TxRxReports.h"

namespace device {

using wire::txrx::Command;
using wire::txrx::kCmdBattery;
using wire::txrx::kCmdFullCommit;
using wire::txrx::kCmdPlainCommit;
using wire::txrx::kCmdProfile;
using wire::txrx::kCmdReadWord;
using wire::txrx::kCmdWriteWord;
using wire::txrx::kCommitGuard;
using wire::txrx::kProfileSelector;
using wire::txrx::kReplyEcho;
using wire::txrx::kReplyHigh;
using wire::txrx::kReplyLow;
using wire::txrx::kReportId;
using wire::txrx::kReportSize;
using wire::txrx::kRequestArgument;
using wire::txrx::kRequestCommand;
using wire::txrx::kRequestDataHigh;
using wire::txrx::kRequestDataLow;
using wire::txrx::kStoreWords;
using wire::txrx::Report;

constexpr int kAttempts = 5;
// After each report of a query (set and get), successful or not.
constexpr int kQueryWaitMs = 5;
// After each set-only report (word write, marker, commit), successful or not.
constexpr int kWriteWaitMs = 30;
// Extra pause after each mouse data word, so mouse words go at 40 ms.
constexpr int kTxWordExtraWaitMs = 10;

}  // namespace device
