/*
 * Keeps a DLL loaded for the lifetime of one object and looks up its exports, throwing when either
 * fails; pointers from Symbol must not outlive the object, whose destructor gives up its hold on
 * the library.
 */
#include "platform/SharedLibrary.h"

#include <stdexcept>

#include "platform/win32/Windows.h"

namespace nx::platform {

TSharedLibrary::TSharedLibrary(const std::string& path) : handle_(::LoadLibraryA(path.c_str())) {
  if (handle_ == nullptr)
    throw std::runtime_error("cannot load " + path + " (error " + std::to_string(::GetLastError()) + ")");
}

TSharedLibrary::~TSharedLibrary() {
  if (handle_) ::FreeLibrary(static_cast<HMODULE>(handle_));
}

void* TSharedLibrary::Symbol(const std::string& name) const {
  const FARPROC symbol = ::GetProcAddress(static_cast<HMODULE>(handle_), name.c_str());
  if (symbol == nullptr) throw std::runtime_error("missing export " + name);
  return reinterpret_cast<void*>(reinterpret_cast<void (*)()>(symbol));
}

}  // namespace nx::platform
