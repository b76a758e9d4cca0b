#pragma once
// The WM_COPYDATA property between programs (README.md): dwData as 4 bytes little-endian,
// then the payload; 4 bytes at least, 64 KiB in all at most.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace x11 {

inline constexpr std::size_t kCopyDataHeader = 4;
inline constexpr std::size_t kMaxCopyDataProperty = 64 * 1024;

struct CopyDataView {
  std::uint32_t dwData = 0;
  std::span<const std::uint8_t> payload;  // into the property's bytes
};

// The property as a sender wrote it, or nothing when it breaks the rule above or its payload
// is not as long as the sender announced.
std::optional<CopyDataView> DecodeCopyData(std::span<const std::uint8_t> property, std::uint32_t announcedLength);
// Nothing when the payload does not fit.
std::optional<std::vector<std::uint8_t>> EncodeCopyData(std::uint32_t dwData, std::span<const std::uint8_t> payload);

}  // namespace x11
