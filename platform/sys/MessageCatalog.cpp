#include "platform/sys/MessageCatalog.h"

#include <libintl.h>
#include <unistd.h>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace sys {

namespace {

// The locale the C library takes the messages of when the session's own is not generated: it
// is always there, and unlike C it lets LANGUAGE choose the catalog.
constexpr const char* kFallbackLocale = "C.UTF-8";

bool IsCLocale(const char* name) { return !name || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0; }

}  // namespace

MessageCatalog& MessageCatalog::Program() {
  static MessageCatalog catalog;
  return catalog;
}

std::optional<std::string> MessageCatalog::Open(std::string_view domain, std::string_view language,
                                                std::span<const std::string> folders) {
  Close();
  if (language.empty() || domain.empty()) return std::nullopt;
  const std::string file = std::string(domain) + ".mo";
  const std::string_view part = language.substr(0, language.find('_'));
  std::string folder, path;
  for (const std::string& candidate : folders) {
    for (std::string_view name : {language, part}) {
      const std::filesystem::path p = std::filesystem::path(candidate) / name / "LC_MESSAGES" / file;
      std::error_code ec;
      if (std::filesystem::is_regular_file(p, ec)) {
        folder = candidate;
        path = p.string();
        break;
      }
    }
    if (!path.empty()) break;
  }
  if (path.empty()) return std::nullopt;

  const char* before = std::setlocale(LC_MESSAGES, nullptr);
  savedMessagesLocale_ = before ? before : "C";
  const char* previous = std::getenv("LANGUAGE");
  savedLanguageVariable_ = previous ? std::optional<std::string>(previous) : std::nullopt;
  if (IsCLocale(std::setlocale(LC_MESSAGES, ""))) std::setlocale(LC_MESSAGES, kFallbackLocale);
  ::setenv("LANGUAGE", std::string(language).c_str(), 1);

  domain_ = domain;
  language_ = language;
  ::bindtextdomain(domain_.c_str(), folder.c_str());
  // The programs' texts are UTF-8 whatever the session's character set.
  ::bind_textdomain_codeset(domain_.c_str(), "UTF-8");
  ::textdomain(domain_.c_str());
  open_.store(true, std::memory_order_release);
  return path;
}

void MessageCatalog::Close() {
  if (!open_.exchange(false, std::memory_order_acq_rel)) return;
  if (savedLanguageVariable_) {
    ::setenv("LANGUAGE", savedLanguageVariable_->c_str(), 1);
  } else {
    ::unsetenv("LANGUAGE");
  }
  std::setlocale(LC_MESSAGES, savedMessagesLocale_.c_str());
  language_.clear();
}

const char* MessageCatalog::Translate(const char* text) const {
  if (!text || !*text || !IsOpen()) return text;
  return ::dgettext(domain_.c_str(), text);
}

const char* Translate(const char* text) { return MessageCatalog::Program().Translate(text); }

std::string Translate(const std::string& text) { return MessageCatalog::Program().Translate(text.c_str()); }

std::string FillPlaces(std::string_view text, std::initializer_list<std::string_view> values) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
      const std::size_t n = static_cast<std::size_t>(text[i + 1] - '1');
      if (n < values.size()) {
        out += values.begin()[n];
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::vector<std::string> CatalogFolders() {
  std::vector<std::string> folders;
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) folders.push_back((exe.parent_path().parent_path() / "share" / "locale").string());
  folders.push_back(SYS_INSTALLED_LOCALE_DIR);
  return folders;
}

}  // namespace sys
