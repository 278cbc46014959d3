/*
 * Finds the file of the module that contains an address, and gives paths with spaces a short form
 * without them where the system has one.
 */
#include "platform/ModulePath.h"

#include <stdexcept>

#include "platform/win32/Windows.h"

namespace nx::platform {

std::string ModulePathOf(const void* address) {
  HMODULE module = nullptr;
  // The handle is borrowed without adding a reference, so nothing has to free it.
  if (!::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCSTR>(address), &module))
    throw std::runtime_error("cannot find the module of an address");
  char path[MAX_PATH];
  const DWORD length = ::GetModuleFileNameA(module, path, sizeof path);
  // A path that was cut off reports the full buffer size, so that length counts as failure.
  if (length == 0 || length >= sizeof path) throw std::runtime_error("cannot find the module of an address");
  return std::string(path, length);
}

std::string RegistrationPath(const std::string& path) {
  if (path.find(' ') == std::string::npos) return path;
  char shortPath[MAX_PATH];
  const DWORD length = ::GetShortPathNameA(path.c_str(), shortPath, sizeof shortPath);
  return length == 0 || length >= sizeof shortPath ? path : std::string(shortPath, length);
}

}  // namespace nx::platform
