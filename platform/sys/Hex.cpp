/*
 * Converts bytes to hexadecimal text and back, high digit first: 0x3F is split into 3 and 15 for
 * writing, and "3F" is read as 3 << 4 | 15, which is 63.
 */
#include "platform/sys/Hex.h"

namespace sys {

void AppendHexByte(std::string& out, std::uint8_t byte, HexCase letters) {
  const char* digits = letters == HexCase::kUpper ? "0123456789ABCDEF" : "0123456789abcdef";
  out += digits[byte >> 4];
  out += digits[byte & 0x0F];
}

std::string HexBytes(std::span<const std::uint8_t> bytes, char separator, HexCase letters) {
  std::string out;
  out.reserve(bytes.size() * 3);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i != 0 && separator != '\0') out += separator;
    AppendHexByte(out, bytes[i], letters);
  }
  return out;
}

bool ParseHexBytes(std::string_view text, std::span<std::uint8_t> out) {
  if (text.size() != out.size() * 2) return false;
  // Checks every digit before the first byte is stored, which keeps `out` untouched on bad text.
  for (char c : text) {
    if (HexDigitValue(c) < 0) return false;
  }
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<std::uint8_t>(HexDigitValue(text[2 * i]) << 4 | HexDigitValue(text[2 * i + 1]));
  }
  return true;
}

}  // namespace sys
