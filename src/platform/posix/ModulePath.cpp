/*
 * Finds the file of the loaded module that contains an address, resolving symbolic links, and
 * throws if there is none. Registration paths pass through unchanged.
 */
#include "platform/ModulePath.h"

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>

namespace nx::platform {

std::string ModulePathOf(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr || *info.dli_fname == '\0')
    throw std::runtime_error("cannot find the module of an address");
  return std::filesystem::canonical(info.dli_fname).string();
}

std::string RegistrationPath(const std::string& path) { return path; }

}  // namespace nx::platform
