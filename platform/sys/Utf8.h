#pragma once
// UTF-8, the programs' one text encoding, with one rule for bad bytes: a byte that does not
// begin a well-formed sequence (shortest form, no surrogate, at most U+10FFFF, every
// continuation byte present) decodes as U+FFFD, and decoding goes on at the next byte. So
// "\xE4\xB8" is two U+FFFD and "\xC0\x80" two U+FFFD, never U+0000.

#include <cstddef>
#include <string>
#include <string_view>

namespace sys {

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

std::u32string DecodeUtf8(std::string_view text);
// Surrogates and values above U+10FFFF are written as U+FFFD.
void AppendUtf8(std::string& out, char32_t c);
std::string EncodeUtf8(std::u32string_view text);

// C0 (U+0000..U+001F), DEL and C1 (U+0080..U+009F): characters a terminal or a line-based
// file takes as commands rather than as text.
constexpr bool IsControlCharacter(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }
// `text` for a terminal: each control character as \xHH (its code), a backslash as \\, the
// rest as it is. A bad byte reads as U+FFFD, as above.
std::string EscapeControls(std::string_view text);

// UTF-16 code units, the way the programs count characters (two for one above U+FFFF).
std::u16string ToUtf16(std::string_view text);
std::size_t Utf16Length(std::u32string_view text);
std::size_t Utf16Length(std::string_view text);

}  // namespace sys
