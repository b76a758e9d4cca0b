#pragma once
// What reading a user's words gives: the value, or why not, the values allowed in the text
// ("button takes 1..15, not '16'"). The rules never print; a caller shows the text.

#include <optional>
#include <string>
#include <utility>

namespace brennic {

template <typename T>
struct Parsed {
  std::optional<T> value;
  std::string error;  // empty when there is a value

  static Parsed Ok(T v) { return {std::move(v), {}}; }
  static Parsed Fail(std::string why) { return {std::nullopt, std::move(why)}; }
  explicit operator bool() const { return value.has_value(); }
};

}  // namespace brennic
