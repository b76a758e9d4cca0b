#include "sim/TxRxModel.h"

#include <algorithm>

namespace sim {
namespace {

constexpr std::uint8_t kReportId = 1;
constexpr std::uint8_t kReadWord = 0x03;
constexpr std::uint8_t kWriteWord = 0x04;
constexpr std::uint8_t kFullCommit = 0x05;
constexpr std::uint8_t kBattery = 0x09;
constexpr std::uint8_t kProfile = 0x14;
constexpr std::uint8_t kPlainCommit = 0x66;
constexpr std::uint8_t kProfileSelector = 0xC5;
// What a word planned to read back wrong has flipped.
constexpr std::uint16_t kReadbackFlip = 0x8000;

}  // namespace

bool TxRxModel::SetFeature(std::span<const std::uint8_t> r, bool& changed) {
  changed = false;
  reply_.reset();
  if (!state_.present || r.size() != kReportSize || r[0] != kReportId) return false;
  const std::uint8_t command = r[1];
  const std::uint8_t argument = r[2];
  auto answer = [&](std::uint16_t value) {
    reply_ = {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value & 0xFF), command, 0, 0, 0, 0, 0};
  };
  switch (command) {
    case kReadWord: {
      if (argument >= state_.words.size()) return false;
      std::uint16_t value = state_.words[argument];
      if (state_.readbackMismatch == argument) value ^= kReadbackFlip;
      answer(value);
      return true;
    }
    case kWriteWord: {
      if (argument >= state_.words.size()) return false;
      if (state_.rejectWrite && state_.rejectWrite->word == argument && state_.rejectWrite->count > 0) {
        if (--state_.rejectWrite->count == 0) state_.rejectWrite.reset();
        changed = true;
        return false;
      }
      state_.words[argument] = static_cast<std::uint16_t>(r[3] << 8 | r[4]);
      changed = true;
      if (state_.unplugAfterWrites) {
        if (--*state_.unplugAfterWrites <= 0) {
          state_.unplugAfterWrites.reset();
          state_.present = false;
        }
      }
      return true;
    }
    case kBattery: answer(static_cast<std::uint16_t>(state_.battery & 0xFF)); return true;
    case kProfile:
      if (argument != kProfileSelector) return false;
      answer(static_cast<std::uint16_t>(state_.profile & 0xFF));
      return true;
    case kFullCommit:
      if (argument != guard_[0] || r[3] != guard_[1] || r[4] != guard_[2]) return false;
      ++state_.fullCommits;
      changed = true;
      return true;
    case kPlainCommit:
      ++state_.plainCommits;
      changed = true;
      return true;
    default: return false;
  }
}

bool TxRxModel::GetFeature(std::span<std::uint8_t> r, bool& changed) {
  changed = false;
  if (!state_.present || r.size() != kReportSize || !reply_) return false;
  auto reply = *reply_;
  if (state_.echoMismatch > 0) {
    --state_.echoMismatch;
    reply[2] = static_cast<std::uint8_t>(~reply[2]);
    changed = true;
  }
  std::copy(reply.begin(), reply.end(), r.begin());
  return true;
}

}  // namespace sim
