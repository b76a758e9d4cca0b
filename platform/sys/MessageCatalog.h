#pragma once
// The programs' texts in the session's language, through the C library's message catalogs
// (GNU gettext, as glibc has it). The system's own texts, Simplified Chinese, are the message
// ids: a text the catalog has no translation of, and every text while no catalog is open, is
// shown as it stands in the source, so a session that asks for no language sees exactly that.
//
// A program opens its catalog once at start, before it starts threads or shows anything, and
// only when the session asks for a language other than the system's own (SessionLanguage.h).
// The C library maps the catalog file and finds each text through the file's hash table:
// nothing is read or parsed at start, and a session in the system's own language never
// touches a catalog at all.
//
// A catalog is FOLDER/LANGUAGE/LC_MESSAGES/DOMAIN.mo, built from po/LANGUAGE.po (po/README.md
// says how a language is added). CatalogFolders() lists where a program looks: beside its
// own folder first (BIN/../share/locale, which is where the build tree keeps the catalogs it
// builds), then where the packages install them.

#include <atomic>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Marks a text for the message catalog where it is defined (a table, a constant); it is
// translated where it is shown.
#define N_(text) text

namespace sys {

class MessageCatalog {
public:
  // The catalog of this process: the C library keeps one text domain per process.
  static MessageCatalog& Program();

  // Opens the catalog of `domain` for `language` (as SessionLanguage gives it: "en_GB" is
  // looked for as en_GB, then as en) in the first of `folders` that has it, and returns the
  // file; nothing when `language` is empty or no folder has a catalog for it, and the texts
  // stay the system's own. The messages locale becomes the session's (setlocale), or C.UTF-8
  // when the session's is not generated on this machine, and LANGUAGE in the environment
  // names the language: that is how the C library is told to take this catalog whatever the
  // locale, so an English session gets English even where its locale is missing.
  std::optional<std::string> Open(std::string_view domain, std::string_view language,
                                  std::span<const std::string> folders);
  // Back to the system's own texts, the messages locale and LANGUAGE as Open found them.
  void Close();

  bool IsOpen() const { return open_.load(std::memory_order_acquire); }
  // The language of the open catalog, as Open was given it; empty while none is open.
  const std::string& Language() const { return language_; }

  // The translation of `text`, or `text` itself. Any thread.
  const char* Translate(const char* text) const;

private:
  std::atomic<bool> open_{false};
  std::string domain_;
  std::string language_;
  std::optional<std::string> savedLanguageVariable_;
  std::string savedMessagesLocale_;
};

// MessageCatalog::Program().Translate.
const char* Translate(const char* text);
std::string Translate(const std::string& text);

// `text` with %1, %2, ... replaced by `values` in order (a translation may move them).
std::string FillPlaces(std::string_view text, std::initializer_list<std::string_view> values);

// Where a program looks for its catalogs: BIN/../share/locale (BIN the folder of the running
// program), then the folder the packages install catalogs into.
std::vector<std::string> CatalogFolders();

}  // namespace sys
