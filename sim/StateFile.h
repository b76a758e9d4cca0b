#pragma once
// The state file of the simulated mouse and receiver: a [tx] and an [rx] section, each with
// `key = value` lines and then the 64 words as four lines "00:" .. "03:" of sixteen
// four-digit hex words, the layout of the image text files. Keys (all optional):
//   present 1|0, release, battery, profile, reject_write = WORD:COUNT, echo_mismatch = COUNT,
//   readback_mismatch = WORD, unplug_after_writes = N, full_commits, plain_commits.
// Numbers are decimal or 0x-prefixed hex; '#' starts a comment line.

#include "sim/TxRxModel.h"

#include <optional>
#include <string>
#include <string_view>

namespace sim {

struct TxRxState {
  WordStoreState tx;
  WordStoreState rx;
  bool operator==(const TxRxState&) const = default;
};

// What a device is when its state file says nothing: its release number and its words.
struct TxRxDefaults {
  std::uint16_t txRelease = 0;
  std::uint16_t rxRelease = 0;
  std::array<std::uint16_t, 64> txWords{};
  std::array<std::uint16_t, 64> rxWords{};
};

TxRxState DefaultTxRxState(const TxRxDefaults& defaults);
// None, with the line and the fault in `error`, for a file that is not a state file.
std::optional<TxRxState> ParseTxRxState(std::string_view text, const TxRxDefaults& defaults, std::string* error);
std::string FormatTxRxState(const TxRxState& state);

// A missing file is the default state.
std::optional<TxRxState> LoadTxRxState(const std::string& path, const TxRxDefaults& defaults, std::string* error);
// Replaces the file through a temporary file and a rename, so a reader never sees half a
// file. No fsync: the file is a test fixture, and it is written after every report.
[[nodiscard]] bool SaveTxRxState(const std::string& path, const TxRxState& state, std::string* error);

}  // namespace sim
