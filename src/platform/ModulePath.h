#pragma once

#include <string>

namespace nx::platform {

// Full path of the loaded library (or program) that holds the given address;
// throws std::runtime_error when the loader does not know it.
std::string ModulePathOf(const void* address);

}  // namespace nx::platform
