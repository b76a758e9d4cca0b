// The one language rule of the programs: which variable speaks, and what it says.

#include "platform/sys/SessionLanguage.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

struct Case {
  std::map<std::string, std::string> environment;
  const char* language;  // "" for the system's own texts
};

TEST(SessionLanguage, FirstSetVariableSpeaks) {
  const Case cases[] = {
      {{}, ""},
      {{{"LANG", "en_US.UTF-8"}}, "en_US"},
      {{{"LANG", "zh_CN.UTF-8"}}, ""},
      {{{"LANG", "C.UTF-8"}}, ""},
      {{{"LANG", "C"}}, ""},
      {{{"LANG", "POSIX"}}, ""},
      {{{"LANG", "de_DE.UTF-8@euro"}}, "de_DE"},
      {{{"LANG", "en"}}, "en"},
      // LC_MESSAGES before LANG, LC_ALL before both, LANGUAGE before all.
      {{{"LC_MESSAGES", "en_GB.UTF-8"}, {"LANG", "zh_CN.UTF-8"}}, "en_GB"},
      {{{"LC_ALL", "zh_TW.UTF-8"}, {"LC_MESSAGES", "en_GB.UTF-8"}}, ""},
      {{{"LC_ALL", "C"}, {"LANG", "en_US.UTF-8"}}, ""},
      {{{"LANGUAGE", "en_GB:zh_CN"}, {"LC_ALL", "zh_CN.UTF-8"}}, "en_GB"},
      {{{"LANGUAGE", "zh_CN:en"}, {"LANG", "en_US.UTF-8"}}, ""},
      {{{"LANGUAGE", "en"}, {"LANG", "C"}}, "en"},
      {{{"LANGUAGE", ":en_AU"}}, "en_AU"},
      // Set but empty is not set.
      {{{"LANGUAGE", ""}, {"LC_ALL", ""}, {"LANG", "en_US.UTF-8"}}, "en_US"},
      {{{"LANGUAGE", ":"}, {"LANG", "en_US.UTF-8"}}, "en_US"},
  };
  for (const Case& c : cases) {
    const std::string language = sys::SessionLanguage([&](const char* name) -> const char* {
      auto it = c.environment.find(name);
      return it == c.environment.end() ? nullptr : it->second.c_str();
    });
    std::string shown;
    for (const auto& [name, value] : c.environment) shown += name + "=" + value + " ";
    EXPECT_EQ(language, c.language) << shown;
  }
}

TEST(SessionLanguage, EnglishAndTheOption) {
  for (const char* english : {"en", "en_US", "en_GB"}) EXPECT_TRUE(sys::IsEnglish(english)) << english;
  for (const char* other : {"", "de", "eo", "enx"}) EXPECT_FALSE(sys::IsEnglish(other)) << other;

  std::string language = "unchanged";
  EXPECT_TRUE(sys::LanguageOption("en", &language));
  EXPECT_EQ(language, "en");
  EXPECT_TRUE(sys::LanguageOption("zh", &language));
  EXPECT_EQ(language, "");
  language = "unchanged";
  for (const char* bad : {"", "EN", "de", "zh_CN"}) EXPECT_FALSE(sys::LanguageOption(bad, &language)) << bad;
  EXPECT_EQ(language, "unchanged");
}

}  // namespace
