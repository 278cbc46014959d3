// Without the system's type library functions the registration is a record
// in the registry file of the keys that RegisterTypeLib would write.
#include "platform/TypeLibRegistration.h"

#include <filesystem>

#include "platform/GuidText.h"

namespace nx::platform {

namespace {

constexpr const char* LocaleAndPlatform = "\\0\\linux64";

std::string LibraryKey(const TTypeLibIdentity& library) { return "TypeLib\\" + GuidToString(library.libid); }

std::string VersionKey(const TTypeLibIdentity& library) {
  return LibraryKey(library) + "\\" + std::to_string(library.majorVersion) + "." +
         std::to_string(library.minorVersion);
}

}  // namespace

void RegisterTypeLibrary(TRegistry& registry, const TTypeLibIdentity& library, const std::string& modulePath) {
  const std::string version = VersionKey(library);
  registry.SetValue(version, "", std::string(library.helpString));
  registry.SetValue(version + LocaleAndPlatform, "", modulePath);
  registry.SetValue(version + "\\FLAGS", "", "0");
  registry.SetValue(version + "\\HELPDIR", "", std::filesystem::path(modulePath).parent_path().string());
}

void UnregisterTypeLibrary(TRegistry& registry, const TTypeLibIdentity& library) {
  const std::string version = VersionKey(library);
  registry.DeleteKey(version + LocaleAndPlatform);
  registry.DeleteKey(version + "\\0");
  registry.DeleteKey(version + "\\FLAGS");
  registry.DeleteKey(version + "\\HELPDIR");
  registry.DeleteKey(version);
  // Other versions of the library keep the library's own key.
  try {
    registry.DeleteKey(LibraryKey(library));
  } catch (const std::runtime_error&) {
  }
}

}  // namespace nx::platform
