#pragma once
// Firmware model of the wireless mouse (TX) and its receiver (RX) as their configuration
// reports show them (wire/TxRxReports.h): a store of 64 words read and written one at a time,
// battery and profile queries, and two commit commands whose arrival the model counts; the
// full commit is taken only with the commit guard.
//
// Faults, all part of the state so a state file can plan them: a word write rejected COUNT
// times, the next COUNT replies with a wrong echo byte, one word that reads back different
// from what was written, and an unplug after N word writes. An unplugged device fails every
// report.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "wire/TxRxReports.h"

namespace sim {

struct WordStoreState {
  bool present = true;
  std::uint16_t release = 0;
  int battery = 5;
  int profile = 1;
  struct RejectWrite {
    int word = 0;
    int count = 0;
    bool operator==(const RejectWrite&) const = default;
  };
  std::optional<RejectWrite> rejectWrite;
  int echoMismatch = 0;
  std::optional<int> readbackMismatch;
  std::optional<int> unplugAfterWrites;
  int fullCommits = 0;
  int plainCommits = 0;
  std::array<std::uint16_t, 64> words{};

  bool operator==(const WordStoreState&) const = default;
};

class TxRxModel {
public:
  explicit TxRxModel(WordStoreState& state) : state_(state) {}

  // False when the report is refused (unplugged, wrong size or id, unknown command, a
  // planned rejection, a full commit with the wrong guard). `changed` tells whether the
  // state moved (a store, a counter, a fault plan counting down).
  [[nodiscard]] bool SetFeature(std::span<const std::uint8_t> report, bool& changed);
  [[nodiscard]] bool GetFeature(std::span<std::uint8_t> report, bool& changed);

private:
  WordStoreState& state_;
  std::optional<wire::txrx::Report> reply_;
};

}  // namespace sim
