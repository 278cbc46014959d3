/*
 * Loads a shared library for the lifetime of an object and looks up its symbols by name; pointers
 * from Symbol must not be used after the destructor has closed the library.
 */
#include "platform/SharedLibrary.h"

#include <dlfcn.h>

#include <stdexcept>

namespace nx::platform {

TSharedLibrary::TSharedLibrary(const std::string& path) : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
  if (handle_ == nullptr) throw std::runtime_error(dlerror());
}

TSharedLibrary::~TSharedLibrary() {
  if (handle_) dlclose(handle_);
}

void* TSharedLibrary::Symbol(const std::string& name) const {
  dlerror();
  void* symbol = dlsym(handle_, name.c_str());
  if (symbol == nullptr) throw std::runtime_error("missing export " + name);
  return symbol;
}

}  // namespace nx::platform
