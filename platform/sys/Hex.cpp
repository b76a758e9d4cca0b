/*
 * Converts between bytes or numbers and hexadecimal text by way of four-bit halves, with the high
 * half first in the text.
 */
#include "platform/sys/Hex.h"

namespace sys {

namespace {

const char* Digits(HexCase letters) { return letters == HexCase::kUpper ? "0123456789ABCDEF" : "0123456789abcdef"; }

}  // namespace

void AppendHexByte(std::string& out, std::uint8_t byte, HexCase letters) {
  const char* digits = Digits(letters);
  out += digits[byte >> 4];
  out += digits[byte & 0x0F];
}

std::string HexNumber(std::uint32_t value, int minDigits, HexCase letters) {
  const char* digits = Digits(letters);
  std::string out;
  // Digits come out lowest first, so each goes in front; testing after the first pass makes 0 give
  // "0" rather than nothing.
  do {
    out.insert(out.begin(), digits[value & 0x0F]);
    value >>= 4;
  } while (value != 0);
  if (static_cast<int>(out.size()) < minDigits) out.insert(0, static_cast<std::size_t>(minDigits) - out.size(), '0');
  return out;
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
  // All digits are checked before the first write, so bad text leaves `out` untouched and the
  // second loop never combines a -1.
  for (char c : text) {
    if (HexDigitValue(c) < 0) return false;
  }
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<std::uint8_t>(HexDigitValue(text[2 * i]) << 4 | HexDigitValue(text[2 * i + 1]));
  }
  return true;
}

}  // namespace sys
