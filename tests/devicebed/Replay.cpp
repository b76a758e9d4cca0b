/*
 * Parses a whole trace into a list of exchanges in the constructor, then answers feature requests
 * by walking that list with one cursor. Set and get requests both go through Next, which moves the
 * cursor only on a match, so an unexpected request is logged while the recorded exchange stays
 * next in line. One mutex guards the cursor and the log, since requests and the queries about them
 * may come from different threads.
 */
#include "tests/devicebed/Replay.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <stdexcept>

namespace devicebed {
namespace {

// A recorded failure is replayed as the stall a real device answers with.
constexpr int kRecordedFailure = EPIPE;

std::string Hex(std::span<const std::uint8_t> bytes) {
  std::string text;
  char byte[4];
  for (std::uint8_t b : bytes) {
    std::snprintf(byte, sizeof byte, "%s%02X", text.empty() ? "" : " ", b);
    text += byte;
  }
  return text;
}

}  // namespace

ReplayedDevice::ReplayedDevice(const std::string& trace) {
  std::istringstream lines(trace);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    Exchange exchange;
    // The reason is cut off before the bytes are read, or hex-looking letters in it could be taken
    // for report bytes.
    if (const auto failed = line.find(" failed: "); failed != std::string::npos) {
      exchange.ok = false;
      line.resize(failed);
    }
    std::istringstream words(line);
    std::string hid, direction;
    words >> hid >> direction;
    if (hid != "hid" || (direction != "set" && direction != "get")) throw std::runtime_error("not an exchange: " + line);
    exchange.set = direction == "set";
    unsigned value = 0;
    while (words >> std::hex >> value) exchange.bytes.push_back(static_cast<std::uint8_t>(value));
    exchanges_.push_back(std::move(exchange));
  }
}

// The caller holds mutex_. The returned pointer stays valid after the call because the list is not
// changed once the constructor is done.
const ReplayedDevice::Exchange* ReplayedDevice::Next(bool set, std::span<const std::uint8_t> report) {
  if (next_ < exchanges_.size()) {
    const Exchange& e = exchanges_[next_];
    // A get names its report by byte 0 only; the rest of its buffer is the answer to come.
    const bool same = e.set == set && e.bytes.size() == report.size() &&
                      (!set || std::equal(report.begin(), report.end(), e.bytes.begin()));
    if (same) {
      ++next_;
      return &e;
    }
  }
  divergences_.push_back(std::string(set ? "set " : "get ") + Hex(report) + " at exchange " + std::to_string(next_));
  return nullptr;
}

FeatureDevice::Reply ReplayedDevice::SetFeature(std::span<const std::uint8_t> report) {
  std::lock_guard lock(mutex_);
  const Exchange* e = Next(true, report);
  // A divergence and a recorded failure give the program the same error; only the divergence is
  // also logged.
  if (!e || !e->ok) return {kRecordedFailure, 0};
  return {0, report.size()};
}

FeatureDevice::Reply ReplayedDevice::GetFeature(std::span<std::uint8_t> report) {
  std::lock_guard lock(mutex_);
  const Exchange* e = Next(false, report);
  if (!e || !e->ok) return {kRecordedFailure, 0};
  // Next matched the two sizes, so the copy stays inside both buffers.
  std::memcpy(report.data(), e->bytes.data(), report.size());
  return {0, report.size()};
}

std::size_t ReplayedDevice::Remaining() const {
  std::lock_guard lock(mutex_);
  return exchanges_.size() - next_;
}

std::vector<std::string> ReplayedDevice::Divergences() const {
  std::lock_guard lock(mutex_);
  return divergences_;
}

}  // namespace devicebed
