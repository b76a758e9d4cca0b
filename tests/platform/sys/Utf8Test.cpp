/*
 * Tests the conversions between UTF-8, code points and UTF-16, and the escaping of control
 * characters. Tables pair an input with its expected result, and SCOPED_TRACE names the failing
 * row. The length functions are checked against the conversions themselves, so a count that drifts
 * from what a conversion produces fails here.
 */
#include "platform/sys/Utf8.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8, EveryBadByteIsOneReplacementCharacter) {
  struct Case {
    const char* what;
    std::string_view bytes;
    std::u32string decoded;
  };
  // A hex escape takes as many hex digits as follow it, so "\x80" and "a" are separate literals;
  // joined they would read as \x80a. In the overlong row, E0 must be followed by A0 to BF, so E0
  // 80 AF yields three replacements.
  const Case cases[] = {
      {"one to four bytes", "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", U"a\u00E9\u4E2D\U0001F600"},
      {"stray continuation",
       "\x80"
       "a",
       U"\uFFFD"
       "a"},
      {"cut short", "\xE4\xB8", U"\uFFFD\uFFFD"},
      {"cut by another lead",
       "\xE4"
       "a\xC3\xA9",
       U"\uFFFD"
       "a\u00E9"},
      {"overlong", "\xC0\x80\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"never a lead", "\xF8\xFF", U"\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sys::DecodeUtf8(c.bytes), c.decoded);
    EXPECT_EQ(sys::EncodeUtf8(c.decoded), sys::EncodeUtf8(sys::DecodeUtf8(c.bytes)));
    EXPECT_EQ(sys::Utf16Length(c.bytes), sys::Utf16Length(std::u32string_view(c.decoded)));
    EXPECT_EQ(sys::ToUtf16(c.bytes).size(), sys::Utf16Length(c.bytes));
  }
}

TEST(Utf8, EncodesWhatItDecodesAndCountsUtf16Units) {
  const std::u32string text = U"A\u00E9\u4E2D\U0001F600";
  EXPECT_EQ(sys::EncodeUtf8(text), "A\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80");
  EXPECT_EQ(sys::DecodeUtf8(sys::EncodeUtf8(text)), text);
  // U+1F600 becomes a pair: 0x1F600 - 0x10000 = 0xF600, whose upper ten bits give 0xD800 + 0x3D
  // and lower ten 0xDC00 + 0x200.
  EXPECT_EQ(sys::ToUtf16(sys::EncodeUtf8(text)), (std::u16string{u'A', 0x00E9, 0x4E2D, 0xD83D, 0xDE00}));
  EXPECT_EQ(sys::Utf16Length(std::u32string_view(text)), 5u);
  EXPECT_EQ(sys::EncodeUtf8(U"\xD800"), "\xEF\xBF\xBD");  // no surrogate goes out
}

// What a terminal would take as a command is shown as its code, so a text shows as one line
// of what it holds; the backslash is doubled so that the codes cannot be faked.
TEST(Utf8, ControlCharactersAreShownAsTheirCodes) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"plain Latin-1: caf\xC3\xA9 \xC3\xBF", "plain Latin-1: caf\xC3\xA9 \xC3\xBF"},
      {"x\nbutton 1 left off", "x\\x0Abutton 1 left off"},
      {"\x1B[2Jcleared\r", "\\x1B[2Jcleared\\x0D"},
      {"tab\tdel\x7F", "tab\\x09del\\x7F"},
      {"next line \xC2\x85 csi \xC2\x9B", "next line \\x85 csi \\x9B"},  // C1, as UTF-8
      {"\xC2\xA0 no control", "\xC2\xA0 no control"},                   // U+00A0 is text
      {"a \\x0A b", "a \\\\x0A b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(sys::EscapeControls(c.text), c.shown);
  }
  // The length 7 keeps the NUL inside the string; built from the pointer alone it would end after
  // "nul".
  EXPECT_EQ(sys::EscapeControls(std::string("nul\0end", 7)), "nul\\x00end");
}

}  // namespace
