#include "hosting/ServerRegistration.h"

#include <filesystem>

namespace nx::hosting {

using platform::GuidToString;
using platform::TRegistry;

namespace {

std::string Version(const TTypeLibDesc& library) {
  return std::to_string(library.majorVersion) + "." + std::to_string(library.minorVersion);
}

std::string TypeLibKey(const TTypeLibDesc& library) { return "TypeLib\\" + GuidToString(library.libid); }
std::string TypeLibVersionKey(const TTypeLibDesc& library) {
  return TypeLibKey(library) + "\\" + Version(library);
}
std::string ClassKey(const TTypeLibDesc& library) { return "CLSID\\" + GuidToString(library.clsid); }

}  // namespace

void RegisterServer(TRegistry& registry, const TTypeLibDesc& library, const std::string& modulePath) {
  const std::string typeLib = TypeLibVersionKey(library);
  registry.SetValue(typeLib, "", std::string(library.helpString));
  registry.SetValue(typeLib + "\\0\\" + platform::TypeLibPlatformName(), "", modulePath);
  registry.SetValue(typeLib + "\\FLAGS", "", "0");
  registry.SetValue(typeLib + "\\HELPDIR", "", std::filesystem::path(modulePath).parent_path().string());

  const std::string clsid = ClassKey(library);
  const std::string progId = library.ProgID();
  const std::string description(library.classHelpString);
  registry.SetValue(clsid, "", description);
  registry.SetValue(clsid + "\\InprocServer32", "", modulePath);
  registry.SetValue(clsid + "\\InprocServer32", "ThreadingModel", "Apartment");
  registry.SetValue(progId, "", description);
  registry.SetValue(progId + "\\Clsid", "", GuidToString(library.clsid));
  registry.SetValue(clsid + "\\ProgID", "", progId);
  registry.SetValue(clsid + "\\Version", "", Version(library));
  registry.SetValue(clsid + "\\TypeLib", "", GuidToString(library.libid));
}

void UnregisterServer(TRegistry& registry, const TTypeLibDesc& library) {
  const std::string typeLib = TypeLibVersionKey(library);
  registry.DeleteKey(typeLib + "\\0\\" + platform::TypeLibPlatformName());
  registry.DeleteKey(typeLib + "\\0");
  registry.DeleteKey(typeLib + "\\FLAGS");
  registry.DeleteKey(typeLib + "\\HELPDIR");
  registry.DeleteKey(typeLib);
  // Other versions of the library keep the library's own key.
  try {
    registry.DeleteKey(TypeLibKey(library));
  } catch (const std::runtime_error&) {
  }

  const std::string clsid = ClassKey(library);
  const std::string progId = library.ProgID();
  for (const std::string& key : {clsid + "\\TypeLib", clsid + "\\Version", clsid + "\\ProgID", progId + "\\Clsid",
                                 progId, clsid + "\\InprocServer32", clsid})
    registry.DeleteKey(key);
}

}  // namespace nx::hosting
