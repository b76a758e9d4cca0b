/*
 * Turns a 32-bit number and a payload into one run of bytes and back, shifting the number byte by
 * byte so that the host's byte order plays no part.
 */
#include "platform/x11/CopyData.h"

#include <algorithm>

namespace x11 {

std::optional<CopyDataView> DecodeCopyData(std::span<const std::uint8_t> property, std::uint32_t announcedLength) {
  if (property.size() < kCopyDataHeader || property.size() > kMaxCopyDataProperty) return std::nullopt;
  // The size check has to come first: below 4 bytes this unsigned subtraction would wrap.
  if (property.size() - kCopyDataHeader != announcedLength) return std::nullopt;
  CopyDataView view;
  // Bytes 34 12 00 00 give 0x1234.
  for (std::size_t i = 0; i < kCopyDataHeader; ++i) view.dwData |= std::uint32_t(property[i]) << (8 * i);
  view.payload = property.subspan(kCopyDataHeader);
  return view;
}

std::optional<std::vector<std::uint8_t>> EncodeCopyData(std::uint32_t dwData, std::span<const std::uint8_t> payload) {
  // Leaves 65532 bytes for the payload; an empty one passes.
  if (payload.size() > kMaxCopyDataProperty - kCopyDataHeader) return std::nullopt;
  std::vector<std::uint8_t> bytes(kCopyDataHeader + payload.size());
  for (std::size_t i = 0; i < kCopyDataHeader; ++i) bytes[i] = static_cast<std::uint8_t>(dwData >> (8 * i));
  std::copy(payload.begin(), payload.end(), bytes.begin() + kCopyDataHeader);
  return bytes;
}

}  // namespace x11
