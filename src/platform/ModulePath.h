#pragma once

#include <string>

namespace nx::platform {

// Full path of the loaded library (or program) that holds the given address;
// throws std::runtime_error when the loader does not know it.
std::string ModulePathOf(const void* address);

// The form of a module's path written into the registry: on Windows the short
// (8.3) form when the path holds a space, for hosts that split at spaces;
// the path itself elsewhere or when the volume keeps no short names.
std::string RegistrationPath(const std::string& path);

}  // namespace nx::platform
