/*
 * Holds one dynamically loaded library and the single function looked up in it. Handle and
 * function pointer are set together only after both steps succeed, so a failed load leaves the
 * object empty and Text returns empty strings.
 */
#include "brennic/LanguageLibrary.h"

#include <dlfcn.h>

#include "brennic/common/MonitorTrace.h"

namespace brennic {

LanguageLibrary::~LanguageLibrary() { Unload(); }

bool LanguageLibrary::Load(const std::filesystem::path& directory) {
  // Loading again drops the previous library first, even if the new load then fails.
  Unload();
  const std::filesystem::path path = directory / kLexiPackFileName;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    trace.Diagnostic(std::string(why ? why : "cannot load " + path.string()) + "; the tray texts are empty");
    return false;
  }
  auto fn = reinterpret_cast<LexiPack_LoadStringFn>(dlsym(handle, "LexiPack_LoadString"));
  if (!fn) {
    trace.Diagnostic(path.string() + " has no function LexiPack_LoadString; the tray texts are empty");
    dlclose(handle);
    return false;
  }
  handle_ = handle;
  loadString_ = fn;
  return true;
}

void LanguageLibrary::Unload() {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
  loadString_ = nullptr;
}

std::string LanguageLibrary::Text(unsigned id) const {
  if (!loadString_) return {};
  char buffer[128] = {};
  const int n = loadString_(id, buffer, sizeof buffer);
  // The length is capped at 127, so a reported 200 still reads inside the buffer; zero or a
  // negative count gives an empty string.
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(std::min<int>(n, sizeof buffer - 1))) : std::string();
}

}  // namespace brennic
