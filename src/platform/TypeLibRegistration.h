#pragma once

#include <string>
#include <string_view>

#include "platform/AutoTypes.h"
#include "platform/Registry.h"

namespace nx::platform {

// What identifies a registered type library: TypeLib\{libid}\major.minor.
struct TTypeLibIdentity {
  GUID libid;
  unsigned short majorVersion;
  unsigned short minorVersion;
  LCID lcid;
  std::string_view helpString;
};

// Registers the type library embedded in the module at modulePath (resource
// "TYPELIB" 1), under its full path. On Windows the system's RegisterTypeLib
// writes the keys (the library's, and those of its dual interfaces under
// Interface\{iid}); elsewhere the library's keys are recorded in registry:
// the help string, 0\linux64 = modulePath, FLAGS = 0, HELPDIR = its folder.
// Throws std::runtime_error on failure.
void RegisterTypeLibrary(TRegistry& registry, const TTypeLibIdentity& library, const std::string& modulePath);

// Removes what RegisterTypeLibrary wrote; a library that is not registered
// is skipped. Throws std::runtime_error on failure.
void UnregisterTypeLibrary(TRegistry& registry, const TTypeLibIdentity& library);

}  // namespace nx::platform
