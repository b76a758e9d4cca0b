#pragma once
// Hexadecimal text of bytes and numbers: the one writer and reader behind report traces, the
// structure values of INI files, the simulator's state files and the ids and codes the
// programs print.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sys {

enum class HexCase { kLower, kUpper };

// Two digits a byte, `separator` between bytes (none when it is '\0'): {0x01, 0xAB} is
// "01 ab" with ' ', "01AB" with '\0' and kUpper.
std::string HexBytes(std::span<const std::uint8_t> bytes, char separator = ' ', HexCase letters = HexCase::kLower);
// Appends two digits for `byte`.
void AppendHexByte(std::string& out, std::uint8_t byte, HexCase letters = HexCase::kLower);

// `value` in hexadecimal, at least `minDigits` digits with zeros in front and no "0x":
// HexNumber(0x2c4e, 4) is "2c4e", HexNumber(0xb, 4) "000b", HexNumber(0x12345, 4) "12345".
std::string HexNumber(std::uint32_t value, int minDigits, HexCase letters = HexCase::kLower);

// The value of one hex digit of either case, or -1.
constexpr int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Exactly out.size() bytes as two digits each, no separators; false (and `out` unchanged)
// for any other text.
[[nodiscard]] bool ParseHexBytes(std::string_view text, std::span<std::uint8_t> out);

}  // namespace sys
