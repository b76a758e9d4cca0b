#pragma once
// Small text helpers every part of the tree uses: ASCII case, blanks at the ends, and numbers
// read from text. Case rules are ASCII only: the names compared this way (INI sections and
// keys, registry paths and values, executable names, script words) are matched the way the
// original platform matched them, and bytes of UTF-8 sequences are left as they are.

#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace sys {

constexpr char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string Lower(std::string_view text);

// Equal but for ASCII case: "Setting" and "SETTING" are the same name.
bool SameName(std::string_view a, std::string_view b);

// `text` without the blanks (space, tab, CR, LF, VT, FF) at both ends.
std::string_view Trim(std::string_view text);

enum class NumberBase {
  kDecimal,
  kDecimalOrHex,  // hexadecimal after "0x" or "0X"
  kHex,           // hexadecimal, "0x" or "0X" in front allowed
};

// All of `text` as a number of type T from `min` to `max`; none for anything else (an empty
// text, a sign where T has none, blanks, anything after the digits).
template <typename T>
std::optional<T> ParseNumber(std::string_view text, NumberBase base = NumberBase::kDecimal,
                             T min = std::numeric_limits<T>::lowest(), T max = std::numeric_limits<T>::max()) {
  int radix = 10;
  const bool prefixed = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (base == NumberBase::kHex || (base == NumberBase::kDecimalOrHex && prefixed)) {
    radix = 16;
    if (prefixed) text.remove_prefix(2);
  }
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, radix);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < min || value > max) {
    return std::nullopt;
  }
  return value;
}

// The decimal number at the start of `text`, whatever follows it ("12 px" is 12): for values
// other programs write loosely and read the same way. None when `text` does not start with one.
template <typename T>
std::optional<T> ParseLeadingNumber(std::string_view text) {
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end == text.data()) return std::nullopt;
  return value;
}

}  // namespace sys
