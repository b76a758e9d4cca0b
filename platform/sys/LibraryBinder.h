#pragma once
// A shared library opened with dlopen for the rest of the process and its functions bound by
// name: the programs' optional dependencies (the session bus, the desktop's settings) are
// loaded where they are used instead of linked, so a run that never needs them never maps them.

#include <dlfcn.h>

#include <string>

namespace sys {

class LibraryBinder {
public:
  // Opens `name`. It is never closed: callers keep pointers into it (handlers, vtables, types
  // the library registers) for as long as the process runs.
  explicit LibraryBinder(const char* name) : name_(name), handle_(::dlopen(name, RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) problem_ = std::string("dlopen ") + name + ": " + ::dlerror();
  }

  // Points `target` at the library's `symbol`; the first one missing becomes the problem.
  template <class Pointer>
  void Bind(Pointer& target, const char* symbol) {
    if (!handle_) return;
    target = reinterpret_cast<Pointer>(::dlsym(handle_, symbol));
    if (!target && problem_.empty()) problem_ = std::string(name_) + " has no " + symbol;
  }

  // "" while the library is open and every symbol bound so far was found; else the first failure.
  const std::string& Problem() const { return problem_; }

private:
  const char* name_;
  void* handle_;
  std::string problem_;
};

}  // namespace sys
