/*
 * Computes the longest input, output and feature report of a HID report descriptor in one pass
 * over its items. Global items update the current size, count and id; each main item adds size
 * times count bits to the report with the current id. At the end the largest sum of each kind is
 * turned into bytes. Malformed input ends or limits the parse instead of failing it, so what was
 * read up to then still counts.
 */
#include "platform/hid/ReportDescriptor.h"

#include <algorithm>
#include <array>
#include <vector>

namespace hid {
namespace {

// Item prefixes (type and tag, size bits masked off).
constexpr std::uint8_t kMainInput = 0x80;
constexpr std::uint8_t kMainOutput = 0x90;
constexpr std::uint8_t kMainFeature = 0xB0;
constexpr std::uint8_t kGlobalReportSize = 0x74;
constexpr std::uint8_t kGlobalReportId = 0x84;
constexpr std::uint8_t kGlobalReportCount = 0x94;
constexpr std::uint8_t kGlobalPush = 0xA4;
constexpr std::uint8_t kGlobalPop = 0xB4;
constexpr std::uint8_t kLongItem = 0xFE;
// Deeper push stacks than this are nonsense; further pushes are ignored.
constexpr std::size_t kMaxPushDepth = 16;
// Keeps the per-report bit sums from overflowing on hostile descriptors.
constexpr std::uint64_t kMaxReportBits = 8u * 65534u;

// The global state that main items use; Push and Pop save and restore all three values together.
struct Globals {
  std::uint32_t reportSize = 0;
  std::uint32_t reportCount = 0;
  std::uint8_t reportId = 0;
};

enum Kind { kInput, kOutput, kFeature, kKinds };

}  // namespace

ReportLengths ParseReportLengths(std::span<const std::uint8_t> descriptor) {
  std::array<std::array<std::uint64_t, 256>, kKinds> bits{};
  // Kept apart from the sums because a report can be declared with zero bits and still have its id
  // byte.
  std::array<std::array<bool, 256>, kKinds> declared{};
  Globals globals;
  std::vector<Globals> stack;

  std::size_t pos = 0;
  while (pos < descriptor.size()) {
    const std::uint8_t prefix = descriptor[pos];
    if (prefix == kLongItem) {
      // Long items carry their own data size in the next byte; none of them matters here.
      if (pos + 1 >= descriptor.size()) break;
      // Skips the prefix, the size byte, the tag byte and the data.
      pos += 3 + std::size_t{descriptor[pos + 1]};
      continue;
    }
    // The low two bits code the data size, with 3 standing for four bytes. The prefix 0x96 is a
    // Report Count with two bytes, and the data 04 01, low byte first, gives 260.
    const std::size_t size = (prefix & 3) == 3 ? 4 : (prefix & 3);
    if (pos + 1 + size > descriptor.size()) break;  // truncated item
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value |= std::uint32_t{descriptor[pos + 1 + i]} << (8 * i);
    pos += 1 + size;

    auto addMain = [&](Kind kind) {
      auto& sum = bits[kind][globals.reportId];
      // The sum is capped before it is stored, and even the largest 32-bit size times count added
      // to the cap fits in 64 bits.
      sum = std::min<std::uint64_t>(kMaxReportBits, sum + std::uint64_t{globals.reportSize} * globals.reportCount);
      declared[kind][globals.reportId] = true;
    };
    switch (prefix & 0xFC) {
      case kMainInput: addMain(kInput); break;
      case kMainOutput: addMain(kOutput); break;
      case kMainFeature: addMain(kFeature); break;
      case kGlobalReportSize: globals.reportSize = value; break;
      case kGlobalReportCount: globals.reportCount = value; break;
      case kGlobalReportId: globals.reportId = static_cast<std::uint8_t>(value); break;
      case kGlobalPush:
        if (stack.size() < kMaxPushDepth) stack.push_back(globals);
        break;
      case kGlobalPop:
        if (!stack.empty()) {
          globals = stack.back();
          stack.pop_back();
        }
        break;
      default: break;
    }
  }

  auto longest = [&](Kind kind) -> std::uint16_t {
    std::uint64_t best = 0;
    bool any = false;
    for (std::size_t id = 0; id < 256; ++id) {
      if (!declared[kind][id]) continue;
      any = true;
      best = std::max(best, (bits[kind][id] + 7) / 8);
    }
    // The extra byte is the report id, which hidraw buffers carry even when the id is 0: 8 fields
    // of 8 bits give 64 bits, 8 bytes, length 9. The cap of 65534 bytes leaves room for it in 16
    // bits.
    return any ? static_cast<std::uint16_t>(best + 1) : 0;
  };
  return {longest(kInput), longest(kOutput), longest(kFeature)};
}

}  // namespace hid
