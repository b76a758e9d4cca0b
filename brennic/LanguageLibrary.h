#pragma once
// liblexipack.so, the tray texts, loaded from the program's folder. Without it (or its
// function) every text is empty and the monitor runs on.

#include <filesystem>
#include <string>

#include "lexipack/lexipack.h"

namespace brennic {

inline constexpr const char* kLexiPackFileName = "liblexipack.so";

class LanguageLibrary {
public:
  LanguageLibrary() = default;
  ~LanguageLibrary();
  LanguageLibrary(const LanguageLibrary&) = delete;
  LanguageLibrary& operator=(const LanguageLibrary&) = delete;

  // False, with one diagnostic line, when the library or its function is missing.
  bool Load(const std::filesystem::path& directory);
  void Unload();
  // String `id`, at most 127 bytes (the tray tip's limit); empty when unknown or not loaded.
  std::string Text(unsigned id) const;

private:
  void* handle_ = nullptr;
  LexiPack_LoadStringFn loadString_ = nullptr;
};

}  // namespace brennic
