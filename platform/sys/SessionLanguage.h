#pragma once
// The language a session asks the programs to speak: one rule for every program and library
// of the tree (the configuration windows, the tray monitor's texts).
//
// The first of LANGUAGE, LC_ALL, LC_MESSAGES and LANG that is set and not empty says it (of
// LANGUAGE, a list such as "en_GB:en", its first entry that is not empty). A session that
// names the C or POSIX locale, Chinese, or nothing at all gets the system's own texts, which
// are Simplified Chinese: they are what a session that asks for no language sees. Any other
// language is looked for in the program's message catalog (MessageCatalog.h), so a session in
// English gets English and one in a language nobody has translated into gets the system's own
// texts.

#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

namespace sys {

// The variables the rule reads, first first.
inline constexpr const char* kLanguageVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

using EnvironmentLookup = std::function<const char*(const char* name)>;

// The language the session asks for as "ll" or "ll_CC" (codeset and modifier dropped:
// "en_GB.UTF-8" gives "en_GB"); empty for the system's own texts.
std::string SessionLanguage(const EnvironmentLookup& getenv = [](const char* name) { return std::getenv(name); });

// "en", "en_US", ...: the session asks for English.
bool IsEnglish(std::string_view language);

// The language of a --lang=zh|en option: "" for zh (the system's own texts), "en" for en;
// false for any other value.
bool LanguageOption(std::string_view value, std::string* language);

}  // namespace sys
