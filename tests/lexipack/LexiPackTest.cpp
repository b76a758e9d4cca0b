// The tray monitor's texts: language by the session's locale, cut to the caller's buffer.

#include "lexipack/lexipack.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The buffer starts full of 'x', so a missing terminator makes the measured text longer than the
// returned length and the check fails. It has at least one byte even for a size of zero or less.
std::string Load(unsigned id, int size = 128) {
  std::string buffer(static_cast<std::size_t>(std::max(size, 1)), 'x');
  const int n = LexiPack_LoadString(id, buffer.data(), size);
  EXPECT_EQ(n, static_cast<int>(std::string(buffer.c_str()).size()));
  return buffer.c_str();
}

// The rule itself is the programs' one (tests/platform/sys/SessionLanguageTest.cpp): English
// where the session asks for it, Chinese everywhere else, the C locale included.
TEST(LexiPack, LanguageFollowsTheSessionRule) {
  struct Case {
    const char* language;
    const char* lcAll;
    const char* lang;
    const char* exit;
  };
  const Case cases[] = {
      {nullptr, nullptr, "zh_CN.UTF-8", "退出"}, {nullptr, nullptr, "en_GB.UTF-8", "Exit"},
      {nullptr, "C", "en_GB.UTF-8", "退出"},     {"en_US", "zh_CN.UTF-8", nullptr, "Exit"},
      {nullptr, nullptr, "de_DE", "退出"},       {nullptr, nullptr, nullptr, "退出"},
  };
  ::unsetenv("LC_MESSAGES");
  for (const Case& c : cases) {
    for (auto [name, value] : {std::pair{"LANGUAGE", c.language}, {"LC_ALL", c.lcAll}, {"LANG", c.lang}}) {
      if (value) {
        ::setenv(name, value, 1);
      } else {
        ::unsetenv(name);
      }
    }
    EXPECT_EQ(Load(1003), c.exit) << (c.lang ? c.lang : "-");
    EXPECT_FALSE(Load(1002).empty());
    EXPECT_FALSE(Load(1004).empty());
    for (unsigned withPlaces : {1005u, 1006u}) {
      const std::string text = Load(withPlaces);
      EXPECT_NE(text.find("%1"), std::string::npos) << text;
      EXPECT_NE(text.find("%2"), std::string::npos) << text;
    }
  }
  ::unsetenv("LANGUAGE");
}

TEST(LexiPack, UnknownIdsAndSmallBuffers) {
  ::setenv("LC_ALL", "zh_CN.UTF-8", 1);
  EXPECT_EQ(Load(1001), "");
  // One byte of room holds only the terminator.
  EXPECT_EQ(Load(1003, 1), "");
  // "退" is three bytes: four bytes of room hold it and its NUL, five do not hold more.
  EXPECT_EQ(Load(1003, 4), "退");
  // The whole text needs seven bytes. With six, five are left for text, and the cut falls back to
  // the end of the first character.
  EXPECT_EQ(Load(1003, 6), "退");
  EXPECT_EQ(Load(1003, 7), "退出");
  EXPECT_EQ(LexiPack_LoadString(1003, nullptr, 10), 0);
  ::unsetenv("LC_ALL");
}

}  // namespace
