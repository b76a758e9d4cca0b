#include "platform/sys/SessionLanguage.h"

#include <cstdlib>

namespace sys {

namespace {

// "en_GB.UTF-8@euro" -> "en_GB".
std::string_view WithoutCodeset(std::string_view locale) { return locale.substr(0, locale.find_first_of(".@")); }

std::string_view LanguagePart(std::string_view language) { return language.substr(0, language.find('_')); }

}  // namespace

std::string SessionLanguage(const EnvironmentLookup& getenv) {
  for (const char* name : kLanguageVariables) {
    const char* value = getenv(name);
    if (!value || !*value) continue;
    std::string_view entry = value;
    if (std::string_view(name) == "LANGUAGE") {
      // Its first entry that is not empty (":en" names en).
      entry = entry.substr(entry.find_first_not_of(':') == std::string_view::npos ? entry.size()
                                                                                  : entry.find_first_not_of(':'));
      entry = entry.substr(0, entry.find(':'));
      if (entry.empty()) continue;
    }
    const std::string_view language = WithoutCodeset(entry);
    const std::string_view part = LanguagePart(language);
    if (part.empty() || part == "C" || part == "POSIX" || part == "zh") return {};
    return std::string(language);
  }
  return {};
}

bool IsEnglish(std::string_view language) { return LanguagePart(language) == "en"; }

bool LanguageOption(std::string_view value, std::string* language) {
  if (value != "zh" && value != "en") return false;
  if (language) *language = value == "en" ? "en" : "";
  return true;
}

}  // namespace sys
